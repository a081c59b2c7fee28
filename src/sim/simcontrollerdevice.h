#pragma once

#include "common/clock.h"
#include "common/serialdevice.h"
#include "sim/simadapter.h"
#include "sim/simpressurecontroller.h"

#include <deque>

namespace rx::sim {

// An in-process serial line to the simulated pressure controller on virtual
// time: each reply comes replyDelayMs after its query, and waiting for input
// moves the clock to the moment it arrives.
class SimControllerDevice final : public SerialDevice {
public:
    static constexpr int defaultReplyDelayMs = 10;

    SimControllerDevice(SimPressureController &controller, VirtualClock &clock, int replyDelayMs = defaultReplyDelayMs)
        : controller_(controller), clock_(clock), replyDelayMs_(replyDelayMs)
    {
    }

    QByteArray readAll() override;
    bool write(const QByteArray &bytes) override;
    bool waitForInput(int timeoutMs) override;

    // Test hook: bytes that arrive at the given time without a query (a late reply, line noise).
    void injectInput(const QByteArray &bytes, qint64 atMs) { arrive({atMs, bytes}); }

private:
    void arrive(TimedChunk chunk);

    SimPressureController &controller_;
    VirtualClock &clock_;
    int replyDelayMs_;
    SimLineSplitter lines_;
    std::deque<TimedChunk> queue_;
};

} // namespace rx::sim
