#include "coefficients/operations/computeandwrite.h"

#include "chip/chipsteps.h"
#include "chip/eepromburn.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "codecs/codecs.h"
#include "coefficients/operations/coefficientsteps.h"
#include "coefficients/operations/rangescalingoperations.h"
#include "coefficients/operations/recordoperations.h"
#include "common/prompt.h"
#include "view/controlnames.h"
#include "view/operatorview.h"
#include "workflow/optionpage.h"

namespace rx::coefficients {

PointTableFromSetup pointTableFromSetup(const records::CalibrationRecord &setup)
{
    PointTableFromSetup result;
    PointTable &t = result.table;
    // The lists hold "1"–"3" and "2"–"4": position + 1 and position + 2.
    t.T = setup.temperaturePointsPosition + 1;
    t.N = setup.pressurePointsPosition + 2;
    for (int k = 0; k < 4; ++k) {
        t.target[k] = codecs::leadingNumber(setup.pressureStandards[k]);
        for (int r = 0; r < 3; ++r)
            t.adc[r][k] = codecs::leadingNumber(setup.pressureReadings[r][k]);
    }
    for (int r = 0; r < 3; ++r)
        t.temp[r] = codecs::leadingNumber(setup.temperatureStandards[r]);
    result.readingsPresent = !setup.pressureReadings[0][0].isEmpty();
    return result;
}

ComputeAndWrite::ComputeAndWrite(chip::OwiAccess &owi, CoefficientCalculator &calculator, OperatorView &view,
                                 Prompt &prompt, records::RecordRepository *records)
    : owi_(owi), calculator_(calculator), view_(view), prompt_(prompt), records_(records)
{
}

ComputeAndWrite::Result ComputeAndWrite::run(const ComputeAndWriteInput &input)
{
    fault_ = CoefficientFault::None;
    recordStored_ = false;

    const FirstSteps first =
        runFirstSteps(owi_, view_, prompt_, input.table, input.readingsPresent, input.target, FirstStepsOptions{});
    fault_ = first.fault;
    switch (first.outcome) {
    case FirstStepsOutcome::Passed: break;
    case FirstStepsOutcome::LinkFailed: return Result::LinkFailed;
    case FirstStepsOutcome::NoOutputMode: return Result::NoOutputMode;
    case FirstStepsOutcome::NoReadings: return Result::NoReadings;
    case FirstStepsOutcome::Refused: return Result::ComputationFailed;
    }
    shift_ = first.shift;
    const OutputType target = *input.target;

    // Voltage targets are normalised by the full scale the DAC calibration
    // found, after a factory initialisation without one by the target's own;
    // without either the sequence stops here, leaving 0x30 at 0.
    const Computed<double> fullScale =
        normalisationFullScale(isCurrentLoop(target), outputFullScale(target), input.DAC_HI_OUT, input.FactoryInitDone);
    if (!fullScale.ok()) {
        fault_ = fullScale.fault;
        prompt_.message(faultMessage(fault_));
        view_.setButtonEnabled(control::Command_XUJS, true);
        return Result::NoDacCalibration;
    }

    const Computed<CalibratePInput> arrays = buildCalibratePInput(input.table, *shift_, *fullScale);
    Computed<AcceptedCoefficients> accepted = Computed<AcceptedCoefficients>::failure(arrays.fault);
    if (arrays.ok()) {
        arrays_ = *arrays;
        accepted = searchCoefficients(calculator_, arrays_);
    }
    if (!accepted.ok()) {
        // A missing library, a failed fit or a result its register cannot
        // hold: no coefficient is written and nothing is burned.
        fault_ = accepted.fault;
        prompt_.message(faultMessage(fault_));
        cleanUpAfterFailedComputation(owi_, view_);
        return Result::ComputationFailed;
    }
    accepted_ = *accepted;
    table_ = input.table;
    arrays_.OS = accepted_->outputOffsetByte / 128.0;

    writeCoefficients(*accepted_);
    resetRangeScaling(owi_, view_);
    // The output DAC calibration of step 4 as the image holds it.
    owi_.OWI_WRITE(chip::hexAddress(chip::reg::DacCorrectionOffset), 3);
    refreshAfterCoefficients(view_, input.setup.pressureRatePosition);

    ChipID_ = records::chipIdFromImage(owi_.image().bytes());
    if (records_)
        recordStored_ = storeCalibrationRecord(*records_, input.setup, ChipID_, target, prompt_);

    // The option page composes 0xA1–0xA6, with "校准后PADC存入" chosen above;
    // they go to the chip with the coefficients, so the burn keeps them. (The
    // option page's own download button does not send them.)
    workflow::optionpage::download(view_, owi_);
    owi_.OWI_WRITE(chip::hexAddress(chip::PackedFirst), 3);
    owi_.OWI_WRITE(chip::hexAddress(chip::PackedFirst + 4), 1);

    if (!burn_) {
        // Converting again, so the output shows the new coefficients.
        chip::writeImageByte(owi_, chip::reg::OperatingMode, chip::regvalue::ModeContinuous);
        view_.setButtonEnabled(control::Command_XUJS, true);
        view_.setProgressValue(0);
        return owi_.failedWrites() > 0 ? Result::NotWritten : Result::NotBurned;
    }
    const BurnOutcome burned = burnAndReport(owi_, view_, !records_ || recordStored_);
    view_.setTimerRunning(meterTimer(target), true);
    if (burned == BurnOutcome::NotWritten)
        return Result::NotWritten;
    return burned == BurnOutcome::Burned ? Result::Done : Result::NotBurned;
}

void ComputeAndWrite::writeCoefficients(const AcceptedCoefficients &accepted)
{
    view_.showStatus(text::writingCoefficients);
    view_.setProgressValue(90);
    chip::writeImageByte(owi_, chip::reg::OperatingMode, chip::regvalue::ModeIdle);
    // The output clamps of step 6 as the image holds them.
    owi_.OWI_WRITE(chip::hexAddress(chip::reg::ClampHigh), 1);

    for (const RegisterBlock &block : coefficientRegisterBlocks(accepted.coefficients, accepted.outputOffsetByte)) {
        writeBlock(owi_, block);
        // Offset and gain are read back, as the program always did.
        if (block.address == kOffsetSlot.address || block.address == kGainSlot.address)
            readBackBlock(owi_, block);
    }
    view_.setProgressValue(130);
}

} // namespace rx::coefficients
