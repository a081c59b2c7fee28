/*
 * Shares the steps the coefficient writers run. runFirstSteps probes the chip, checks the target
 * and the readings, searches the gain shift and writes its three register blocks. burnAndReport
 * closes the sequence: it refuses to burn when any write since runFirstSteps failed, and otherwise
 * downloads the option page and burns the EEPROM. Both work through the OwiAccess image, whose
 * failed-write counter is reset in runFirstSteps and read in burnAndReport, so runFirstSteps has
 * to open every sequence.
 */
#include "coefficients/operations/coefficientsteps.h"

#include "chip/chipsteps.h"
#include "chip/eepromburn.h"
#include "chip/fieldpacking.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "coefficients/rangescaling.h"
#include "common/prompt.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"
#include "workflow/optionpage.h"

namespace rx::coefficients {

bool isCurrentLoop(OutputType target)
{
    return target == OutputType::Current;
}

QString meterTimer(OutputType target)
{
    return isCurrentLoop(target) ? control::Timer_amp : control::Timer_VOT;
}

void writeBlock(chip::OwiAccess &owi, const RegisterBlock &block)
{
    // The image is filled before the send, because OWI_WRITE is given only a start address and a
    // count, never the bytes themselves.
    for (std::size_t k = 0; k < block.bytes.size(); ++k)
        owi.image().set(block.address + static_cast<int>(k), block.bytes[k]);
    // The count passed is one less than the number of bytes, so a three-byte block passes 2.
    owi.OWI_WRITE(chip::hexAddress(block.address), static_cast<int>(block.bytes.size()) - 1);
}

void readBackBlock(chip::OwiAccess &owi, const RegisterBlock &block)
{
    // Unlike the write, this read is given the full byte count.
    owi.readRegisters(block.address, static_cast<int>(block.bytes.size()), wait::ReadBack);
}

QString fiveDecimals(double value)
{
    // Rounding a small negative value such as -0.000001 to five places gives "-0.00000", which is
    // replaced below.
    QString shown = QString::number(value, 'f', 5);
    if (shown == QLatin1String("-0.00000"))
        shown = QStringLiteral("0.00000");
    return shown;
}

FirstSteps runFirstSteps(chip::OwiAccess &owi, OperatorView &view, Prompt &prompt, const PointTable &table,
                         bool readingsPresent, std::optional<OutputType> target, const FirstStepsOptions &options)
{
    FirstSteps result;

    view.stopChipPolling();
    view.setProgressMaximum(255);
    // Every write from here to the burn must land; burnAndReport checks.
    owi.resetFailedWrites();
    // The wait is wait::OwiStart unless the caller's options carry another one.
    owi.link().Comm_Send(cmd::OwiStart, options.owiStartMs);
    chip::writeImageByte(owi, chip::reg::OperatingMode, chip::regvalue::ModeIdle);
    view.setButtonFace(control::Command_XUJS, ButtonFace::Face);

    // Only a reply of cmd::Err counts as a lost link; any other reply goes on, and the returned
    // fault stays None.
    if (owi.link().PC_COMMAND(chip::OwiAccess::readCommand(chip::reg::Identity, 1), wait::ChipIdentityProbe)
        == cmd::Err) {
        view.setButtonFace(control::Command_OWI_READ, ButtonFace::Face);
        view.setButtonFace(control::Command_WR_ACT, ButtonFace::Face);
        view.showStatus(text::readFailed);
        view.setButtonEnabled(control::Command_OWI_READ, true);
        view.setButtonFace(control::Command_XUJS, ButtonFace::Red);
        result.outcome = FirstStepsOutcome::LinkFailed;
        return result;
    }

    view.setProgressValue(30);
    // An empty target counts as no output mode, and so does the 10 V target when
    // options.tenVoltCounts is false.
    if (!target || (!options.tenVoltCounts && *target == OutputType::Voltage10V)) {
        result.fault = CoefficientFault::NoModeSelected;
        prompt.message(faultMessage(result.fault));
        result.outcome = FirstStepsOutcome::NoOutputMode;
        return result;
    }

    view.setButtonEnabled(control::Command_XUJS, false);
    // Command_XUJS was disabled just above, so each return from here on enables it again.
    if (!readingsPresent) {
        result.fault = CoefficientFault::NoReadings;
        prompt.message(faultMessage(result.fault));
        view.setButtonEnabled(control::Command_XUJS, true);
        result.outcome = FirstStepsOutcome::NoReadings;
        return result;
    }

    // Point counts outside the lists' values cannot come from the window;
    // a table from elsewhere is refused before anything is written.
    Computed<GainShift> shift = Computed<GainShift>::failure(CoefficientFault::PointCount);
    // The search takes reading row 0 at the first and last pressure point: with N = 3 it uses
    // adc[0][0] and adc[0][2].
    if (table.T >= 1 && table.T <= 3 && table.N >= 2 && table.N <= 4)
        shift = searchGainShift(table.adc[0][0], table.adc[0][table.N - 1]);
    if (!shift.ok()) {
        result.fault = shift.fault;
        prompt.message(faultMessage(result.fault));
        view.setButtonEnabled(control::Command_XUJS, true);
        // Unlike the earlier refusals, this one also puts the chip back into continuous mode.
        cleanUpAfterFailedComputation(owi, view);
        result.outcome = FirstStepsOutcome::Refused;
        return result;
    }
    result.shift = *shift;

    // Written before any later check: a failure further on leaves them in
    // the chip's working registers (never in its EEPROM).
    const GainShiftRegisters blocks = gainShiftRegisters(*shift, owi.image().at(chip::reg::DigitalGain));
    writeBlock(owi, blocks.shift);
    writeBlock(owi, blocks.digitalOffset);
    // Only the offset and fine-gain blocks are read back, not the shift block.
    readBackBlock(owi, blocks.digitalOffset);
    writeBlock(owi, blocks.fineGain);
    readBackBlock(owi, blocks.fineGain);
    view.setProgressValue(80);
    // Passed leaves the chip in idle mode; the caller continues from there.
    result.outcome = FirstStepsOutcome::Passed;
    return result;
}

void cleanUpAfterFailedComputation(chip::OwiAccess &owi, OperatorView &view)
{
    chip::writeImageByte(owi, chip::reg::OperatingMode, chip::regvalue::ModeContinuous);
    view.setButtonEnabled(control::Command_XUJS, true);
    view.setProgressValue(0);
    view.setTimerRunning(control::Timer_adc, true);
}

void resetRangeScaling(chip::OwiAccess &owi, OperatorView &view)
{
    // Each of the two neutral blocks is set in the image and then sent with a count of 2, and its
    // box shows the neutral value: offset 0, scale 1.
    const auto neutral = neutralRangeScalingBlocks();
    for (std::size_t k = 0; k < neutral[0].bytes.size(); ++k)
        owi.image().set(neutral[0].address + static_cast<int>(k), neutral[0].bytes[k]);
    view.setText(control::Text_scale_off, fiveDecimals(0.0));
    owi.OWI_WRITE(chip::hexAddress(neutral[0].address), 2);
    for (std::size_t k = 0; k < neutral[1].bytes.size(); ++k)
        owi.image().set(neutral[1].address + static_cast<int>(k), neutral[1].bytes[k]);
    view.setText(control::Text_scale_s, fiveDecimals(1.0));
    owi.OWI_WRITE(chip::hexAddress(neutral[1].address), 2);
    // The four derived boxes are cleared rather than given values.
    for (const QString &box : {control::HP1, control::LP1, control::Text_scale_off_X, control::Text_scale_s_X})
        view.setText(box, QString());
}

void refreshAfterCoefficients(OperatorView &view, int pressureRateIndex)
{
    // Grid and option page are redrawn from the image first; then the raw combo goes to entry 0
    // and the rate combo to the given index, each together with its twin.
    view.refreshRegisterGrid();
    view.refreshOptionPage();
    workflow::optionpage::selectWithTwin(view, control::Combo_raw_p, 0);
    workflow::optionpage::selectWithTwin(view, control::Combo_odr_p_shidi, pressureRateIndex);
}

BurnOutcome burnAndReport(chip::OwiAccess &owi, OperatorView &view, bool recordStored)
{
    // Any Err counted since the reset in runFirstSteps stops here: the chip returns to continuous
    // mode and nothing is downloaded or burned.
    if (owi.failedWrites() > 0) {
        // Burning a half-written set would make the damage permanent.
        chip::writeImageByte(owi, chip::reg::OperatingMode, chip::regvalue::ModeContinuous);
        view.setButtonEnabled(control::Command_XUJS, true);
        view.setProgressValue(0);
        view.showStatus(text::coefficientsNotWritten);
        view.refreshRegisterGrid();
        return BurnOutcome::NotWritten;
    }
    // The option page goes to the chip before the burn, so the EEPROM keeps it.
    workflow::optionpage::download(view, owi);
    view.setProgressValue(255);
    chip::writeImageByte(owi, chip::reg::OperatingMode, chip::regvalue::ModeContinuous);
    chip::EepromBurn burn(owi, view);
    const chip::EepromBurn::Result burned = burn.burn();

    view.setButtonEnabled(control::Command_XUJS, true);
    view.setProgressValue(0);
    // The burn reports its own failures, all but an unreachable board.
    if (burned == chip::EepromBurn::Result::Unreachable)
        view.showStatus(text::burnFailed);
    else if (burned == chip::EepromBurn::Result::Done)
        view.showStatus(recordStored ? text::calibrationDone : text::recordNotStored);
    view.refreshRegisterGrid();
    // Every result but Done, Unreachable included, becomes NotBurned.
    return burned == chip::EepromBurn::Result::Done ? BurnOutcome::Burned : BurnOutcome::NotBurned;
}

} // namespace rx::coefficients
