#pragma once

#include "boardwindow/boardsession.h"

#include <QString>

namespace rx::rx9k {

using boardwindow::BoardSession;
class Rx9kTable;

// Step 3 of the RX-9K window: the output DAC calibration (codes 10922 and
// 54612; DA_M is not computed) and the fixed 4 mA and 20 mA outputs.
class Rx9kOutput {
public:
    static constexpr int firstCode = 10922;
    static constexpr int secondCode = 54612;
    static constexpr int settleFirstMs = 1200;
    static constexpr int settleSecondMs = 1500;

    Rx9kOutput(BoardSession &session, Rx9kTable &table) : s_(session), table_(table) {}

    struct DacResult {
        QString firstReading, secondReading;
        bool succeeded = false;
    };
    DacResult Command_rx9k_dacjz_Click();
    bool Command_4maout_Click();
    bool Command_20maout_Click();

private:
    bool fixedOutput(int index, const QString &status, int pauseMs);

    BoardSession &s_;
    Rx9kTable &table_;
};

} // namespace rx::rx9k
