#pragma once

#include <QString>

#include <functional>

namespace rx {
class AdapterLink;
class Clock;
class OperatorView;
} // namespace rx
namespace rx::board {
class BoardAccess;
}

namespace rx::boardwindow {

// Program-wide numbers the board DAC calibrations set, shared with the main
// window's board test panel and the coefficient computation.
struct SharedDacNumbers {
    double &BoardDacSlope;  // mA per DAC code
    double &BoardDacOffset; // mA at code 0
    double &DAC_HI_OUT;     // meter reading at the high DAC point
};

// What a board window's operations work with: the window (or a view
// without one), the board's typed access, the adapter link, the clock every
// pause goes through, and the main window's adapter connection.
struct BoardSession {
    OperatorView &view;
    board::BoardAccess &board;
    AdapterLink &link;
    Clock &clock;
    SharedDacNumbers numbers;
    std::function<void()> connectAdapter;
    // The product type an RX-40M board reports at address 0 (0 for other boards).
    int typeCode;
    // How messages name the item at a board address ("DA_L(40)").
    std::function<QString(int address)> itemName;
};

} // namespace rx::boardwindow
