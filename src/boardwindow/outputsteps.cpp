/*
 * Measures a two-point board DAC line and handles the switch from sampling to a DAC output.
 * measureDacLine writes each code, waits, reads the ammeter and fits a line, then checks that the
 * codes for 4 and 20 mA fit the DAC word. The leave helpers set the window's timers, buttons and
 * texts, and driveDacCode combines that with a single DAC write.
 */
#include "boardwindow/outputsteps.h"

#include "board/boardaccess.h"
#include "board/boardtestactions.h"
#include "boardwindow/boardcontrols.h"
#include "boardwindow/boardsession.h"
#include "boardwindow/boardtexts.h"
#include "boardwindow/itemwrites.h"
#include "common/clock.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/operatorview.h"

#include <cmath>

namespace rx::boardwindow {

namespace {

constexpr int meterTimeoutMs = 400;
constexpr double lowTarget = 4.0;   // mA
constexpr double highTarget = 20.0; // mA

// Only text that parses as a finite number counts; an error reply, or an inf or nan, gives nullopt
// and fails the calibration.
std::optional<double> meterValue(const QString &shown)
{
    bool ok = false;
    const double v = shown.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

DacMeasurement measureDacLine(BoardSession &s, const DacPlan &plan)
{
    OperatorView &v = s.view;
    // The value used later is parsed from the text shown in Text_AMP, not from the raw reply.
    auto measureAt = [&](int code, int settleMs) {
        s.board.RX9K_DAC_WR(QString::number(code));
        s.clock.sleepMs(settleMs);
        const QString shown = board::BoardTestActions::meterText(s.link.Comm_Send(cmd::AmpMeter, meterTimeoutMs));
        v.setText(control::Text_AMP, shown);
        return shown;
    };

    DacMeasurement m;
    v.setProgressValue(30);
    // DAC output mode is entered once, before both codes are driven.
    s.board.RX_9K_CMD(board::command::dacOutputMode);
    m.firstReading = measureAt(plan.firstCode, plan.settleFirstMs);
    v.setProgressValue(60);
    m.secondReading = measureAt(plan.secondCode, plan.settleSecondMs);
    v.setProgressValue(95);

    const auto i1 = meterValue(m.firstReading);
    const auto i2 = meterValue(m.secondReading);
    if (!i1 || !i2) {
        m.failure = text::dacReadingInvalid;
        return m;
    }
    // Equal readings would give a zero slope, so no code could reach either target current.
    if (*i1 == *i2) {
        m.failure = text::dacReadingsEqual;
        return m;
    }
    board::BoardDacLine line;
    // For example, code 1000 reading 4.5 and code 3000 reading 12.5 give a slope of 8/2000 = 0.004
    // mA per code and an offset of 4.5 − 1000 × 0.004 = 0.5 mA.
    line.BoardDacSlope = (*i2 - *i1) / (plan.secondCode - plan.firstCode);
    line.BoardDacOffset = *i1 - plan.firstCode * line.BoardDacSlope;
    const double low = *line.codeFor(lowTarget);
    const double high = *line.codeFor(highTarget);
    // Either code outside the DAC word gives no line, so the caller keeps the previous
    // calibration.
    if (!board::fitsDacWord(low) || !board::fitsDacWord(high)) {
        m.failure = text::dacCodesOutOfRange;
        return m;
    }
    m.line = line;
    // The second reading becomes the shared DAC_HI_OUT in finishDacCalibration.
    m.secondMilliamps = *i2;
    m.lowCode = board::codeText(low);
    m.highCode = board::codeText(high);
    return m;
}

// Unlike the write-all variant, this neither releases the board nor disables Frame6.
void leaveAcquisitionForOutput(OperatorView &v, const QString &displayControl)
{
    v.setButtonFace(control::Command_adc_en, ButtonFace::Face);
    v.setTimerRunning(control::Timer_adc, false);
    v.setText(control::Text_adc, text::dashes);
    v.setText(displayControl, text::dashes);
    v.setTimerRunning(control::Timer1, true);
}

void leaveAcquisitionAfterWriteAll(BoardSession &s, const QString &displayControl)
{
    OperatorView &v = s.view;
    v.setTimerRunning(control::Timer_adc, false);
    v.setButtonFace(control::Command_adc_en, ButtonFace::Face);
    // The release comes after sampling has stopped, then the display is dashed and Frame6
    // disabled.
    s.board.RX_9K_CMD(board::command::release);
    v.setText(control::Text_adc, text::dashes);
    v.setText(displayControl, text::dashes);
    v.setTimerRunning(control::Timer1, true);
    v.setControlEnabled(control::Frame6, false);
}

bool driveDacCode(BoardSession &s, const QString &displayControl, int pauseMs, const QString &code)
{
    // The face is set green here and put back to its plain face at once by
    // leaveAcquisitionForOutput.
    s.view.setButtonFace(control::Command_adc_en, ButtonFace::Green);
    leaveAcquisitionForOutput(s.view, displayControl);
    s.board.RX_9K_CMD(board::command::dacOutputMode);
    s.clock.sleepMs(pauseMs);
    // The same acceptance rule as item writes: a non-empty reply other than Err.
    return ItemWrites::accepted(s.board.RX9K_DAC_WR(code));
}

} // namespace rx::boardwindow
