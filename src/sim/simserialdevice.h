#pragma once

#include "common/clock.h"
#include "common/serialdevice.h"
#include "sim/simadapter.h"

#include <deque>

namespace rx::sim {

// An in-process serial line to a simulated adapter on virtual time: waiting
// for input moves the clock to the moment the next reply bytes arrive.
class SimSerialDevice final : public SerialDevice {
public:
    SimSerialDevice(SimAdapter &adapter, VirtualClock &clock) : adapter_(adapter), clock_(clock) {}

    QByteArray readAll() override;
    bool write(const QByteArray &bytes) override;
    bool waitForInput(int timeoutMs) override;

    // Test hooks: bytes that arrive without a request, and an empty read.
    void injectInput(const QByteArray &bytes) { queue_.push_back({clock_.nowMs(), bytes}); }
    // The first read after the next request returns nothing, as a driver may.
    void injectEmptyRead() { emptyReadArmed_ = true; }

private:
    SimAdapter &adapter_;
    VirtualClock &clock_;
    std::deque<TimedChunk> queue_;
    bool emptyReadArmed_ = false;
    bool emptyReadPending_ = false;
};

// Serves one port number with the simulated adapter; every other number fails to open.
class SimPortProvider final : public SerialPortProvider {
public:
    SimPortProvider(SimAdapter &adapter, VirtualClock &clock, int portNumber)
        : adapter_(adapter), clock_(clock), portNumber_(portNumber)
    {
    }

    std::unique_ptr<SerialDevice> open(int portNumber) override;
    // The device handed out last (tests reach it to inject input).
    SimSerialDevice *lastOpened() const { return last_; }
    int opens() const { return opens_; }

private:
    SimAdapter &adapter_;
    VirtualClock &clock_;
    int portNumber_;
    SimSerialDevice *last_ = nullptr;
    int opens_ = 0;
};

} // namespace rx::sim
