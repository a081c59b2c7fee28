#pragma once

#include "sim/simscpi.h"
#include "sim/simtemperaturechamber.h"

namespace rx::sim {

// An in-process serial line to the simulated temperature chamber on virtual
// time: each reply comes replyDelayMs after its query, and waiting for input
// moves the clock to the moment it arrives.
class SimChamberDevice final : public SimScpiDevice {
public:
    static constexpr int defaultReplyDelayMs = 10;

    SimChamberDevice(SimTemperatureChamber &chamber, VirtualClock &clock, int replyDelayMs = defaultReplyDelayMs)
        : SimScpiDevice([&chamber](const QByteArray &line) { return chamber.answer(line); }, clock, replyDelayMs)
    {
    }
};

} // namespace rx::sim
