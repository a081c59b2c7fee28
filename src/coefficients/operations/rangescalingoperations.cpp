/*
 * Runs the range-scaling frame's three actions against the chip over the OWI link and reflects
 * each step on the operator view. Every action stops chip polling, disables its button and
 * re-enables it on each return path, except readScaling, which re-enables only on failure. The
 * actions probe the identity register before touching anything, write through the shared RAM
 * image, and release the chip by writing Release to the identity register. Writes are made
 * permanent by ShortCommit. shown_ holds the last scaling read back, and stored_ the last one
 * committed.
 */
#include "coefficients/operations/rangescalingoperations.h"

#include "chip/chipsteps.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "codecs/codecs.h"
#include "coefficients/operations/coefficientsteps.h"
#include "common/prompt.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"

namespace rx::coefficients {

namespace {

constexpr int kArmedReply = chip::regvalue::ModeArmProgramming;     // 51
constexpr int kProgrammingReply = chip::regvalue::StartProgramming; // 46

// Reads one register and returns the link's reply text; the callers compare that text with the
// decimal form of the expected value.
QString readOne(chip::OwiAccess &owi, int address, int waitMs)
{
    return owi.link().PC_COMMAND(chip::OwiAccess::readCommand(address, 1), waitMs);
}

// Offset and factor as the program shows them: a value that rounds to zero
// in the offset's unit shows "0", everything else with full precision.
QString fullPrecision(double value)
{
    return value == 0 ? QStringLiteral("0") : QString::number(value, 'g', 15);
}

} // namespace

// The return after the switch covers a target value outside the four enumerators, which then gets
// the current loop's full scale.
double outputFullScale(records::OutputType target)
{
    switch (target) {
    case records::OutputType::Current: return 24.0;
    case records::OutputType::Absolute5V:
    case records::OutputType::Ratiometric5V: return 5.03;
    case records::OutputType::Voltage10V: return 11.0;
    }
    return 24.0;
}

OutputSpan targetOutputSpan(records::OutputType target, const QString &lowEnd, const QString &highEnd)
{
    // The range ends are read with the leading-number rule, so text after the number in a box does
    // not stop the span from being computed.
    return outputSpan(codecs::leadingNumber(lowEnd), codecs::leadingNumber(highEnd), outputFullScale(target));
}

bool ShortCommit::run(chip::OwiAccess &owi, OperatorView &view, int pollPauseMs)
{
    using namespace chip;
    // Arming is retried up to maxArmAttempts times, writing the arm value and reading it back.
    // Between failed tries the view is kept responsive.
    bool armed = false;
    for (int attempt = 0; attempt < maxArmAttempts && !armed; ++attempt) {
        writeImageByte(owi, reg::OperatingMode, regvalue::ModeArmProgramming);
        armed = readOne(owi, reg::OperatingMode, wait::ReadBack) == QString::number(kArmedReply);
        if (!armed)
            view.keepResponsive();
    }
    // When arming never holds, the image's operating mode goes back to idle so later image writes
    // do not re-send the arm value. Programming is never started in this case.
    if (!armed) {
        owi.image().set(reg::OperatingMode, regvalue::ModeIdle);
        return false;
    }

    writeImageByte(owi, reg::EepromControl, regvalue::StartProgramming);
    // The image keeps neither command, so no later write from it repeats them.
    owi.image().set(reg::EepromControl, 0);
    owi.image().set(reg::OperatingMode, regvalue::ModeIdle);

    QString reply;
    // Polling stops at the first reply other than "46", programming in progress. Only "0" counts
    // as success; another reply, or "46" still showing after maxPolls pauses, gives false.
    for (int poll = 0; poll < maxPolls; ++poll) {
        owi.link().clock().sleepMs(pollPauseMs);
        reply = readOne(owi, reg::EepromControl, wait::ReadBack);
        if (reply != QString::number(kProgrammingReply))
            break;
        view.keepResponsive();
    }
    return reply == QLatin1String("0");
}

// Sends both the activate and Egr commands before probing, unlike readScaling, which sends only
// the activate command. A mismatch turns the button red and shows the connect failure; nothing is
// written.
bool RangeScalingOperations::activateAndProbe(const QString &button)
{
    owi_.link().Comm_Send(cmd::SendAct, wait::SendAct);
    owi_.link().Comm_Send(cmd::Egr, wait::Egr);
    if (readOne(owi_, chip::reg::Identity, wait::ShortCommitProbe)
        != QString::number(chip::regvalue::ConnectedIdentity)) {
        view_.setButtonFace(button, ButtonFace::Red);
        view_.showStatus(text::connectFailed);
        return false;
    }
    view_.setButtonFace(button, ButtonFace::Green);
    return true;
}

void RangeScalingOperations::readAndShow(int readWaitMs)
{
    using chip::reg::ScaleGain;
    using chip::reg::ScaleOffset;
    // Each scaling value spans three bytes starting at its register. Both are read into the image
    // first, then decoded from it.
    owi_.readRegisters(ScaleOffset, 3, readWaitMs);
    owi_.readRegisters(ScaleGain, 3, readWaitMs);
    const chip::RamImage &image = owi_.image();
    const QString offsetText =
        fiveDecimals(decodeScalingOffset(image.at(ScaleOffset), image.at(ScaleOffset + 1), image.at(ScaleOffset + 2)));
    const QString factorText =
        fiveDecimals(decodeScalingFactor(image.at(ScaleGain), image.at(ScaleGain + 1), image.at(ScaleGain + 2)));
    view_.setText(control::Text_scale_off, offsetText);
    view_.setText(control::Text_scale_s, factorText);
    // The computation works from the shown texts, as the operator sees them.
    shown_ = RangeScaling{codecs::leadingNumber(offsetText), codecs::leadingNumber(factorText)};
}

void RangeScalingOperations::release()
{
    chip::writeImageByte(owi_, chip::reg::Identity, chip::regvalue::Release);
}

RangeScalingOperations::Result RangeScalingOperations::readScaling()
{
    const QString &button = control::Command_scale_read;
    view_.stopChipPolling();
    owi_.link().Comm_Send(cmd::SendAct, wait::SendAct);
    // Uses the identity-probe wait, longer or shorter than the short-commit probe used by the
    // other two actions depending on the wait table.
    if (readOne(owi_, chip::reg::Identity, wait::ChipIdentityProbe)
        != QString::number(chip::regvalue::ConnectedIdentity)) {
        view_.setButtonFace(button, ButtonFace::Red);
        view_.setButtonEnabled(button, true);
        view_.showStatus(text::connectFailed);
        return Result::NotConnected;
    }
    view_.setButtonFace(button, ButtonFace::Green);
    readAndShow(wait::ScalingRead);
    release();
    return Result::Done;
}

RangeScalingOperations::Result RangeScalingOperations::storeNewScaling(const RangeTexts &ranges)
{
    const QString &button = control::Command_scal_en;
    view_.stopChipPolling();
    view_.setButtonEnabled(button, false);
    const auto finish = [&](Result result) {
        view_.setButtonEnabled(button, true);
        return result;
    };

    // The high end is checked before the low end, so with both boxes empty the result is
    // MissingRangeHigh. Only LP1 and HP1 are required; empty LP0 or HP0 go to leadingNumber as
    // they are.
    if (ranges.HP1.trimmed().isEmpty()) {
        prompt_.message(faultMessage(CoefficientFault::MissingRangeHigh));
        return finish(Result::MissingRangeHigh);
    }
    if (ranges.LP1.trimmed().isEmpty()) {
        prompt_.message(faultMessage(CoefficientFault::MissingRangeLow));
        return finish(Result::MissingRangeLow);
    }
    if (!activateAndProbe(button))
        return finish(Result::NotConnected);

    // The current scaling is re-read before computing, so the new scaling always builds on what
    // the chip holds, as rounded to five decimals.
    readAndShow(wait::ReadBack);
    const RangeEnds ends{codecs::leadingNumber(ranges.LP0), codecs::leadingNumber(ranges.HP0),
                         codecs::leadingNumber(ranges.LP1), codecs::leadingNumber(ranges.HP1)};
    // Equal range ends, a zero factor or a scaling the registers cannot hold
    // is refused before anything is written; the new boxes stay empty.
    const Computed<RangeScaling> next = computeRangeScaling(shown_, ends, ranges.output);
    if (!next.ok()) {
        view_.setText(control::Text_scale_off_X, QString());
        view_.setText(control::Text_scale_s_X, QString());
        prompt_.message(faultMessage(next.fault));
        view_.setButtonFace(button, ButtonFace::Red);
        release();
        // A refusal also resets the four register-step buttons to their plain face, since the chip
        // was released.
        for (const QString &step : {control::Command_OWI_READ, control::Command_WR_ACT, control::Command_autoset_pga,
                                    control::Command_set_ok})
            view_.setButtonFace(step, ButtonFace::Face);
        return finish(Result::Refused);
    }
    // The new values are shown at full precision while they are written, then replaced with five
    // decimals once the blocks are sent.
    view_.setText(control::Text_scale_off_X, fullPrecision(next->offset));
    view_.setText(control::Text_scale_s_X, fullPrecision(next->factor));

    // The operating mode is set to idle in the chip before the scaling blocks are written and
    // committed.
    chip::writeImageByte(owi_, chip::reg::OperatingMode, chip::regvalue::ModeIdle);
    for (const RegisterBlock &block : rangeScalingBlocks(*next))
        writeBlock(owi_, block);
    view_.setText(control::Text_scale_off_X, fiveDecimals(next->offset));
    view_.setText(control::Text_scale_s_X, fiveDecimals(next->factor));

    if (!ShortCommit::run(owi_, view_, commitPauseNewScaling)) {
        view_.setButtonFace(button, ButtonFace::Red);
        return finish(Result::CommitFailed);
    }
    // stored_ changes only after a successful commit; a refused or failed store leaves the
    // previous value.
    stored_ = *next;
    view_.setButtonFace(button, ButtonFace::Green);
    release();
    // The chip was released: the register steps start again.
    for (const QString &step :
         {control::Command_OWI_READ, control::Command_WR_ACT, control::Command_autoset_pga, control::Command_set_ok})
        view_.setButtonFace(step, ButtonFace::Face);
    return finish(Result::Done);
}

RangeScalingOperations::Result RangeScalingOperations::restoreNeutral()
{
    const QString &button = control::Command_fac;
    view_.stopChipPolling();
    view_.setButtonEnabled(button, false);
    const auto finish = [&](Result result) {
        view_.setButtonEnabled(button, true);
        return result;
    };

    // Restoring needs no range boxes; it writes the fixed neutral blocks and commits them with the
    // longer poll pause.
    if (!activateAndProbe(button))
        return finish(Result::NotConnected);
    chip::writeImageByte(owi_, chip::reg::OperatingMode, chip::regvalue::ModeIdle);
    for (const RegisterBlock &block : neutralRangeScalingBlocks())
        writeBlock(owi_, block);
    if (!ShortCommit::run(owi_, view_, commitPauseRestore)) {
        view_.setButtonFace(button, ButtonFace::Red);
        return finish(Result::CommitFailed);
    }
    view_.setButtonFace(button, ButtonFace::Green);
    release();
    // On success the new-range boxes and the computed-value boxes are cleared, since the neutral
    // scaling makes them stale. The step buttons keep their faces.
    for (const QString &box : {control::HP1, control::LP1, control::Text_scale_off_X, control::Text_scale_s_X})
        view_.setText(box, QString());
    return finish(Result::Done);
}

} // namespace rx::coefficients
