#pragma once

#include "boardwindow/boardsession.h"

#include <QString>

#include <optional>

namespace rx::rx40m {

using boardwindow::BoardSession;
class Acquisition;
class DataTable;

// Steps 2 and 3 of the board window and the ammeter frame: the board's
// output DAC calibration against the adapter's ammeter, the fixed 4 mA and
// 20 mA outputs, the direct writes of the two DAC codes, zero clear and
// output inversion; and the source-current tool tip of step 1.
class OutputCalibration {
public:
    static constexpr int firstCode = 4000;
    static constexpr int secondCode = 16200;
    static constexpr int settleMs = 1500;
    static constexpr int meterTimeoutMs = 400;

    OutputCalibration(BoardSession &session, DataTable &table, Acquisition &acquisition)
        : s_(session), table_(table), acquisition_(acquisition)
    {
    }

    struct DacResult {
        QString firstReading;  // I1 as shown
        QString secondReading; // I2 as shown
        bool succeeded = false;
    };
    DacResult Command_rx9k_dacjz_Click();
    bool Command_4maout_Click();
    bool Command_20maout_Click();
    // A double click on item 40 or 42.
    bool itemDoubleClicked(int address);
    bool Command_clear_Click();
    void Command_dz_Click();
    void refreshSourceToolTip();

    // The zero-clear stability rule: the ammeter is unstable when no two
    // neighbouring readings among the six (and not the first and the last) are equal.
    static bool unstable(const QString (&readings)[6]);

private:
    bool fixedOutput(int address, const QString &status, int settleAfterModeMs);
    bool refuseUnlessNumbers(int address);

    BoardSession &s_;
    DataTable &table_;
    Acquisition &acquisition_;
};

} // namespace rx::rx40m
