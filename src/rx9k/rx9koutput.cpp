/*
 * Calibrates the RX-9K output DAC and drives the fixed 4 mA and 20 mA outputs. Each operation
 * first connects the board with the RX-9K connection sequence. The calibration measures at two
 * codes, stores the resulting DA_L and DA_H codes in the table, then writes them to the board. The
 * fixed outputs drive the DAC with the code already in the DA_L or DA_H box.
 */
#include "rx9k/rx9koutput.h"

#include "board/boardaccess.h"
#include "boardwindow/connection.h"
#include "boardwindow/itemwrites.h"
#include "boardwindow/outputsteps.h"
#include "boardwindow/tablesteps.h"
#include "common/clock.h"
#include "rx9k/rx9kconnection.h"
#include "rx9k/rx9kcontrols.h"
#include "rx9k/rx9ktable.h"
#include "rx9k/rx9ktexts.h"
#include "view/operatorview.h"

namespace rx::rx9k {

Rx9kOutput::DacResult Rx9kOutput::Command_rx9k_dacjz_Click()
{
    OperatorView &v = s_.view;
    DacResult result;
    s_.clock.sleepMs(10);
    v.setProgressMaximum(100);
    v.showStatus(text::dacCalibrating);
    // Acquisition is left before the output is driven, with its normalised read-out in Text1_gyh.
    boardwindow::leaveAcquisitionForOutput(v, control::Text1_gyh);
    // The callback moves the progress bar to 9 during connection; on failure, succeeded stays
    // false and both readings stay empty.
    if (!boardwindow::connectBoard(s_, connection(), [&v] { v.setProgressValue(9); }))
        return result; // the bar stays at 9

    // The DAC is measured at codes 10922 and 54612, settling 1200 ms and 1500 ms.
    const boardwindow::DacMeasurement m =
        boardwindow::measureDacLine(s_, {firstCode, secondCode, settleFirstMs, settleSecondMs});
    result.firstReading = m.firstReading;
    result.secondReading = m.secondReading;
    // No new activation; DA_M goes back as it stands, and a box without a
    // number is left out rather than written as 0.
    result.succeeded = boardwindow::finishDacCalibration(
        s_, m,
        [&] {
            // The measured codes go through set, so the table's rules run on the DA_L and DA_H
            // boxes.
            table_.set(item::dacLow, m.lowCode);
            table_.set(item::dacHigh, m.highCode);
        },
        [&](boardwindow::ItemWrites &writes) {
            const auto addressOf = [](int index) { return Rx9kTable::row(index).address; };
            // Writes run low, mid, high and stop at the first failure; DA_M is sent only when its
            // box holds an exact number.
            return writes.write(addressOf(item::dacLow), m.lowCode, QStringLiteral("U16"))
                   && (!table_.exactNumber(item::dacMid)
                       || writes.write(addressOf(item::dacMid), table_.text(item::dacMid), QStringLiteral("U16")))
                   && writes.write(addressOf(item::dacHigh), m.highCode, QStringLiteral("U16"));
        });
    return result;
}

bool Rx9kOutput::fixedOutput(int index, const QString &status, int pauseMs)
{
    // The output's box must hold an exact number, or the operator is told which item failed and
    // nothing is sent.
    if (const QStringList bad = table_.itemsWithoutNumber({index}); !bad.isEmpty()) {
        s_.view.showMessage(text::itemsNotNumbers + bad.join(QStringLiteral("、")));
        return false;
    }
    s_.view.showStatus(status);
    if (!boardwindow::connectBoard(s_, connection()))
        return false;
    // The DAC is driven with the box's code as text, after the given pause.
    return boardwindow::driveDacCode(s_, control::Text1_gyh, pauseMs, table_.text(index));
}

bool Rx9kOutput::Command_4maout_Click()
{
    // 4 mA uses the DA_L code with a 50 ms pause; 20 mA uses the DA_H code with 30 ms.
    return fixedOutput(item::dacLow, text::output4mA, 50);
}

bool Rx9kOutput::Command_20maout_Click()
{
    return fixedOutput(item::dacHigh, text::output20mA, 30);
}

} // namespace rx::rx9k
