#pragma once

#include "common/clock.h"
#include "sim/simadapter.h"
#include "sim/simchip.h"
#include "sim/simcontrol.h"
#include "sim/simsensor.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace rx::sim {

// A whole simulated bench in one object: the adapter with the sensor and the
// conditioner chip on its board socket, the bench commands, and the clock
// they all read. Another board (one with its own firmware) can take the
// chip's place.
class SimBench {
public:
    // On a virtual clock of its own.
    explicit SimBench(std::uint32_t seed = 1);
    // On a clock owned by the caller (real time for the simulator program).
    explicit SimBench(Clock &clock, std::uint32_t seed = 1);

    SimBench(const SimBench &) = delete;
    SimBench &operator=(const SimBench &) = delete;

    Clock &clock() { return clock_; }
    // The bench's own virtual clock; null when it runs on an outside clock.
    VirtualClock *virtualClock() { return ownClock_.get(); }
    qint64 nowMs() const { return clock_.nowMs(); }

    SimAdapter &adapter() { return adapter_; }
    SimControl &control() { return control_; }
    SimSensor &sensor() { return sensor_; }
    SimChip &chip() { return chip_; }
    // What sits on the socket now: the chip, the board given to useBoard, or
    // nothing after emptySocket.
    SimBoard *board() { return attached_; }
    // The chip is off the socket when nothing or a board with firmware of its
    // own sits there; a test's stand-in board may wrap the chip.
    bool chipOffSocket() const;

    // Puts another board on the socket; it gets power at once if the adapter
    // is powering the socket. The bench keeps it alive.
    void useBoard(std::unique_ptr<SimBoard> board);
    // Puts the chip back.
    void useChip();
    // Takes whatever sits on the socket away.
    void emptySocket();

    // A plain adapter command at the present time ("OWIRA=0N=0", "AVS_MA1").
    QString answer(const QString &command) { return adapter_.answer(command, clock_.nowMs()); }
    // A bench command line ("pressure 0.5").
    QString control(const QString &line) { return control_.run(line); }

private:
    SimBench(std::unique_ptr<VirtualClock> ownClock, Clock *outsideClock, std::uint32_t seed);
    void attach(SimBoard *board);

    std::unique_ptr<VirtualClock> ownClock_;
    Clock &clock_;
    SimAdapter adapter_;
    SimControl control_;
    SimSensor sensor_;
    SimChip chip_;
    std::unique_ptr<SimBoard> otherBoard_;
    SimBoard *attached_ = nullptr;
};

} // namespace rx::sim
