/*
 * Runs the DAC calibration in rounds. Each round measures the board output at the low, middle and
 * high DAC codes after zeroing the correction registers, then fits a line through the low and high
 * readings. It then writes the resulting offset and gain words into the chip and reads them back.
 * A differing read-back starts a full new measurement, up to maxRounds times. The members m1_,
 * m2_, m3_, fit_ and rounds_ carry the last round's state for the accessors.
 */
#include "workflow/daccalibration.h"

#include "chip/chipsteps.h"
#include "chip/dacoutputtest.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "common/prompt.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"
#include "workflow/activation.h"
#include "workflow/channelmath.h"
#include "workflow/numerictext.h"
#include "workflow/optionpage.h"
#include "workflow/regwork.h"

namespace rx::workflow {

using namespace control;

namespace {

constexpr int calibrationWordsKs = 0xB5; // KS and coefficient 9, 0xB5-0xB8

// Settling pause before a meter read. The current loop always waits 1000 ms; a voltage target
// waits 550 ms at the high point and 400 ms at the low and middle points.
int pauseMs(OutputTarget target, bool highPoint)
{
    if (target == OutputTarget::CurrentLoop)
        return 1000;
    return highPoint ? 550 : 400;
}

} // namespace

DacCalibration::Result DacCalibration::run()
{
    OperatorView &view = ctx_.view;
    // Clearing these first means the accessors never show values from an earlier run once this one
    // stops early.
    rounds_ = 0;
    m1_.reset();
    m2_.reset();
    m3_.reset();
    fit_ = {};

    // An unreachable chip only gets its button put back to the plain face: no status text, and the
    // ADC timer is left as it was.
    if (!chip::chipReachable(ctx_.owi)) {
        view.setButtonFace(Command_dac_jz, ButtonFace::Face);
        return Result::Unreachable;
    }
    view.setTimerRunning(timer::Timer_adc, false);
    const auto target = activeTarget(view);
    // Without an active target the operator is prompted; the ADC timer is already stopped and the
    // button is untouched.
    if (!target) {
        ctx_.prompt.message(noTargetText);
        return Result::NoTarget;
    }
    view.setProgressMaximum(progressMaximum);

    // Each pass is a complete measurement and fit. Only a failed read-back leads to another pass,
    // so rounds_ counts the passes started.
    while (rounds_ < maxRounds) {
        ++rounds_;
        Result stop = Result::Done;
        if (measure(*target, stop) == Round::Stopped)
            return stop;

        // Only the low and high readings enter the fit. A fit failure stops before anything is
        // written to the chip.
        fit_ = fitDac(*m1_, *m3_, *target);
        switch (fit_.status) {
        case DacFit::Status::Ok: break;
        case DacFit::Status::ZeroSlope: return fail(Result::FitFailed, zeroSlopeText);
        case DacFit::Status::ZeroGain: return fail(Result::FitFailed, zeroGainText);
        case DacFit::Status::OutOfRange: return fail(Result::FitFailed, outOfRangeText);
        }

        ctx_.link.PC_COMMAND(cmd::SendAct, chip::timeout::SendAct);
        view.setProgressValue(250);
        // The high point left the chip in continuous mode, so it goes back to idle before the
        // words are written.
        regwork::setOperatingMode(ctx_.owi, chip::regvalue::ModeIdle);
        if (writeAndCheckWords()) {
            view.showStatus(doneText);
            // Step 6 has to be applied again on top of the new words.
            view.setButtonFace(Command_set_ok, ButtonFace::Face);
            // A successful run ends with the button green, unlike the plain face a passing
            // identity check leaves.
            view.setButtonFace(Command_dac_jz, ButtonFace::Green);
            view.refreshRegisterGrid();
            view.setProgressValue(0);
            return Result::Done;
        }
        // A mismatch starts the next full round; after the last round the run reports
        // ReadBackFailed.
        view.keepResponsive();
    }
    return fail(Result::ReadBackFailed, readBackFailedText);
}

DacCalibration::Round DacCalibration::measure(OutputTarget target, Result &stop)
{
    OperatorView &view = ctx_.view;
    chip::OwiAccess &owi = ctx_.owi;
    using chip::regvalue::ModeContinuous;
    using chip::regvalue::ModeIdle;

    // Low point.
    ctx_.link.PC_COMMAND(cmd::SendAct, chip::timeout::SendAct);
    // Progress steps 30, 100, 150, 200 and 250 stay within the maximum of 255 set in run().
    view.setProgressValue(30);
    regwork::setOperatingMode(owi, ModeIdle);
    setOneWireMode();
    applyDacReference(target);
    view.refreshOptionPage();
    // Only the low point checks that the chip answers in command mode. This failure repeats
    // fail()'s steps with its own result.
    if (!regwork::inCommandMode(owi, identityReadMs)) {
        view.setButtonFace(Command_dac_jz, ButtonFace::Red);
        view.showStatus(connectFailedText);
        view.setProgressValue(0);
        stop = Result::ChipNotAnswering;
        return Round::Stopped;
    }
    // The green face is replaced at once, so a passing check leaves the button on its plain face.
    view.setButtonFace(Command_dac_jz, ButtonFace::Green);
    view.setButtonFace(Command_dac_jz, ButtonFace::Face);
    view.keepResponsive();

    regwork::setOperatingMode(owi, ModeIdle);
    // The low point does its own zeroing here; the middle and high points do the same through
    // preparePoint().
    regwork::writeZeros(owi, calibrationWordsKs, 4);
    regwork::setOperatingMode(owi, ModeIdle);
    applyDacReference(target);
    view.refreshOptionPage();
    regwork::writeZeros(owi, chip::reg::DacCorrectionOffset, 4);
    regwork::setBits(owi, chip::reg::PchConfig2, 0x01);
    chip::writeDacCode(owi, dacpoint::lowCode);
    regwork::setOperatingMode(owi, ModeContinuous);
    regwork::leaveCommandMode(owi);
    m1_ = readMeter(target, pauseMs(target, false));
    if (!m1_) {
        stop = fail(Result::MeterFailed, meterFailedText);
        return Round::Stopped;
    }

    // Middle point: shown only.
    view.setProgressValue(100);
    preparePoint(target, false);
    regwork::setOperatingMode(owi, ModeContinuous);
    chip::writeDacCode(owi, dacpoint::middleCode);
    regwork::leaveCommandMode(owi);
    m2_ = readMeter(target, pauseMs(target, false));
    if (!m2_) {
        stop = fail(Result::MeterFailed, meterFailedText);
        return Round::Stopped;
    }
    view.setProgressValue(150);

    // High point.
    preparePoint(target, true);
    regwork::setOperatingMode(owi, ModeContinuous);
    chip::writeDacCode(owi, dacpoint::highCode);
    regwork::leaveCommandMode(owi);
    m3_ = readMeter(target, pauseMs(target, true));
    if (!m3_) {
        stop = fail(Result::MeterFailed, meterFailedText);
        return Round::Stopped;
    }
    // The same high reading picks the voltage full scale inside fitDac(): 5.03 V up to 5, 11 V
    // above.
    ctx_.numbers.DAC_HI_OUT = *m3_;
    view.setProgressValue(200);
    return Round::Measured;
}

// Prepares the middle or high point like the low point, but without the identity check. With
// packAfterUnpack, the option page, just refreshed from the image, is downloaded to the chip
// before the correction registers are zeroed.
void DacCalibration::preparePoint(OutputTarget target, bool packAfterUnpack)
{
    chip::OwiAccess &owi = ctx_.owi;
    ctx_.link.PC_COMMAND(cmd::SendAct, chip::timeout::SendAct);
    regwork::setOperatingMode(owi, chip::regvalue::ModeIdle);
    regwork::writeZeros(owi, calibrationWordsKs, 4);
    setOneWireMode();
    applyDacReference(target);
    ctx_.view.refreshOptionPage();
    if (packAfterUnpack)
        optionpage::download(ctx_.view, owi);
    regwork::writeZeros(owi, chip::reg::DacCorrectionOffset, 4);
    regwork::setBits(owi, chip::reg::PchConfig2, 0x01);
}

// Waits the settling pause, then reads the voltmeter or ammeter according to the target's traits.
// It shows the reading to three decimals, or the raw reply when the reply is not a number.
std::optional<double> DacCalibration::readMeter(OutputTarget target, int pause)
{
    ctx_.link.clock().sleepMs(pause);
    const QString reply =
        ctx_.link.Comm_Send(targetTraits(target).voltage ? cmd::VoltMeter : cmd::AmpMeter, meterReadMs);
    const auto reading = meterReading(reply);
    ctx_.view.setText(meterDisplay(target), reading ? fixedText(*reading, 3) : reply);
    return reading;
}

void DacCalibration::setOneWireMode()
{
    TransmitterActivation::setOneWireInterfaceMode(ctx_.owi,
                                                   ctx_.view.buttonFace(Command_OWI_READ) == ButtonFace::Green);
}

void DacCalibration::applyDacReference(OutputTarget target)
{
    chip::OwiAccess &owi = ctx_.owi;
    // withDacReference works on the image's current PchConfig2 byte; when it yields nothing, the
    // byte stays as it is.
    if (const auto byte = withDacReference(target, owi.image().at(chip::reg::PchConfig2)))
        chip::writeImageByte(owi, chip::reg::PchConfig2, *byte);
}

// Puts both words into the image high byte first, writes them, and compares four read-back bytes
// with the image. A missing read-back or any differing byte returns false.
bool DacCalibration::writeAndCheckWords()
{
    chip::OwiAccess &owi = ctx_.owi;
    chip::RamImage &image = owi.image();
    image.set(chip::reg::DacCorrectionOffset, highByte(fit_.offsetWord));
    image.set(chip::reg::DacCorrectionOffset + 1, lowByte(fit_.offsetWord));
    image.set(chip::reg::DacCorrectionGain, highByte(fit_.gainWord));
    image.set(chip::reg::DacCorrectionGain + 1, lowByte(fit_.gainWord));
    owi.OWI_WRITE(chip::hexAddress(chip::reg::DacCorrectionOffset), 3);

    const auto back = owi.peekRegisters(chip::reg::DacCorrectionOffset, 4, readBackMs);
    if (!back)
        return false;
    for (int k = 0; k < 4; ++k) {
        if ((*back)[k] != image.at(chip::reg::DacCorrectionOffset + k))
            return false;
    }
    return true;
}

// Common failure stop: red button, the reason in the status line and progress at 0. It returns the
// result so callers can return it directly.
DacCalibration::Result DacCalibration::fail(Result result, const QString &text)
{
    ctx_.view.setButtonFace(Command_dac_jz, ButtonFace::Red);
    ctx_.view.showStatus(text);
    ctx_.view.setProgressValue(0);
    return result;
}

} // namespace rx::workflow
