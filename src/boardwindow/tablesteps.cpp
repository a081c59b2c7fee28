/*
 * Holds the closing steps shared by board window operations: ending a read all, refusing a write
 * all that has non-numeric items, starting and stopping step 6 sampling, and ending a DAC
 * calibration. Each step sets view state such as timers, the frame, buttons and the progress bar.
 * The read-all end and the sampling stop also release the board.
 */
#include "boardwindow/tablesteps.h"

#include "board/boardaccess.h"
#include "boardwindow/boardcontrols.h"
#include "boardwindow/boardsession.h"
#include "boardwindow/boardtexts.h"
#include "boardwindow/itemwrites.h"
#include "boardwindow/outputsteps.h"
#include "common/clock.h"
#include "view/operatorview.h"

namespace rx::boardwindow {

bool finishReadAll(BoardSession &s, const QStringList &unread)
{
    OperatorView &v = s.view;
    s.board.RX_9K_CMD(board::command::release);
    v.setProgressValue(0);
    // Names of the unread items follow the status prefix, joined by the separator.
    v.showStatus(unread.isEmpty() ? text::readAllDone : text::someItemsUnread + unread.join(QStringLiteral("、")));
    v.setControlEnabled(control::Command_rx9k_rd, true);
    v.setControlEnabled(control::Command_rx9k_wr, true);
    return unread.isEmpty();
}

bool refuseItemsWithoutNumber(BoardSession &s, const QStringList &withoutNumber)
{
    // False means the caller goes on writing; true means it stops.
    if (withoutNumber.isEmpty())
        return false;
    const QString refusal = text::itemsNotNumbers + withoutNumber.join(QStringLiteral("、"));
    s.view.showStatus(refusal);
    s.view.showMessage(refusal);
    return true;
}

void startSampling(BoardSession &s)
{
    OperatorView &v = s.view;
    v.showStatus(text::acquisitionOn);
    v.setText(control::Text_AMP, text::dashes);
    // Timer1 and Timer_adc are switched in opposite directions here and in stopSampling, so only
    // one of them runs at a time.
    v.setTimerRunning(control::Timer1, false);
    v.setControlEnabled(control::Frame6, true);
    v.setTimerRunning(control::Timer_adc, true);
}

void stopSampling(BoardSession &s, const QString &displayControl, const std::function<void()> &beforeRelease)
{
    OperatorView &v = s.view;
    v.setTimerRunning(control::Timer_adc, false);
    v.setButtonFace(control::Command_adc_en, ButtonFace::Face);
    // The hook runs after Timer_adc has stopped and before the release.
    if (beforeRelease)
        beforeRelease();
    s.board.RX_9K_CMD(board::command::release);
    v.showStatus(text::acquisitionOff);
    v.setText(control::Text_adc, text::dashes);
    v.setText(displayControl, text::dashes);
    v.setTimerRunning(control::Timer1, true);
    v.setControlEnabled(control::Frame6, false);
}

bool finishDacCalibration(BoardSession &s, const DacMeasurement &m, const std::function<void()> &showCodes,
                          const std::function<bool(ItemWrites &)> &writeCodes)
{
    OperatorView &v = s.view;
    // Without a line the shared numbers are left untouched.
    if (!m.line) {
        v.setProgressValue(0);
        v.showStatus(m.failure);
        return false;
    }
    // The shared numbers take the new line before any write, so they hold it even if a later write
    // or the save is refused.
    s.numbers.DAC_HI_OUT = m.secondMilliamps;
    s.numbers.BoardDacSlope = m.line->BoardDacSlope;
    s.numbers.BoardDacOffset = m.line->BoardDacOffset;
    showCodes();

    ItemWrites writes(s);
    bool ok = writeCodes(writes);
    // The save is sent only when every code write was taken; the bar shows 100 just before it.
    if (ok) {
        v.setProgressValue(100);
        ok = writes.save();
    }
    // The bar returns to 0 whether the calibration succeeded or failed.
    v.setProgressValue(0);
    if (!ok) {
        writes.reportFailure();
        return false;
    }
    v.showStatus(text::dacCalibrated);
    // A 50 ms pause through the session clock follows a successful calibration.
    s.clock.sleepMs(50);
    return true;
}

} // namespace rx::boardwindow
