#pragma once

#include "boardwindowrig.h"
#include "rx9k/rx9kcontrols.h"
#include "rx9k/ui/rx9kwindow.h"
#include "sim/simrx9k.h"

namespace rx::rx9k::test {

// Program RX-9KW with an RX-9K board on the socket and its board window open.
struct Rx9kWindowRig : testsupport::BoardWindowRig<ui::Rx9kWindow, sim::SimRx9k> {
    explicit Rx9kWindowRig(std::uint32_t boardSeed = 9) : BoardWindowRig(ProgramProfile::rx9kw(), boardSeed) {}
};

} // namespace rx::rx9k::test
