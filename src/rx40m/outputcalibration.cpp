/*
 * Runs the output side of the board against the shared session and data table: the two-point DAC
 * calibration, driving the stored 4 mA or 20 mA code, writing one DAC code on a double click, zero
 * clear from the ammeter, swapping the display zero and full values, and the source-current tool
 * tip. Each board operation checks the table first, then connects with its own Connect purpose.
 * Writes then go through boardwindow::ItemWrites, where the first refused write ends the chain.
 * Inversion is gated by acquisition's requireReadAll, and DAC calibration calls leaveForOutput
 * before connecting.
 */
#include "rx40m/outputcalibration.h"

#include "boardwindow/outputsteps.h"
#include "boardwindow/tablesteps.h"

#include "board/boardaccess.h"
#include "board/boarddacline.h"
#include "board/boardtestactions.h"
#include "board/itemcodec.h"
#include "boardwindow/boardsession.h"
#include "boardwindow/itemwrites.h"
#include "common/clock.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "rx40m/acquisition.h"
#include "rx40m/boardconnection.h"
#include "rx40m/datatable.h"
#include "rx40m/rx40mcontrols.h"
#include "rx40m/rx40mtexts.h"
#include "view/operatorview.h"

#include <cmath>

namespace rx::rx40m {

namespace {

// Zero clear takes six ammeter readings 15 ms apart and accepts a current only from 3 to 6
// inclusive.
constexpr int zeroClearReadings = 6;
constexpr int zeroClearPauseMs = 15;
constexpr double zeroClearLowest = 3.0;
constexpr double zeroClearHighest = 6.0;

} // namespace

OutputCalibration::DacResult OutputCalibration::Command_rx9k_dacjz_Click()
{
    OperatorView &v = s_.view;
    DacResult result;
    v.setProgressMaximum(100);
    v.showStatus(text::dacCalibrating);
    acquisition_.leaveForOutput();
    // connectBoard is handed a callback that sets the bar to 9; on a failed connection the bar
    // goes back to 0 and the default DacResult, with succeeded false and empty readings, is
    // returned.
    if (!connectBoard(s_, Connect::DacCalibration, [&v] { v.setProgressValue(9); })) {
        v.setProgressValue(0);
        return result;
    }

    // The line is measured at code 4000 and code 16200, with 1500 ms settling for each; the two
    // readings go into the result even when finishing fails.
    const boardwindow::DacMeasurement m = boardwindow::measureDacLine(s_, {firstCode, secondCode, settleMs, settleMs});
    result.firstReading = m.firstReading;
    result.secondReading = m.secondReading;
    // The first callback puts the computed low and high codes into the table; the second activates
    // the board with RX40_ACT and writes both as U16, the high code only if the low one was
    // accepted.
    result.succeeded = boardwindow::finishDacCalibration(
        s_, m,
        [&] {
            table_.set(address::dacLow, m.lowCode);
            table_.set(address::dacHigh, m.highCode);
        },
        [&](boardwindow::ItemWrites &writes) {
            s_.board.RX40_ACT();
            return writes.write(address::dacLow, m.lowCode, QStringLiteral("U16"))
                   && writes.write(address::dacHigh, m.highCode, QStringLiteral("U16"));
        });
    return result;
}

bool OutputCalibration::refuseUnlessNumbers(int address)
{
    // True means refuse: the item's text is not a number, and the operator is shown the bad item
    // names joined by '、'.
    const QStringList bad = table_.itemsWithoutNumber({address});
    if (bad.isEmpty())
        return false;
    s_.view.showMessage(text::itemsNotNumbers + bad.join(QStringLiteral("、")));
    return true;
}

bool OutputCalibration::fixedOutput(int address, const QString &status, int settleAfterModeMs)
{
    if (refuseUnlessNumbers(address))
        return false;
    s_.view.showStatus(status);
    // The purpose follows the address: dacLow drives the 4 mA output, and any other address drives
    // the 20 mA one.
    if (!connectBoard(s_, address == address::dacLow ? Connect::Output4mA : Connect::Output20mA))
        return false;
    // The table's current text for the item is sent as the DAC code after settleAfterModeMs, with
    // Text1_disp named as the control to use.
    return boardwindow::driveDacCode(s_, control::Text1_disp, settleAfterModeMs, table_.text(address));
}

bool OutputCalibration::Command_4maout_Click()
{
    // The 4 mA output waits 50 ms after the mode change, while the 20 mA output waits 30 ms.
    return fixedOutput(address::dacLow, text::output4mA, 50);
}

bool OutputCalibration::Command_20maout_Click()
{
    return fixedOutput(address::dacHigh, text::output20mA, 30);
}

bool OutputCalibration::itemDoubleClicked(int address)
{
    // Only the two DAC items react; no connectBoard is done here, and a refused write goes to the
    // status line only, not to a message box.
    if (address != address::dacLow && address != address::dacHigh)
        return false;
    if (refuseUnlessNumbers(address))
        return false;
    boardwindow::ItemWrites writes(s_);
    if (writes.write(address, table_.text(address), QStringLiteral("U16")))
        return true;
    s_.view.showStatus(text::writeFailed(writes.failedItem()));
    return false;
}

bool OutputCalibration::unstable(const QString (&r)[6])
{
    // True only when all five neighbour pairs and the first and last reading differ; for example,
    // 4.01, 4.02, 4.01, 4.02, 4.01, 4.02 is unstable, while a single repeat such as 4.01, 4.01 at
    // the start makes the set stable.
    return r[0] != r[1] && r[1] != r[2] && r[2] != r[3] && r[3] != r[4] && r[4] != r[5] && r[0] != r[5];
}

bool OutputCalibration::Command_clear_Click()
{
    OperatorView &v = s_.view;
    // An empty calibrationZero item makes zero clear refuse before the ammeter is touched.
    if (table_.text(address::calibrationZero).isEmpty()) {
        v.showMessage(text::zeroClearNeedsRead);
        return false;
    }
    auto reading = [this] {
        return board::BoardTestActions::meterText(s_.link.Comm_Send(cmd::AmpMeter, meterTimeoutMs));
    };
    QString readings[zeroClearReadings];
    // The six readings only feed the stability test; the value actually used is a seventh reading,
    // placed into Text_AMP.
    for (QString &r : readings) {
        r = reading();
        s_.clock.sleepMs(zeroClearPauseMs);
    }
    v.setText(control::Text_AMP, reading());
    if (unstable(readings)) {
        v.showMessage(text::ammeterUnstable);
        return false;
    }
    // The current used is the number parsed from the Text_AMP text just set, not from the six
    // readings.
    const double current = board::leadingNumber(v.text(control::Text_AMP));
    if (current > zeroClearHighest || current < zeroClearLowest) {
        v.showMessage(text::notInZeroClearRange);
        return false;
    }
    // The button toggles: with zeroClear at 0, the new value is calibrationZero minus the current
    // times 1000 (4000 − 4.002 × 1000 = −2 before codeText); otherwise zeroClear goes back to "0".
    if (table_.number(address::zeroClear) == 0) {
        const double cleared = table_.number(address::calibrationZero) - current * 1000;
        table_.set(address::zeroClear, board::codeText(cleared));
        v.setText(control::Command_clear, text::zeroCleared);
    } else {
        table_.set(address::zeroClear, QStringLiteral("0"));
        v.setText(control::Command_clear, text::zeroRestored);
    }

    // The button stays disabled across the connection, the write and the save, and is enabled
    // again on each return path after this point.
    v.setControlEnabled(control::Command_clear, false);
    if (!connectBoard(s_, Connect::ZeroClear)) {
        v.setControlEnabled(control::Command_clear, true);
        return false;
    }
    boardwindow::ItemWrites writes(s_);
    const bool saved =
        writes.write(address::zeroClear, table_.text(address::zeroClear), QStringLiteral("U16")) && writes.save();
    if (!saved)
        writes.reportFailure();
    v.setControlEnabled(control::Command_clear, true);
    return saved;
}

void OutputCalibration::Command_dz_Click()
{
    // Only the zeroDisplay and fullDisplay texts in the table are swapped; nothing is sent to the
    // board here.
    if (!acquisition_.requireReadAll())
        return;
    const QString zero = table_.text(address::zeroDisplay);
    table_.set(address::zeroDisplay, table_.text(address::fullDisplay));
    table_.set(address::fullDisplay, zero);
}

void OutputCalibration::refreshSourceToolTip()
{
    const QString source = s_.view.text(control::ComboBox_si);
    const QString vref = s_.view.text(control::ComboBox_9k_vref);
    // Both lists need a text; otherwise the tool tip is left as it is.
    if (source.isEmpty() || vref.isEmpty())
        return;
    // The current is the source value over 4096 times the reference: for example, 2048 with 2.5
    // gives 1.25, shown with two decimals and "mA".
    const double milliamps = board::leadingNumber(source) / 4096 * board::leadingNumber(vref);
    s_.view.setToolTip(control::ComboBox_si,
                       text::sourceTipPrefix + QString::number(milliamps, 'f', 2) + QStringLiteral("mA"));
}

} // namespace rx::rx40m
