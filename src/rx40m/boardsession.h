#pragma once

#include <functional>

namespace rx {
class AdapterLink;
class Clock;
class OperatorView;
} // namespace rx
namespace rx::board {
class BoardAccess;
}

namespace rx::rx40m {

// Program-wide numbers the board DAC calibration sets, shared with the main
// window's board test panel and the coefficient computation.
struct SharedDacNumbers {
    double &BoardDacSlope;  // mA per DAC code
    double &BoardDacOffset; // mA at code 0
    double &DAC_HI_OUT;     // meter reading at the high DAC point
};

// What the board window's operations work with: the window (or a view
// without one), the board's typed access, the adapter link, the clock every
// pause goes through, and the main window's adapter connection.
struct BoardSession {
    OperatorView &view;
    board::BoardAccess &board;
    AdapterLink &link;
    Clock &clock;
    SharedDacNumbers numbers;
    std::function<void()> connectAdapter;
    int typeCode; // the RX-40M product type stored at address 0
};

} // namespace rx::rx40m
