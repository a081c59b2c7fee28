/*
 * Runs the library-free coefficient test against the chip: the shared first steps, the parabola
 * computation, the register writes, the range-scaling reset and the EEPROM burn. The Result says
 * how far the run got. fault() and computed() keep the fault and the computed set for the caller
 * to inspect.
 */
#include "coefficients/operations/algorithmtestrun.h"

#include "chip/chipsteps.h"
#include "chip/eepromburn.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "coefficients/compensationmodel.h"
#include "coefficients/operations/coefficientsteps.h"
#include "common/prompt.h"
#include "view/controlnames.h"
#include "view/operatorview.h"

namespace rx::coefficients {

namespace {

// Its targets are normalised by the current full scale in every mode.
constexpr double kAlgorithmTestFullScale = 24.0;

} // namespace

AlgorithmTestRun::Result AlgorithmTestRun::run(const AlgorithmTestInput &input)
{
    // Only fault_ is reset; computed_ changes only on success, so after a failed run computed()
    // still holds an earlier run's set.
    fault_ = CoefficientFault::None;

    FirstStepsOptions options;
    options.owiStartMs = wait::OwiStartAlgorithmTest;
    options.tenVoltCounts = false;
    const FirstSteps first =
        runFirstSteps(owi_, view_, prompt_, input.table, input.readingsPresent, input.target, options);
    fault_ = first.fault;
    switch (first.outcome) {
    case FirstStepsOutcome::Passed: break;
    case FirstStepsOutcome::LinkFailed: return Result::LinkFailed;
    case FirstStepsOutcome::NoOutputMode: return Result::NoOutputMode;
    case FirstStepsOutcome::NoReadings: return Result::NoReadings;
    // fault_ already holds first.fault, so a refusal is reported with the first steps' own fault.
    case FirstStepsOutcome::Refused: return Result::ComputationFailed;
    }

    // The parabola needs three points of one temperature row; its result is
    // known before anything more is written, so a failure writes nothing.
    Computed<AlgorithmTestResult> computed = Computed<AlgorithmTestResult>::failure(CoefficientFault::PointCount);
    if (input.table.N >= 3) {
        const Computed<CalibratePInput> arrays =
            buildCalibratePInput(input.table, first.shift, kAlgorithmTestFullScale);
        computed = arrays.ok() ? computeAlgorithmTest(*arrays) : Computed<AlgorithmTestResult>::failure(arrays.fault);
    }
    // The prompt is shown before the clean-up, and the function returns before any coefficient
    // block is written.
    if (!computed.ok()) {
        fault_ = computed.fault;
        prompt_.message(faultMessage(fault_));
        cleanUpAfterFailedComputation(owi_, view_);
        return Result::ComputationFailed;
    }
    computed_ = *computed;

    chip::writeImageByte(owi_, chip::reg::OperatingMode, chip::regvalue::ModeIdle);
    owi_.OWI_WRITE(chip::hexAddress(chip::reg::ClampHigh), 1);
    for (const RegisterBlock &block : algorithmTestRegisterBlocks(*computed_)) {
        writeBlock(owi_, block);
        // Only the offset and gain blocks are read back after writing; the other blocks are
        // written without a read-back.
        if (block.address == kOffsetSlot.address || block.address == kGainSlot.address)
            readBackBlock(owi_, block);
    }
    view_.setProgressValue(130);

    // The range is reset and its texts set to 100 and 0 before the refresh, so the refreshed view
    // shows the reset range.
    resetRangeScaling(owi_, view_);
    view_.setText(control::HP0, QStringLiteral("100"));
    view_.setText(control::LP0, QStringLiteral("0"));
    refreshAfterCoefficients(view_, input.pressureRateIndex);
    // A burn that does not complete leaves the coefficients written to the registers but reports
    // NotBurned.
    return burnAndReport(owi_, view_) == BurnOutcome::Burned ? Result::Done : Result::NotBurned;
}

} // namespace rx::coefficients
