#pragma once

#include "sim/simpressurecontroller.h"
#include "sim/simscpi.h"

namespace rx::sim {

// An in-process serial line to the simulated pressure controller on virtual
// time: each reply comes replyDelayMs after its query, and waiting for input
// moves the clock to the moment it arrives.
class SimControllerDevice final : public SimScpiDevice {
public:
    static constexpr int defaultReplyDelayMs = 10;

    SimControllerDevice(SimPressureController &controller, VirtualClock &clock, int replyDelayMs = defaultReplyDelayMs)
        : SimScpiDevice([&controller](const QByteArray &line) { return controller.answer(line); }, clock, replyDelayMs)
    {
    }
};

} // namespace rx::sim
