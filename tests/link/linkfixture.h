#pragma once

#include "common/clock.h"
#include "common/programprofile.h"
#include "common/statussink.h"
#include "link/adapterlink.h"
#include "sim/simadapter.h"
#include "sim/simserialdevice.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <map>

namespace rx::test {

class RecordingStatus final : public StatusSink {
public:
    void showStatus(const QString &text) override { texts << text; }
    QStringList texts;
};

// A line whose replies are scripted byte chunks on virtual time; it records
// what the link sends.
class ScriptedDevice final : public SerialDevice {
public:
    explicit ScriptedDevice(VirtualClock &clock) : clock_(clock) {}

    // Chunks served after the next write, `gapMs` apart.
    void replyWith(std::vector<QByteArray> chunks, int gapMs = 1) { scripts_.push_back({std::move(chunks), gapMs}); }

    QByteArray readAll() override
    {
        QByteArray out;
        while (!due_.empty() && due_.front().first <= clock_.nowMs()) {
            out += due_.front().second;
            due_.pop_front();
        }
        return out;
    }
    bool write(const QByteArray &bytes) override
    {
        written.push_back(bytes);
        if (!scripts_.empty()) {
            auto [chunks, gap] = scripts_.front();
            scripts_.pop_front();
            qint64 t = clock_.nowMs() + 1;
            for (auto &c : chunks) {
                due_.push_back({t, c});
                t += gap;
            }
        }
        return true;
    }
    bool waitForInput(int timeoutMs) override
    {
        const qint64 deadline = clock_.nowMs() + timeoutMs;
        if (!due_.empty() && due_.front().first <= deadline) {
            clock_.advanceTo(due_.front().first);
            return true;
        }
        clock_.advanceTo(deadline);
        return false;
    }

    std::vector<QByteArray> written;

private:
    VirtualClock &clock_;
    std::deque<std::pair<std::vector<QByteArray>, int>> scripts_;
    std::deque<std::pair<qint64, QByteArray>> due_;
};

// Hands out devices per port number; a number without a factory does not open.
class MapProvider final : public SerialPortProvider {
public:
    std::map<int, std::function<std::unique_ptr<SerialDevice>()>> ports;
    std::unique_ptr<SerialDevice> open(int n) override
    {
        const auto it = ports.find(n);
        return it == ports.end() ? nullptr : it->second();
    }
};

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Scrambles a plain reply frame the way an adapter does, with reply key d.
inline QByteArray adapterBytes(const QByteArray &plainFrame, int d)
{
    QByteArray out(plainFrame.size(), 0);
    for (int j = 0; j < plainFrame.size(); ++j)
        out[j] = static_cast<char>(static_cast<unsigned char>(plainFrame[j]) - d - j);
    return out;
}

// "{" + payload + check + "}" with the check computed here, independently.
inline QByteArray replyFrame(const QByteArray &payload, bool lowerCase = false)
{
    QByteArray head = "{" + payload;
    unsigned x = 0;
    for (char c : head)
        x ^= static_cast<unsigned char>(c);
    QByteArray check = QByteArray::number(x, 16).rightJustified(2, '0');
    check = lowerCase ? check.toLower() : check.toUpper();
    return head + check + "}";
}

} // namespace rx::test
