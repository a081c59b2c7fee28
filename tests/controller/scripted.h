#pragma once

#include "common/clock.h"
#include "common/serialdevice.h"

#include <QByteArray>
#include <QList>

#include <deque>
#include <map>

namespace rx::controller::testing {

// A serial line on virtual time that answers queries from a script: each
// line sent is logged, and the reply set for it (if any) arrives
// replyDelayMs later. Chunks can also be queued at chosen times.
class ScriptedDevice final : public SerialDevice {
public:
    explicit ScriptedDevice(VirtualClock &clock) : clock_(clock) {}

    QList<QByteArray> sent;                   // every write, as written
    std::map<QByteArray, QByteArray> replies; // command line (with "\n") -> reply bytes
    int replyDelayMs = 5;

    void arrive(qint64 atMs, const QByteArray &bytes) { queue_.push_back({atMs, bytes}); }

    QByteArray readAll() override
    {
        QByteArray out;
        while (!queue_.empty() && queue_.front().first <= clock_.nowMs()) {
            out += queue_.front().second;
            queue_.pop_front();
        }
        return out;
    }
    bool write(const QByteArray &bytes) override
    {
        sent << bytes;
        if (const auto it = replies.find(bytes); it != replies.end())
            arrive(clock_.nowMs() + replyDelayMs, it->second);
        return true;
    }
    bool waitForInput(int timeoutMs) override
    {
        const qint64 deadline = clock_.nowMs() + timeoutMs;
        if (!queue_.empty() && queue_.front().first <= deadline) {
            clock_.advanceTo(queue_.front().first);
            return true;
        }
        clock_.advanceTo(deadline);
        return false;
    }

private:
    VirtualClock &clock_;
    std::deque<std::pair<qint64, QByteArray>> queue_; // in time order, as the tests queue them
};

} // namespace rx::controller::testing
