/*
 * Carries out the excitation and channel-settings steps on the view and the chip. It enables the
 * excitation controls, applies the recommended excitation, copies step lists to their twins,
 * stores clamps, and runs three chip operations: apply settings, automatic gain and polarity swap.
 * The chip operations probe the chip, put it in idle mode, write the option page or image bytes,
 * then return it to continuous conversion so that Timer_adc reads results under the new settings.
 * autoGain ends in applySettings when a gain is chosen. Option-page changes reach the chip through
 * optionpage::download.
 */
#include "workflow/channelsettings.h"

#include "chip/chipsteps.h"
#include "chip/mirroring.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "common/prompt.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatortexts.h"
#include "view/operatorview.h"
#include "workflow/optionpage.h"
#include "workflow/outputtarget.h"
#include "workflow/regwork.h"

#include <cstdlib>

namespace rx::workflow {

using namespace control;
using chip::regvalue::ModeContinuous;
using chip::regvalue::ModeIdle;

void ChannelSettings::excitationChosen(Excitation excitation)
{
    OperatorView &view = ctx_.view;
    const bool current = excitation == Excitation::ConstantCurrent;
    // Constant current enables both current-source lists and their labels and disables the
    // reference list; any other choice does the opposite. Only constant current enables Frame_3
    // here.
    for (const QString &name : {Label_Combo_IEXC1_set, Label_Combo_IEXC2_set, Combo_IEXC1_set, Combo_IEXC2_set})
        view.setControlEnabled(name, current);
    for (const QString &name : {Label_Combo_ref_set, Combo_ref_set})
        view.setControlEnabled(name, !current);
    if (current)
        view.setControlEnabled(Frame_3, true);
}

void ChannelSettings::recommendExcitation()
{
    OperatorView &view = ctx_.view;
    Excitation excitation = Excitation::None;
    // Option_jl_a is checked first, so if both options read 1, constant current wins.
    if (view.value(Option_jl_a) == 1)
        excitation = Excitation::ConstantCurrent;
    else if (view.value(Option_jl_v) == 1)
        excitation = Excitation::ConstantVoltage;

    const ExcitationAdvice advice = recommendedExcitation(activeTarget(view).has_value(), excitation);
    if (!advice.refusal.isEmpty()) {
        ctx_.prompt.message(advice.refusal);
        return;
    }
    // Each pick goes to its list and that list's twin. The label is then updated and the whole
    // page downloaded, with no mode change around the download.
    for (const Selection &pick : advice.picks)
        optionpage::selectWithTwin(view, pick.control, pick.index);
    updateSignalRange();
    optionpage::download(view, ctx_.owi);
}

void ChannelSettings::stepListChanged(const QString &list)
{
    OperatorView &view = ctx_.view;
    // Selecting the list's own value copies it to its twin.
    optionpage::selectWithTwin(view, list, view.value(list));
    if (list == Combo_ref_set || list == Combo_sp_pga)
        updateSignalRange();
    else if (list == Combo_EXT_TEMP_set)
        view.setText(Label_Q5, view.value(list) == 0 ? optext::temperatureSource : optext::bridgeVoltageSource);
}

void ChannelSettings::updateSignalRange()
{
    // When the gain text reads as 0, the label keeps its previous text.
    if (const auto text = signalRangeText(ctx_.view.value(Combo_ref_set), ctx_.view.text(Combo_sp_pga)))
        ctx_.view.setText(Label_input_mv, *text);
}

void ChannelSettings::clampChanged(ClampSide side)
{
    OperatorView &view = ctx_.view;
    const auto target = activeTarget(view);
    // Without an active target the change is ignored and nothing is shown.
    if (!target)
        return;
    const QString list = side == ClampSide::High ? Combo_CLAMPH : Combo_CLAMPL;
    const auto code = clampCode(side, view.text(list), *target);
    // A code outside 0-255 leaves the image byte as it was and only shows clampRefusedText.
    if (!code) {
        view.showStatus(clampRefusedText);
        return;
    }
    // Only the image: compute-and-write sends the clamps.
    ctx_.owi.image().set(side == ClampSide::High ? chip::reg::ClampHigh : chip::reg::ClampLow, *code);
}

bool ChannelSettings::chipInCommandMode(const QString &button)
{
    // On failure the given button turns red and connectFailedText goes to the status bar; each
    // caller then returns ChipNotAnswering.
    if (regwork::inCommandMode(ctx_.owi, identityReadMs))
        return true;
    ctx_.view.setButtonFace(button, ButtonFace::Red);
    ctx_.view.showStatus(connectFailedText);
    return false;
}

void ChannelSettings::zeroCorrections()
{
    chip::OwiAccess &owi = ctx_.owi;
    regwork::writeZeros(owi, chip::reg::CalibrationWords, 2);        // offset coefficient
    regwork::writeZeros(owi, chip::reg::CalibrationSettings, 4);     // OFF and S high byte
    regwork::writeZeros(owi, chip::reg::CalibrationSettings + 4, 1); // S low byte
}

ChannelSettings::Result ChannelSettings::applySettings()
{
    OperatorView &view = ctx_.view;
    chip::OwiAccess &owi = ctx_.owi;
    chip::RamImage &image = owi.image();

    if (!chip::chipReachable(owi))
        return Result::Unreachable;
    // This rate is set before the command-mode check, so it changes even when the check fails.
    optionpage::selectWithTwin(view, Combo_odr_p_shidi, applyRateIndex);
    if (!chipInCommandMode(Command_set_ok))
        return Result::ChipNotAnswering;
    // The green face is replaced at once by the normal face, and the button stays disabled until
    // every write is done.
    view.setButtonFace(Command_set_ok, ButtonFace::Green);
    view.setButtonEnabled(Command_set_ok, false);
    view.setButtonFace(Command_set_ok, ButtonFace::Face);

    if (const auto target = activeTarget(view)) {
        // When withDacReference gives a byte for the active target, PchConfig2 is rewritten with
        // it; otherwise it is left unchanged.
        if (const auto byte = withDacReference(*target, image.at(chip::reg::PchConfig2)))
            chip::writeImageByte(owi, chip::reg::PchConfig2, *byte);
    }
    view.setValue(Combo_RAW_T, 1); // "未校准TADC存入"
    // Selecting Combo_sp_pga's own entry copies it to its twin before the download.
    optionpage::selectWithTwin(view, Combo_sp_pga, view.value(Combo_sp_pga));
    updateSignalRange();
    optionpage::selectWithTwin(view, Combo_odr_p, applyRateIndex);
    optionpage::download(view, owi);

    // The chip stays idle through all the writes below and returns to continuous conversion only
    // after the last of them.
    regwork::setOperatingMode(owi, ModeIdle);
    zeroCorrections();
    regwork::writeZeros(owi, chip::reg::ScaleOffset, 3);
    image.writeU24(chip::reg::ScaleGain, 0x010000); // range scaling 1.0
    owi.OWI_WRITE(chip::hexAddress(chip::reg::ScaleGain), 2);
    // The gain, rates and raw temperature chosen here must be what the chip
    // converts with while the points are collected.
    owi.OWI_WRITE(chip::hexAddress(chip::reg::PchConfig1), 0);
    owi.OWI_WRITE(chip::hexAddress(chip::reg::TchConfig), 0);
    // This clears bits 3 to 5 and sets bit 0, keeping bits 1, 2, 6 and 7. For example, 0x3A
    // becomes 0x03.
    chip::writeImageByte(owi, chip::reg::PchConfig2,
                         static_cast<std::uint8_t>((image.at(chip::reg::PchConfig2) & 0xC7) | 0x01));
    chip::writeImageByte(owi, chip::reg::DigitalGain, 0);
    regwork::setOperatingMode(owi, ModeContinuous);

    view.setButtonFace(Command_set_ok, ButtonFace::Green);
    view.setButtonEnabled(Command_set_ok, true);
    // The readouts are emptied so that the restarted Timer_adc fills them with values converted
    // under the new settings.
    view.setText(Text_PADC, QString());
    view.setText(Text_PADC_MV, QString());
    view.setTimerRunning(timer::Timer_adc, true);
    view.refreshOptionPage();
    view.refreshRegisterGrid();
    return Result::Done;
}

ChannelSettings::Result ChannelSettings::autoGain()
{
    OperatorView &view = ctx_.view;
    chip::OwiAccess &owi = ctx_.owi;
    chip::RamImage &image = owi.image();
    // The previous choice is reset first, so an early return leaves the default NoSignal choice.
    gainChoice_ = {};

    if (!chip::chipReachable(owi))
        return Result::Unreachable;
    ctx_.link.PC_COMMAND(cmd::OwiStart, chip::timeout::OwiStart);
    if (!chipInCommandMode(Command_autoset_pga))
        return Result::ChipNotAnswering;
    view.setButtonFace(Command_autoset_pga, ButtonFace::Green);
    view.setButtonEnabled(Command_autoset_pga, false);
    view.setButtonFace(Command_autoset_pga, ButtonFace::Face);

    // Gain 1 and no corrections, so the reading is the bare signal.
    regwork::setOperatingMode(owi, ModeIdle);
    zeroCorrections();
    // ScaleGain is zeroed here, whereas applySettings later sets it to 1.0.
    regwork::writeZeros(owi, chip::reg::ScaleGain, 3);
    chip::writeImageByte(owi, chip::reg::PchConfig2,
                         static_cast<std::uint8_t>((image.at(chip::reg::PchConfig2) & 0xC7) | 0x01));
    chip::writeImageByte(owi, chip::reg::PchConfig1, gainOneRate150Hz);
    regwork::setOperatingMode(owi, ModeContinuous);
    // The wait lets the chip run continuously at gain 1. The modal prompt then holds the read
    // until the operator has applied full-range pressure.
    ctx_.link.clock().sleepMs(afterGainOneMs);

    ctx_.prompt.message(applyFullPressureText);

    std::int32_t reading = 0;
    // A failed read leaves the reading at 0, which chooseGain reports as NoSignal.
    if (const auto b = owi.peekRegisters(chip::reg::PressureResult, 3, pressureReadMs))
        reading = chip::decodeSigned24(std::uint8_t((*b)[0]), std::uint8_t((*b)[1]), std::uint8_t((*b)[2]));
    view.setText(Text_PADC_MV, autoGainMillivoltsText(reading));
    // Text_PADC shows the magnitude, while the sign decides the input swap below.
    view.setText(Text_PADC, QString::number(std::abs(reading)));

    gainChoice_ = chooseGain(reading);
    using Outcome = GainChoice::Outcome;
    // Both refusals leave the gain list unchanged, but the chip stays at gain 1 with zeroed
    // corrections, converting continuously.
    if (gainChoice_.outcome == Outcome::NoSignal || gainChoice_.outcome == Outcome::TooLarge) {
        view.setButtonEnabled(Command_autoset_pga, true);
        ctx_.prompt.message(gainChoice_.outcome == Outcome::NoSignal ? noSignalText : signalTooLargeText);
        return Result::Refused;
    }
    // A negative reading toggles Combo_INPUT_SWAP, which is downloaded in idle mode before the
    // gain is selected.
    if (gainChoice_.swapInput) {
        view.setValue(Combo_INPUT_SWAP, toggledInputSwap(view.value(Combo_INPUT_SWAP)));
        regwork::setOperatingMode(owi, ModeIdle);
        optionpage::download(view, owi);
        regwork::setOperatingMode(owi, ModeContinuous);
    }
    optionpage::selectWithTwin(view, Combo_GAIN_P, gainChoice_.code);
    updateSignalRange();
    // Maximum selects the largest gain in the list but returns before the download here, and
    // applySettings does not run.
    if (gainChoice_.outcome == Outcome::Maximum) {
        view.setButtonEnabled(Command_autoset_pga, true);
        ctx_.prompt.message(maximumGainText);
        return Result::MaximumGain;
    }
    optionpage::download(view, owi);
    view.showStatus(gainConfiguredText + QString::number(gainChoice_.gain));
    view.setButtonEnabled(Command_autoset_pga, true);
    // Once the chosen gain is downloaded, applySettings sets up collection, and its Result becomes
    // this call's Result.
    return applySettings();
}

ChannelSettings::Result ChannelSettings::swapPolarity()
{
    OperatorView &view = ctx_.view;
    chip::OwiAccess &owi = ctx_.owi;
    if (!chip::chipReachable(owi))
        return Result::Unreachable;
    ctx_.link.PC_COMMAND(cmd::OwiStart, chip::timeout::OwiStart);
    regwork::setOperatingMode(owi, ModeIdle);
    const int before = view.value(Combo_INPUT_SWAP);
    // For example, before = 0 sets Combo_INPUT_SWAP to 1 and gives Command_ZF the caption 负输入.
    view.setValue(Combo_INPUT_SWAP, toggledInputSwap(before));
    view.setText(Command_ZF, polarityCaption(before));
    chip::writeImageByte(owi, chip::reg::DigitalGain, 0);
    // The swap reaches the chip with the next write of 0xA5 (apply settings).
    optionpage::download(view, owi);
    // No command-mode check is made, so the result is Done whenever the probe answered.
    regwork::setOperatingMode(owi, ModeContinuous);
    return Result::Done;
}

} // namespace rx::workflow
