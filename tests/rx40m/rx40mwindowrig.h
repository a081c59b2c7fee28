#pragma once

#include "boardwindowrig.h"
#include "rx40m/rx40mcontrols.h"
#include "rx40m/ui/rx40mwindow.h"
#include "sim/simrx40m.h"

namespace rx::rx40m::test {

// Program RX-40M with an RX-40M board on the socket and its board window open.
struct Rx40mWindowRig : testsupport::BoardWindowRig<ui::Rx40mWindow, sim::SimRx40m> {
    explicit Rx40mWindowRig(std::uint32_t boardSeed = 9) : BoardWindowRig(ProgramProfile::rx40m(), boardSeed) {}
};

} // namespace rx::rx40m::test
