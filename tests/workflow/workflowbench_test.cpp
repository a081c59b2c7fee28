/*
 * Tests the calibration workflow one step at a time against the simulated bench: target selection,
 * activation, DAC calibration, channel settings with automatic gain, acquisition and release. Each
 * test starts from a fresh WorkflowBench, which has four pressure points, ranges of 1–5 V and 4–20
 * mA, and a FaultySocket through which a test can pin or bend register reads. Tests drive the
 * workflow objects directly. They then check the adapter's command log, the chip's registers, the
 * register image and the in-memory view's controls, faces and timers. Later steps call
 * selectAndActivate first, because they rely on a selected target and an activated chip.
 */
#include "chip/registermap.h"
#include "coefficients/compensationmodel.h"
#include "qstringprint.h"
#include "view/operatorview.h"
#include "workflow/acquisitionmath.h"
#include "workflow/channelmath.h"
#include "workflowbench.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rx;
using namespace rx::workflow;
using namespace rx::control;
using namespace rx::workflow::testing;
using Face = ButtonFace;

namespace {

// Collects the texts of the four Text_ds elements, indices 0 to 3, which hold the standard values
// of the pressure points.
QStringList standards(const MemoryOperatorView &view)
{
    QStringList out;
    for (int k = 0; k < 4; ++k)
        out << view.text(element(Text_ds, k));
    return out;
}

// =============================================================== step 2

using TargetSelection = WorkflowBench;

TEST_F(TargetSelection, MakesTheTargetTheOnlyGreenOneAndPutsItsMeterLive)
{
    // Selecting 10 V and then the current loop shows that the second selection replaces the first:
    // both AVS commands go out, but only the current button stays green and only its meter timer
    // runs.
    ASSERT_TRUE(flow.targets().selectTarget(OutputTarget::Voltage10V));
    ASSERT_TRUE(flow.targets().selectTarget(OutputTarget::CurrentLoop));

    EXPECT_EQ(sent().filter(QStringLiteral("AVS_")), (QStringList{"AVS_VO3", "AVS_MA1"}));
    EXPECT_EQ(bench.adapter().outputMode(), sim::OutputMode::Current);
    EXPECT_EQ(view.buttonFace(Command_dianliu), Face::Green);
    for (const QString &other : {Command_10V, Command_juedui_v, Command_bili_v})
        EXPECT_EQ(view.buttonFace(other), Face::Face) << other.toStdString();
    EXPECT_TRUE(view.isTimerRunning(timer::Timer_amp));
    EXPECT_FALSE(view.isTimerRunning(timer::Timer_VOT));
    // With the current target live, the voltage readout shows dashes.
    EXPECT_EQ(view.text(Text_VOL), QStringLiteral("-------"));
    // The pressure points spread over the current range, the range remembered for migration.
    EXPECT_EQ(standards(view), (QStringList{"4.000", "9.333", "14.667", "20.000"}));
    // The standards above are 4 + k·(20−4)/3 for k = 0..3, steps of 5.333; LP0 and HP0 keep the
    // range ends as the unformatted texts 4 and 20.
    EXPECT_EQ(view.text(LP0), QStringLiteral("4"));
    EXPECT_EQ(view.text(HP0), QStringLiteral("20"));
}

TEST_F(TargetSelection, RebuildsTheClampListsAtTheTargetsScale)
{
    // One row per target: the first and last entries of the high clamp list and the last entry of
    // the low list.
    struct Case {
        OutputTarget target;
        const char *highFirst, *highLast, *lowLast;
    };
    // The texts fit a full scale F split into 512 steps, with high entry k at F·(512−k)/512 and
    // low entry k at F·k/512; for the current loop F = 24, so high entry 255 is 24·257/512 =
    // 12.047 and low entry 255 is 11.953.
    const Case cases[] = {{OutputTarget::Voltage10V, "11.000", "5.521", "5.479"},
                          {OutputTarget::CurrentLoop, "24.000", "12.047", "11.953"},
                          {OutputTarget::Absolute5V, "5.000", "2.510", "2.490"},
                          // Built with the 5.03 V its levels convert with.
                          {OutputTarget::Ratiometric5V, "5.030", "2.525", "2.505"}};
    for (const Case &c : cases) {
        flow.targets().selectTarget(c.target);
        const QStringList high = view.entries(Combo_CLAMPH), low = view.entries(Combo_CLAMPL);
        ASSERT_EQ(high.size(), 256);
        ASSERT_EQ(low.size(), 256);
        EXPECT_EQ(high.first(), QString::fromLatin1(c.highFirst));
        EXPECT_EQ(high.last(), QString::fromLatin1(c.highLast));
        EXPECT_EQ(low.first(), QStringLiteral("0.000"));
        EXPECT_EQ(low.last(), QString::fromLatin1(c.lowLast));
        // After each rebuild no high clamp entry is selected, so the value reads -1.
        EXPECT_EQ(view.value(Combo_CLAMPH), -1);
    }
}

TEST_F(TargetSelection, AFailedCommandKeepsTheOldTargetButTheClampListsFollowTheClick)
{
    ASSERT_TRUE(flow.targets().selectTarget(OutputTarget::CurrentLoop));
    // The next command goes unanswered, so the following 10 V selection fails.
    bench.adapter().faults().noReply = 1;

    EXPECT_FALSE(flow.targets().selectTarget(OutputTarget::Voltage10V));

    // The current target keeps its green face and meter timer, yet the clamp lists already show
    // the 10 V scale, whose first high entry is 11.000.
    EXPECT_EQ(view.buttonFace(Command_dianliu), Face::Green);
    EXPECT_EQ(view.buttonFace(Command_10V), Face::Face);
    EXPECT_TRUE(view.isTimerRunning(timer::Timer_amp));
    EXPECT_EQ(view.entries(Combo_CLAMPH).first(), QStringLiteral("11.000"));
}

class Rx9kwBench : public WorkflowBench {
protected:
    Rx9kwBench() : WorkflowBench(ProgramProfile::rx9kw()) {}
};

TEST_F(Rx9kwBench, StartUpReselectsTheSavedOutputTypeWithTheProgramsCurrentCommand)
{
    // Under the rx9kw profile a saved value of 1 selects the current loop with AVS_MA0, not the
    // AVS_MA1 the rx40m profile sends.
    flow.targets().reselectSaved(1);
    EXPECT_EQ(sent(), QStringList{"AVS_MA0"});
    EXPECT_EQ(view.buttonFace(Command_dianliu), Face::Green);

    bench.adapter().clearLog();
    // A saved value of 7 and no saved value at all both leave the log empty.
    flow.targets().reselectSaved(7);
    flow.targets().reselectSaved(std::nullopt);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(TargetSelection, VoltageHighEndIsCheckedInclusively)
{
    flow.targets().selectTarget(OutputTarget::Absolute5V);
    // With two points only the first two standards are filled, and the other two read "0".
    view.setValue(Combo_jz_ylnum, 0); // two points

    // 11 is accepted as the high end and gives the standards 1.000 and 11.000 without a message.
    view.setText(Text_bs_vjh, QStringLiteral("11"));
    flow.targets().rangeFieldChanged(Text_bs_vjh);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(standards(view), (QStringList{"1.000", "11.000", "0", "0"}));

    // Both a value above 11 and a negative one are refused with a single message, and the field
    // becomes "10", not the last accepted "11".
    for (const char *bad : {"11.5", "-1"}) {
        prompt.messages.clear();
        view.setText(Text_bs_vjh, QString::fromLatin1(bad));
        flow.targets().rangeFieldChanged(Text_bs_vjh);
        EXPECT_EQ(prompt.messages, QStringList{OutputTargetStep::rangeRefusedText});
        EXPECT_EQ(view.text(Text_bs_vjh), QStringLiteral("10"));
        EXPECT_EQ(standards(view), (QStringList{"1.000", "10.000", "0", "0"}));
    }
}

TEST_F(TargetSelection, CurrentRangeGoesToTheAdapterOnLeavingTheField)
{
    flow.targets().selectTarget(OutputTarget::CurrentLoop);
    view.setText(Text_bs_ajl, QStringLiteral("4.5"));
    // Losing focus sends the text as typed, AJZL=4.5; the adapter keeps it as 4.500, and that
    // reply is written back to the field and to the first standard.
    flow.targets().rangeFieldLostFocus(Text_bs_ajl);

    EXPECT_EQ(sent().last(), QStringLiteral("AJZL=4.5"));
    EXPECT_EQ(bench.adapter().storedValue(QStringLiteral("AJZL")), QStringLiteral("4.500"));
    EXPECT_EQ(view.text(Text_bs_ajl), QStringLiteral("4.500")); // the reply replaces the text
    // A range sent this way is stored but not made permanent; that takes the save in the next
    // test.
    EXPECT_FALSE(bench.adapter().isSaved(QStringLiteral("AJZL")));
    EXPECT_EQ(view.text(element(Text_ds, 0)), QStringLiteral("4.500"));
}

TEST_F(TargetSelection, SaveStoresAllFourRangesAndMakesThemPermanent)
{
    view.setControlEnabled(Frame_3, false);
    view.setText(Text_bs_ajh, QStringLiteral("20.5"));
    // The save sends the four ranges in the order AJZL, AJZH, VJZL, VJZH, each as its field reads
    // (the fixture's 4, 1 and 5 and the typed 20.5), and then A_V_SAVE!.
    flow.targets().saveRanges();

    EXPECT_EQ(sent(), (QStringList{"AJZL=4", "AJZH=20.5", "VJZL=1", "VJZH=5", "A_V_SAVE!"}));
    EXPECT_EQ(view.statusText(), QStringLiteral("SAVE_OK"));
    EXPECT_TRUE(bench.adapter().isSaved(QStringLiteral("AJZH")));
    EXPECT_EQ(view.text(Text_bs_ajh), QStringLiteral("20.500"));
    // Frame_3 was disabled before the save and is enabled again afterwards.
    EXPECT_TRUE(view.isEnabled(Frame_3));
}

// =============================================================== step 3

using Activation = WorkflowBench;

TEST_F(Activation, PutsTheChipInCommandModeAndReadsItsConfigurationOnce)
{
    // Frame_2 starts disabled so the test can show that activation enables it.
    view.setControlEnabled(Frame_2, false);
    flow.targets().selectTarget(OutputTarget::CurrentLoop);
    bench.adapter().clearLog();

    EXPECT_EQ(flow.activation().activate(), TransmitterActivation::Result::Activated);

    // Activation opens with SEND_ACT!OWI, and afterwards register 0x30 reads 0 and bit 3 of 0xA1
    // is set.
    EXPECT_EQ(sent().first(), QStringLiteral("SEND_ACT!OWI"));
    EXPECT_EQ(view.buttonFace(Command_WR_ACT), Face::Green);
    EXPECT_EQ(view.buttonFace(Command_OWI_READ), Face::Green);
    EXPECT_TRUE(view.isEnabled(Command_WR_ACT));
    EXPECT_TRUE(view.isEnabled(Frame_2));
    EXPECT_TRUE(view.isTimerRunning(timer::Timer_amp));
    EXPECT_EQ(chipRegister(0x30), 0x00);
    EXPECT_TRUE(chipRegister(0xA1) & 0x08);
    // The image matches the chip over 0xA2 to 0xD8, so the configuration has been read into it.
    for (int a = 0xA2; a <= 0xD8; ++a)
        EXPECT_EQ(image.at(a), chipRegister(a)) << "register " << a;
    EXPECT_TRUE(prompt.messages.isEmpty());

    // A second activation leaves the configuration alone.
    bench.adapter().clearLog();
    EXPECT_EQ(flow.activation().activate(), TransmitterActivation::Result::Activated);
    // A second activation leaves OWIRA=128N=3 out of its command log.
    EXPECT_FALSE(sent().contains(QStringLiteral("OWIRA=128N=3")));
}

// A fresh board holds 0xA1 bits of its own; the first activation, with
// nothing read yet, sets bit 3 on them instead of writing 0x08 over them.
// (A board swapped in after a release is read afresh the same way.)
TEST_F(Activation, TheFirstActivationSetsBitThreeOnWhatTheChipHolds)
{
    const std::uint8_t factory = bench.chip().eepromValue(0xA1, now());
    ASSERT_NE(factory & ~0x08, 0) << "the bench's fresh chip has other 0xA1 bits";
    ASSERT_EQ(image.at(0xA1), 0);

    selectAndActivate();
    EXPECT_EQ(chipRegister(0xA1), factory | 0x08);
    EXPECT_EQ(image.at(0xA1), factory | 0x08);

    // Released, and another board (calibrated before) put on the socket.
    view.setButtonFace(Command_OWI_READ, Face::Face);
    bench.chip().loadPreset(sim::SimChip::Preset::Calibrated, now());
    const std::uint8_t other = bench.chip().registerValue(0xA1, now());
    // The preset's 0xA1 must differ from the fresh chip's, or bit 3 set on it would not prove that
    // the new board was read afresh.
    ASSERT_NE(other, factory);
    ASSERT_EQ(flow.activation().activate(), TransmitterActivation::Result::Activated);
    EXPECT_EQ(chipRegister(0xA1), other | 0x08);
}

// Step 6's clamp boxes show the level the register holds in every target:
// the unpacked text is an entry of the target's list.
TEST_F(Activation, TheFullReadShowsTheClampLevelsInTheTargetsLists)
{
    struct Case {
        OutputTarget target;
        // Worked for the current loop: 24·480/512 = 22.500 and 24·75/512 = 3.516, the same scale
        // as the rebuilt lists.
        const char *high, *low; // codes 32 and 75 of the fresh chip
    };
    const Case cases[] = {{OutputTarget::Voltage10V, "10.312", "1.611"},
                          {OutputTarget::CurrentLoop, "22.500", "3.516"},
                          {OutputTarget::Absolute5V, "4.687", "0.732"},
                          {OutputTarget::Ratiometric5V, "4.716", "0.737"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(targetTraits(c.target).button.toStdString());
        // Resetting the read button's face before each case makes every activation do the full
        // read again, as after a release.
        view.setButtonFace(Command_OWI_READ, Face::Face);
        selectAndActivate(c.target);
        ASSERT_EQ(chipRegister(0xA7), 32);
        ASSERT_EQ(chipRegister(0xA8), 75);
        for (auto [box, level] : {std::pair{Combo_CLAMPH, c.high}, std::pair{Combo_CLAMPL, c.low}}) {
            const int at = view.value(box);
            ASSERT_GE(at, 0) << box.toStdString() << " shows no entry";
            EXPECT_EQ(view.entries(box)[at], QString::fromLatin1(level));
        }
        // The selected indices equal the register codes themselves, 32 and 75.
        EXPECT_EQ(view.value(Combo_CLAMPH), 32);
        EXPECT_EQ(view.value(Combo_CLAMPL), 75);
    }
}

TEST_F(Activation, WithoutATargetSendsNothing)
{
    // The conversion timer is running beforehand, so its stop shows that a refused activation
    // halts it.
    view.setTimerRunning(timer::Timer_adc, true);
    EXPECT_EQ(flow.activation().activate(), TransmitterActivation::Result::NoTarget);
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("请选择校准模式")});
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_FALSE(view.isTimerRunning(timer::Timer_adc));
}

TEST_F(Activation, AnUnansweredActivationReleasesTheChipSilently)
{
    flow.targets().selectTarget(OutputTarget::Voltage10V);
    // The chip stops answering, so activation sends its opening command and OWIWA=0N=0D=36 and
    // then gives up without a message box.
    bench.chip().setSilent(true);
    bench.adapter().clearLog();

    EXPECT_EQ(flow.activation().activate(), TransmitterActivation::Result::NoAnswer);

    EXPECT_EQ(sent(), (QStringList{"SEND_ACT!OWI", "OWIWA=0N=0D=36"}));
    EXPECT_TRUE(prompt.messages.isEmpty());
    // The activate button returns to its plain face and stays enabled for another try, and the
    // current meter keeps running.
    EXPECT_EQ(view.buttonFace(Command_WR_ACT), Face::Face);
    EXPECT_TRUE(view.isEnabled(Command_WR_ACT));
    EXPECT_TRUE(view.isTimerRunning(timer::Timer_amp));
}

TEST_F(Activation, AChipOutsideItsCommandModeIsReported)
{
    flow.targets().selectTarget(OutputTarget::CurrentLoop);
    // Reads of register 0x00 are pinned to 0, which the workflow reports as a chip outside command
    // mode.
    socket->fixedValues[0x00] = 0;

    EXPECT_EQ(flow.activation().activate(), TransmitterActivation::Result::NotInCommandMode);

    EXPECT_EQ(prompt.messages, QStringList{TransmitterActivation::notActivatedText});
    EXPECT_EQ(view.buttonFace(Command_WR_ACT), Face::Face);
    EXPECT_TRUE(view.isEnabled(Command_WR_ACT));
    EXPECT_EQ(view.buttonFace(Command_OWI_READ), Face::Face);
}

// =============================================================== step 4

// The output the chip drives for a nominal output fraction through its
// compensation path: the DAC correction the calibration wrote, then the output
// stage with its errors, as the simulator computes them.
double outputAtNominal(sim::SimChip &chip, qint64 now, double fraction)
{
    // Only the DAC correction is kept from the decoded registers: the coefficients are cleared and
    // the output is set to the plain fraction, with unit scale and no clamps, so compensate turns
    // only the fraction and the correction words into a DAC code.
    auto regs = coefficients::decodeCompensationRegisters(chip.registerValues(now));
    regs.coefficients = {};
    regs.outputOffset = fraction;
    regs.scaleOffset = 0;
    regs.scaleFactor = 1;
    regs.clampHigh = 0;
    regs.clampLow = 0;
    const auto stages = coefficients::compensate(regs, 0, 25);
    // The DAC code is rounded to the nearest integer before the simulated stage turns it into the
    // output of the chip's mode.
    return chip.outputStage().output(chip.outputMode(), static_cast<int>(std::lround(stages.dacCode)));
}

struct StageCase {
    const char *name;
    OutputTarget target;
    sim::SimOutputStage::Kind kind;
    // low and high are the full scale at 1/6 and 5/6: for the current loop 24/6 = 4 and 24·5/6 =
    // 20, and for 10 V 11/6 and 55/6.
    double low, high; // nominal outputs
};

class DacCalibrationStage : public WorkflowBench, public ::testing::WithParamInterface<StageCase> {};

TEST_P(DacCalibrationStage, RemovesTheOutputStagesGainAndOffsetError)
{
    const StageCase &c = GetParam();
    // The first error is the gain (0.005 is 0.5 %) and the second is the offset, as the zero-slope
    // test below shows with a gain of -1.0.
    bench.chip().outputStage().setErrors(c.kind, {0.005, 0.05});
    selectAndActivate(c.target);
    // Without the calibration the nominal codes miss by far more than the bound.
    ASSERT_GT(std::abs(outputAtNominal(bench.chip(), now(), 5.0 / 6.0) - c.high), 0.05);

    EXPECT_EQ(flow.dacCalibration().run(), DacCalibration::Result::Done);

    // After calibration both nominal fractions land within 0.002 of the wanted outputs, and a
    // single round was needed.
    EXPECT_NEAR(outputAtNominal(bench.chip(), now(), 1.0 / 6.0), c.low, 0.002);
    EXPECT_NEAR(outputAtNominal(bench.chip(), now(), 5.0 / 6.0), c.high, 0.002);
    EXPECT_EQ(view.statusText(), DacCalibration::doneText);
    EXPECT_EQ(view.buttonFace(Command_dac_jz), Face::Green);
    EXPECT_EQ(view.progressValue(), 0);
    EXPECT_EQ(flow.dacCalibration().rounds(), 1);
    // The shared DAC_HI_OUT number holds the high reading the calibration took.
    EXPECT_DOUBLE_EQ(DAC_HI_OUT, *flow.dacCalibration().highReading());
    // The words at 0xC5–0xC8 in chip and image agree, and 0xB5–0xB8 read zero on the chip.
    for (int a = 0xC5; a <= 0xC8; ++a)
        EXPECT_EQ(chipRegister(a), image.at(a)) << "register " << a;
    for (int a = 0xB5; a <= 0xB8; ++a)
        EXPECT_EQ(chipRegister(a), 0) << "register " << a;
}

// The name lambda turns each case into the test name suffixes current, volt10 and absolute5.
INSTANTIATE_TEST_SUITE_P(Targets, DacCalibrationStage,
                         ::testing::Values(StageCase{"current", OutputTarget::CurrentLoop,
                                                     sim::SimOutputStage::Kind::Current, 4.0, 20.0},
                                           StageCase{"volt10", OutputTarget::Voltage10V,
                                                     sim::SimOutputStage::Kind::Voltage, 11.0 / 6.0, 55.0 / 6.0},
                                           StageCase{"absolute5", OutputTarget::Absolute5V,
                                                     sim::SimOutputStage::Kind::Voltage, 5.03 / 6.0, 5.03 * 5.0 / 6.0}),
                         [](const auto &info) { return std::string(info.param.name); });

using DacCalibrationBench = WorkflowBench;

TEST_F(DacCalibrationBench, ASecondRunStartsFromZeroedWordsAndResetsStepSix)
{
    bench.chip().outputStage().setErrors(sim::SimOutputStage::Kind::Current, {-0.003, 0.08});
    selectAndActivate();
    ASSERT_EQ(flow.dacCalibration().run(), DacCalibration::Result::Done);
    // The fit of the first run is kept, and set_ok is made green to stand for a finished step six.
    const auto first = flow.dacCalibration().fit();
    view.setButtonFace(Command_set_ok, Face::Green);

    ASSERT_EQ(flow.dacCalibration().run(), DacCalibration::Result::Done);
    // Since the second run measures with zeroed words under the same stage errors, it fits the
    // same words, and step six goes back to its plain face.
    EXPECT_EQ(flow.dacCalibration().fit().offsetWord, first.offsetWord);
    EXPECT_EQ(flow.dacCalibration().fit().gainWord, first.gainWord);
    EXPECT_EQ(view.buttonFace(Command_set_ok), Face::Face);
}

// A board calibrated before holds DAC words that the chip applies to the
// direct code as well: they are zeroed before the measurement, or the new
// words would be fitted to an already corrected output.
TEST_F(DacCalibrationBench, ABoardCalibratedBeforeIsMeasuredWithZeroedWords)
{
    bench.chip().outputStage().setErrors(sim::SimOutputStage::Kind::Current, {0.004, -0.04});
    bench.chip().loadPreset(sim::SimChip::Preset::Calibrated, now());
    // The stage has drifted since: its old words no longer fit.
    bench.chip().outputStage().setErrors(sim::SimOutputStage::Kind::Current, {-0.002, 0.03});
    selectAndActivate();
    // The preset must have left nonzero correction words in the image, or zeroing them would prove
    // nothing.
    ASSERT_NE(image.at(0xC5) | image.at(0xC6) | image.at(0xC7) | image.at(0xC8), 0);

    ASSERT_EQ(flow.dacCalibration().run(), DacCalibration::Result::Done);
    EXPECT_NEAR(outputAtNominal(bench.chip(), now(), 1.0 / 6.0), 4.0, 0.002);
    EXPECT_NEAR(outputAtNominal(bench.chip(), now(), 5.0 / 6.0), 20.0, 0.002);
}

TEST_F(DacCalibrationBench, TheRatiometricTargetSetsTheDacReferenceAndTenVoltLeavesIt)
{
    selectAndActivate(OutputTarget::Ratiometric5V);
    ASSERT_EQ(flow.dacCalibration().run(), DacCalibration::Result::Done);
    // The ratiometric target sets both top bits of 0xA5.
    EXPECT_EQ(chipRegister(0xA5) & 0xC0, 0xC0);

    ASSERT_TRUE(flow.targets().selectTarget(OutputTarget::Voltage10V));
    ASSERT_EQ(flow.activation().activate(), TransmitterActivation::Result::Activated);
    socket->fixedValues.clear();
    // 0xA5 is set to 0x40 on the chip and in the image alike, so the 10 V run starts from matching
    // values and can be seen to keep them.
    bench.chip().pokeRegister(0xA5, 0x40);
    image.set(0xA5, 0x40);
    ASSERT_EQ(flow.dacCalibration().run(), DacCalibration::Result::Done);
    EXPECT_EQ(chipRegister(0xA5) & 0xC0, 0x40);
}

TEST_F(DacCalibrationBench, AnUnreachableChipStopsSilently)
{
    selectAndActivate();
    view.setButtonFace(Command_dac_jz, Face::Red);
    bench.chip().setSilent(true);
    bench.adapter().clearLog();

    // Only the probe OWIRA=207N=0 goes out, the red face from before returns to plain, and no
    // message box appears.
    EXPECT_EQ(flow.dacCalibration().run(), DacCalibration::Result::Unreachable);
    EXPECT_EQ(sent(), QStringList{"OWIRA=207N=0"});
    EXPECT_EQ(view.buttonFace(Command_dac_jz), Face::Face);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(DacCalibrationBench, WithoutATargetOnlyTheProbeIsSent)
{
    selectAndActivate();
    // A plain current button means no target is selected; the probe is still sent before the run
    // refuses.
    view.setButtonFace(Command_dianliu, Face::Face);
    view.setTimerRunning(timer::Timer_adc, true);
    bench.adapter().clearLog();

    EXPECT_EQ(flow.dacCalibration().run(), DacCalibration::Result::NoTarget);
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("请选择校准模式")});
    EXPECT_EQ(sent(), QStringList{"OWIRA=207N=0"});
    EXPECT_FALSE(view.isTimerRunning(timer::Timer_adc));
}

TEST_F(DacCalibrationBench, AChipOutsideItsCommandModeTurnsTheButtonRed)
{
    selectAndActivate();
    socket->fixedValues[0x00] = 0;
    // A pinned register 0x00 makes the run report a chip that does not answer, with a red button
    // and the connection failure status.
    EXPECT_EQ(flow.dacCalibration().run(), DacCalibration::Result::ChipNotAnswering);
    EXPECT_EQ(view.buttonFace(Command_dac_jz), Face::Red);
    EXPECT_EQ(view.statusText(), QStringLiteral("连接失败，请检查端口是否正确，调试器是否正常！"));
}

// Every write of the correction words in the log carries zeros: no word
// computed from a bad measurement reached the chip.
void expectOnlyZeroWordsWritten(const QStringList &log)
{
    // Checks every command starting OWIWA=197N=3; a log with no such command passes.
    for (const QString &command : log) {
        if (command.startsWith(QStringLiteral("OWIWA=197N=3"))) {
            EXPECT_EQ(command, QStringLiteral("OWIWA=197N=3D=0E=0F=0G=0"));
        }
    }
}

TEST_F(DacCalibrationBench, AMeterReplyThatIsNoNumberStopsBeforeAnyWordIsWritten)
{
    selectAndActivate();
    // The exchange right after the chip leaves command mode is the meter read:
    // it fails, so the program gets "Err" for the reading.
    link.setKeyIndexSource([this] {
        const QStringList &log = bench.adapter().commandLog();
        return !log.isEmpty() && log.last() == QStringLiteral("OWIWA=97N=0D=93") ? -1 : 0;
    });
    bench.adapter().clearLog();

    EXPECT_EQ(flow.dacCalibration().run(), DacCalibration::Result::MeterFailed);

    EXPECT_EQ(view.buttonFace(Command_dac_jz), Face::Red);
    EXPECT_EQ(view.statusText(), DacCalibration::meterFailedText);
    EXPECT_EQ(view.progressValue(), 0);
    // The failed reading shows as Err, and DAC_HI_OUT keeps its 0.
    EXPECT_EQ(view.text(Text_AMP), QStringLiteral("Err"));
    EXPECT_EQ(DAC_HI_OUT, 0.0);
    // No A_ADP command was sent, and any correction-word write carried zeros.
    EXPECT_FALSE(sent().contains(QStringLiteral("A_ADP")));
    expectOnlyZeroWordsWritten(sent());
}

TEST_F(DacCalibrationBench, AnOutputThatDoesNotFollowTheDacIsAZeroSlope)
{
    // The stage's gain error of -100 % leaves only its offset.
    bench.chip().outputStage().setErrors(sim::SimOutputStage::Kind::Current, {-1.0, 5.0});
    selectAndActivate();
    bench.adapter().clearLog();

    // Because the output no longer follows the DAC code, the fit finds a zero slope and fails with
    // the matching status and a red button.
    EXPECT_EQ(flow.dacCalibration().run(), DacCalibration::Result::FitFailed);
    EXPECT_EQ(view.statusText(), DacCalibration::zeroSlopeText);
    EXPECT_EQ(view.buttonFace(Command_dac_jz), Face::Red);
    expectOnlyZeroWordsWritten(sent());
}

TEST_F(DacCalibrationBench, AReadBackThatDiffersRepeatsTheWholeRoundAtMostThreeTimes)
{
    selectAndActivate();
    // With bentReads at 1 the read-back of 0xC5 differs once, and the run finishes after one extra
    // round.
    socket->bentReads[0xC5] = 1;
    EXPECT_EQ(flow.dacCalibration().run(), DacCalibration::Result::Done);
    EXPECT_EQ(flow.dacCalibration().rounds(), 2);

    // With 100 bent reads every round fails, and the run stops after maxRounds rounds; each round
    // sends A_ADP three times, so the log holds 3·maxRounds of them.
    socket->bentReads[0xC5] = 100;
    bench.adapter().clearLog();
    EXPECT_EQ(flow.dacCalibration().run(), DacCalibration::Result::ReadBackFailed);
    EXPECT_EQ(flow.dacCalibration().rounds(), DacCalibration::maxRounds);
    EXPECT_EQ(sent().count(QStringLiteral("A_ADP")), 3 * DacCalibration::maxRounds);
    EXPECT_EQ(view.buttonFace(Command_dac_jz), Face::Red);
    EXPECT_EQ(view.statusText(), DacCalibration::readBackFailedText);
}

// =============================================================== steps 5 and 6

using ChannelBench = WorkflowBench;

TEST_F(ChannelBench, ApplySettingsLeavesTheChipReadyForRawCollection)
{
    selectAndActivate();
    // The twin's inline comment gives the gain of index 6; stepListChanged copies it to
    // Combo_GAIN_P.
    view.setValue(Combo_sp_pga, 6); // gain 16
    flow.channels().stepListChanged(Combo_sp_pga);
    // The conversion timer is stopped first, so its running state at the end shows that
    // applySettings started it.
    view.setTimerRunning(timer::Timer_adc, false);

    EXPECT_EQ(flow.channels().applySettings(), ChannelSettings::Result::Done);

    EXPECT_EQ(chipRegister(0x30), 0x03);        // converting
    EXPECT_EQ(chipRegister(0xA4), 0x69);        // gain 16, "10Hz(50/60Hz陷波器)"
    EXPECT_EQ(chipRegister(0xA5) & 0x39, 0x01); // raw pressure stored, bits 5-3 clear
    EXPECT_EQ(chipRegister(0xA5) & 0xC0, 0x00); // current-loop DAC reference
    EXPECT_EQ(chipRegister(0xA6) & 0x01, 0x01); // raw temperature stored
    for (int a : {0xA9, 0xAA, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xB9, 0xBA, 0xBB, 0xBD, 0xBE, 0xD7})
        EXPECT_EQ(chipRegister(a), 0) << "register " << a;
    EXPECT_EQ(chipRegister(0xBC), 0x01); // range scaling 1.0
    // Image and chip agree over 0xA4 to 0xD7 after the write.
    for (int a = 0xA4; a <= 0xD7; ++a)
        EXPECT_EQ(image.at(a), chipRegister(a)) << "register " << a;

    EXPECT_EQ(view.value(Combo_odr_p_shidi), 9);
    EXPECT_EQ(view.value(Combo_GAIN_P), 6);
    EXPECT_EQ(view.buttonFace(Command_set_ok), Face::Green);
    EXPECT_TRUE(view.isEnabled(Command_set_ok));
    EXPECT_TRUE(view.isTimerRunning(timer::Timer_adc));
    // The pressure reading text is cleared, so no stale value is left from before.
    EXPECT_EQ(view.text(Text_PADC), QString());
}

TEST_F(ChannelBench, ApplySettingsStopsWhenTheChipDoesNotAnswer)
{
    selectAndActivate();
    // First failure: a pinned 0x00 gives ChipNotAnswering and a red button, and the timer stays
    // off.
    socket->fixedValues[0x00] = 0;
    EXPECT_EQ(flow.channels().applySettings(), ChannelSettings::Result::ChipNotAnswering);
    EXPECT_EQ(view.buttonFace(Command_set_ok), Face::Red);
    EXPECT_EQ(view.statusText(), ChannelSettings::connectFailedText);
    EXPECT_FALSE(view.isTimerRunning(timer::Timer_adc));

    // Second failure: a silent chip gives Unreachable, and only the probe is sent.
    bench.chip().setSilent(true);
    bench.adapter().clearLog();
    EXPECT_EQ(flow.channels().applySettings(), ChannelSettings::Result::Unreachable);
    EXPECT_EQ(sent(), QStringList{"OWIRA=207N=0"});
}

// The gains of the table that keep `raw` at gain 1 under half the converter range.
int largestGainUnderHalfRange(double rawAtGainOne)
{
    // Returns the gain of the last table step that keeps the value under half range, or 0 when no
    // step does.
    int best = 0;
    for (const auto &step : chip::pga_table) {
        if (step.gain * std::abs(rawAtGainOne) < converterHalfRange)
            best = step.gain;
    }
    return best;
}

TEST_F(ChannelBench, AutomaticGainPicksTheLargestGainUnderHalfRangeAtFullPressure)
{
    bench.sensor().setNoiseCounts(0);
    selectAndActivate();
    bench.control(QStringLiteral("pressure 0"));
    // The full pressure is applied only when the prompt asks for it, the way an operator would
    // before confirming.
    prompt.onMessage = [this](const QString &text) {
        if (text == applyFullPressureText)
            bench.control(QStringLiteral("pressure 1"));
    };

    EXPECT_EQ(flow.channels().autoGain(), ChannelSettings::Result::Done);

    // The bridge voltage as counts at gain 1: millivolts to volts, divided by 4, times 8388608; 10
    // mV gives 0.01/4·8388608 = 20971.52 counts.
    const double rawAtOne = bench.sensor().bridgeMillivolts() / 1000.0 / 4.0 * 8388608.0;
    const int expected = largestGainUnderHalfRange(rawAtOne);
    const GainChoice &choice = flow.channels().lastGainChoice();
    EXPECT_EQ(choice.gain, expected);
    EXPECT_EQ(view.text(Combo_GAIN_P), QString::number(expected));
    EXPECT_EQ(view.text(Combo_sp_pga), QString::number(expected));
    // The upper four bits of 0xA4 hold the chosen table code, as with 0x69 for code 6 in the
    // settings test.
    EXPECT_EQ(chipRegister(0xA4) >> 4, choice.code);
    EXPECT_EQ(view.statusHistory().contains(QStringLiteral("配置放大倍数为") + QString::number(expected)), true);
    EXPECT_TRUE(view.isTimerRunning(timer::Timer_adc)); // apply settings ran

    // What the chip converts now stays under half range, the next gain would not.
    wait(300);
    flow.acquisition().tick();
    // 4194304 is half of 8388608: the reading at the chosen gain stays below it, and the same
    // reading scaled to the next table gain would reach it.
    EXPECT_LT(PADC_NOW, 4194304);
    const int next = chip::pga_table[choice.code + 1].gain;
    EXPECT_GE(double(PADC_NOW) * next / expected, 4194304.0);
}

TEST_F(ChannelBench, AutomaticGainSwapsTheInputOfAnInvertedBridge)
{
    bench.sensor().setNoiseCounts(0);
    sim::BridgeShape inverted;
    // Negative slopes make the bridge output fall as pressure rises.
    inverted.s0 = -1.0;
    inverted.s1 = -20.0;
    inverted.o0 = 0.0;
    bench.sensor().setShape(inverted);
    bench.control(QStringLiteral("pressure 1"));
    selectAndActivate();
    const int before = view.value(Combo_INPUT_SWAP);

    EXPECT_EQ(flow.channels().autoGain(), ChannelSettings::Result::Done);

    EXPECT_TRUE(flow.channels().lastGainChoice().swapInput);
    // The swap combo flips from whatever it held, and after the new settings the reading is
    // positive.
    EXPECT_EQ(view.value(Combo_INPUT_SWAP), before == 0 ? 1 : 0);
    wait(300);
    flow.acquisition().tick();
    EXPECT_GT(PADC_NOW, 0);
}

TEST_F(ChannelBench, AutomaticGainReportsAReadingItCannotScaleAndChangesNothing)
{
    struct Case {
        const char *name;
        sim::BridgeState bridge;
        double offsetMillivolts;
        const QString &text;
    };
    // A shorted bridge with a small offset reads as no signal, and a 2500 mV offset is too large
    // to scale.
    const Case cases[] = {{"no signal", sim::BridgeState::Short, 1.2, noSignalText},
                          {"too large", sim::BridgeState::Ok, 2500.0, signalTooLargeText}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim::BridgeShape shape;
        shape.o0 = c.offsetMillivolts;
        bench.sensor().setShape(shape);
        bench.sensor().setBridge(c.bridge);
        selectAndActivate();
        view.setValue(Combo_GAIN_P, 10);
        view.setValue(Combo_sp_pga, 10);
        const int swap = view.value(Combo_INPUT_SWAP);
        view.setTimerRunning(timer::Timer_adc, false);
        prompt.messages.clear();

        EXPECT_EQ(flow.channels().autoGain(), ChannelSettings::Result::Refused);

        EXPECT_EQ(prompt.messages.last(), c.text);
        // A refused run leaves the gain at 10 and the swap as it was, does not start the
        // conversion timer, and keeps the auto-gain button enabled.
        EXPECT_EQ(view.value(Combo_GAIN_P), 10);
        EXPECT_EQ(view.value(Combo_INPUT_SWAP), swap);
        EXPECT_FALSE(view.isTimerRunning(timer::Timer_adc));
        EXPECT_TRUE(view.isEnabled(Command_autoset_pga));
    }
}

TEST_F(ChannelBench, AutomaticGainOnATinySignalSetsTheMaximumWithoutApplying)
{
    sim::BridgeShape tiny;
    // A slope of 0.02 gives too little signal even at the largest gain, so the lists go to index
    // 14 and settings are not applied.
    tiny.s1 = 0.02;
    tiny.o0 = 0.0;
    bench.sensor().setShape(tiny);
    bench.control(QStringLiteral("pressure 1"));
    selectAndActivate();

    EXPECT_EQ(flow.channels().autoGain(), ChannelSettings::Result::MaximumGain);
    EXPECT_EQ(prompt.messages.last(), maximumGainText);
    EXPECT_EQ(view.value(Combo_GAIN_P), 14);
    EXPECT_EQ(view.value(Combo_sp_pga), 14);
    EXPECT_FALSE(view.isTimerRunning(timer::Timer_adc));
}

TEST_F(ChannelBench, PolaritySwapTogglesTheImageAndWaitsForTheNextApply)
{
    selectAndActivate();
    const std::uint8_t chipBefore = chipRegister(0xA5);
    ASSERT_EQ(view.value(Combo_INPUT_SWAP), 0);

    // The swap toggles bit 0x02 of 0xA5 and the button text in the image only; the chip's 0xA5 and
    // 0xD7 stay as they were until the next apply.
    EXPECT_EQ(flow.channels().swapPolarity(), ChannelSettings::Result::Done);
    EXPECT_EQ(view.value(Combo_INPUT_SWAP), 1);
    EXPECT_EQ(view.text(Command_ZF), QStringLiteral("负输入"));
    EXPECT_TRUE(image.at(0xA5) & 0x02);
    EXPECT_EQ(chipRegister(0xA5), chipBefore);
    EXPECT_EQ(chipRegister(0xD7), 0);

    // A second swap toggles the bit back and restores the first text.
    flow.channels().swapPolarity();
    EXPECT_EQ(view.text(Command_ZF), QStringLiteral("正输入"));
    EXPECT_FALSE(image.at(0xA5) & 0x02);
}

TEST_F(ChannelBench, RecommendedExcitationSelectsTheListsAndPacksWithoutConfiguring)
{
    view.setValue(Option_jl_a, 1);
    // Without a target the only effect is the no-target message.
    flow.channels().recommendExcitation();
    EXPECT_EQ(prompt.messages, QStringList{noTargetText});

    selectAndActivate();
    const std::uint8_t chipA3 = chipRegister(0xA3);
    bench.adapter().clearLog();
    flow.channels().recommendExcitation();

    // With a target the excitation lists go to 15, the DAC reference to 3, 0xA3 to 0xFF and the
    // top bits of 0xA5 to 0xC0, all in the image.
    EXPECT_EQ(view.value(Combo_IEXC1_set), 15);
    EXPECT_EQ(view.value(QStringLiteral("Combo_IEXC1")), 15);
    EXPECT_EQ(view.value(QStringLiteral("Combo_IEXC2")), 15);
    EXPECT_EQ(view.value(Combo_DAC_REF), 3);
    EXPECT_EQ(image.at(0xA3), 0xFF);
    EXPECT_EQ(image.at(0xA5) & 0xC0, 0xC0);
    EXPECT_EQ(chipRegister(0xA3), chipA3);
    // The chip's 0xA3 is unchanged, and the log holds only OWIWA=48N=0D=0.
    EXPECT_EQ(sent(), QStringList{"OWIWA=48N=0D=0"}); // only the pack's mode write

    // With both options cleared there is no excitation to recommend, and the message says so.
    view.setValue(Option_jl_a, 0);
    view.setValue(Option_jl_v, 0);
    prompt.messages.clear();
    flow.channels().recommendExcitation();
    EXPECT_EQ(prompt.messages, QStringList{noExcitationText});
}

TEST_F(ChannelBench, StepListsCopyToTheirTwinsAndUpdateTheirLabels)
{
    view.setValue(Combo_ref_set, 0);
    view.setValue(Combo_sp_pga, 12);
    flow.channels().stepListChanged(Combo_sp_pga);
    EXPECT_EQ(view.value(Combo_GAIN_P), 12);
    // The input span label follows gain and reference together: index 12 gives ±31.25mV under
    // reference 0 and ±19.53mV under reference 1.
    EXPECT_EQ(view.text(Label_input_mv), QStringLiteral("±31.25mV"));

    view.setValue(Combo_ref_set, 1);
    flow.channels().stepListChanged(Combo_ref_set);
    EXPECT_EQ(view.value(Combo_ref_select), 1);
    EXPECT_EQ(view.text(Label_input_mv), QStringLiteral("±19.53mV"));

    view.setValue(Combo_EXT_TEMP_set, 1);
    flow.channels().stepListChanged(Combo_EXT_TEMP_set);
    EXPECT_EQ(view.text(Label_Q5), QStringLiteral("桥压"));
    EXPECT_EQ(view.value(QStringLiteral("Combo_EXT_TEMP")), 1);
}

TEST_F(ChannelBench, ClampTextsGoIntoTheImageOrAreRefused)
{
    // Without a target a clamp change writes nothing to the image.
    flow.channels().clampChanged(ClampSide::High); // no target: nothing
    EXPECT_EQ(image.at(0xA7), 0);

    flow.targets().selectTarget(OutputTarget::CurrentLoop);
    view.setValue(Combo_CLAMPH, 32);
    flow.channels().clampChanged(ClampSide::High);
    view.setValue(Combo_CLAMPL, 75);
    flow.channels().clampChanged(ClampSide::Low);
    EXPECT_EQ(image.at(0xA7), 32);
    EXPECT_EQ(image.at(0xA8), 75);

    // "30" is not an entry of the current list, so the change is refused, 0xA7 keeps 32 and the
    // status shows the refusal text.
    view.setText(Combo_CLAMPH, QStringLiteral("30"));
    flow.channels().clampChanged(ClampSide::High);
    EXPECT_EQ(image.at(0xA7), 32);
    EXPECT_EQ(view.statusText(), ChannelSettings::clampRefusedText);
}

// =============================================================== step 7

using AcquisitionBench = WorkflowBench;

TEST_F(AcquisitionBench, CollectingAtFourPressuresFillsTheTableWithTheRawValues)
{
    bench.sensor().setNoiseCounts(0);
    selectAndActivate();
    view.setValue(Combo_sp_pga, 10); // gain 64
    flow.channels().stepListChanged(Combo_sp_pga);
    // Index 10 is gain 64, the factor in the expected count below.
    ASSERT_EQ(flow.channels().applySettings(), ChannelSettings::Result::Done);
    flow.acquisition().refreshPointTable();

    const double pressures[] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    // At each of the four pressures a tick must enable point k's collect button in row 0 before
    // collecting stores the current reading.
    for (int k = 0; k < 4; ++k) {
        bench.sensor().setPressure(pressures[k]);
        wait(250);
        ASSERT_TRUE(view.isTimerRunning(timer::Timer_adc));
        flow.acquisition().tick();
        ASSERT_TRUE(view.isEnabled(element(Command_padc_cj(0), k)));
        flow.acquisition().collectPressure(0, k);

        // As in the gain test: 64 times the bridge volts divided by 4 times 8388608, rounded to
        // the nearest count.
        const double expected = 64.0 * bench.sensor().bridgeMillivolts() / 1000.0 / 4.0 * 8388608.0;
        EXPECT_EQ(view.text(element(Text_temp(0), k)), QString::number(std::lround(expected))) << "point " << k;
    }
    // The live reading equals the last stored point, and the current meter is stopped with dashes
    // in its readout.
    EXPECT_EQ(view.text(Text_PADC), view.text(element(Text_temp(0), 3)));
    EXPECT_EQ(view.text(Text_AMP), QStringLiteral("------"));
    EXPECT_FALSE(view.isTimerRunning(timer::Timer_amp));
}

TEST_F(AcquisitionBench, TheConversionDisplayNeedsAGainToShowMillivolts)
{
    selectAndActivate();
    ASSERT_EQ(flow.channels().applySettings(), ChannelSettings::Result::Done);
    // With no gain selected the millivolt text stays empty, while the raw count is still shown and
    // is not zero.
    view.setValue(Combo_GAIN_P, -1);
    wait(250);
    flow.acquisition().tick();
    EXPECT_EQ(view.text(Text_PADC_MV), QString());
    EXPECT_EQ(view.text(Text_PADC), QString::number(PADC_NOW));
    EXPECT_NE(PADC_NOW, 0);
}

TEST_F(AcquisitionBench, FailedStatusReadsStopTheTimerAfterTheFifthInARow)
{
    selectAndActivate();
    ASSERT_EQ(flow.channels().applySettings(), ChannelSettings::Result::Done);
    bench.chip().setSilent(true);
    // Each failed status read shows the status text; the timer still runs before each of the five
    // ticks and is stopped after the fifth.
    for (int n = 1; n <= 5; ++n) {
        ASSERT_TRUE(view.isTimerRunning(timer::Timer_adc)) << "tick " << n;
        flow.acquisition().tick();
        EXPECT_EQ(view.statusText(), statusReadFailedText);
    }
    EXPECT_FALSE(view.isTimerRunning(timer::Timer_adc));
    EXPECT_EQ(flow.acquisition().statusErrorCount(), 5);
}

TEST_F(AcquisitionBench, FaultBoxesDoNotPileUpWhileOneIsOpen)
{
    selectAndActivate();
    ASSERT_EQ(flow.channels().applySettings(), ChannelSettings::Result::Done);
    bench.sensor().setBridge(sim::BridgeState::Open);
    // While a box is open the timer ticks again (a modal box runs events).
    int nested = 0;
    // The first three messages each run a nested tick, as a modal box would while open; each fault
    // text must still appear only once.
    prompt.onMessage = [&](const QString &) {
        if (nested++ < 3)
            flow.acquisition().tick();
    };
    flow.acquisition().tick();
    const QStringList open = {QStringLiteral("VIP开路或者与VREF短路"), QStringLiteral("VIN开路或者与VREF短路")};
    EXPECT_EQ(prompt.messages.count(open[0]), 1);
    EXPECT_EQ(prompt.messages.count(open[1]), 1);
    // The fault is also ticked in its error check box.
    EXPECT_EQ(view.value(QStringLiteral("Check_ERROR_CODE6")), 1);

    // Once closed, the next tick shows the faults again.
    prompt.onMessage = nullptr;
    prompt.messages.clear();
    // With no box open, the next tick shows both fault texts again, in the same order.
    flow.acquisition().tick();
    EXPECT_EQ(prompt.messages, open);
}

TEST_F(AcquisitionBench, TemperatureCollectionReadsTheChipTemperature)
{
    selectAndActivate();
    ASSERT_EQ(flow.channels().applySettings(), ChannelSettings::Result::Done);
    bench.control(QStringLiteral("temp 25"));
    wait(250);
    view.setValue(Combo_EXT_TEMP_set, 0);
    flow.acquisition().collectTemperature(0);
    // At 25 degrees the stored point, the live count and the degree text agree: 1638400 and 25.0℃.
    EXPECT_EQ(view.text(element(Text_tem_cj, 0)), QStringLiteral("1638400"));
    EXPECT_EQ(view.text(Text_tADC_MV), QStringLiteral("25.0℃"));
    EXPECT_EQ(view.text(Text_TADC), QStringLiteral("1638400"));

    // Unreachable: nothing changes.
    bench.chip().setSilent(true);
    // The point is overwritten with "7", so an unchanged text after a silent read shows nothing
    // was stored.
    view.setText(element(Text_tem_cj, 0), QStringLiteral("7"));
    flow.acquisition().collectTemperature(0);
    EXPECT_EQ(view.text(element(Text_tem_cj, 0)), QStringLiteral("7"));
}

TEST_F(AcquisitionBench, OnlyTheFirstRowProbesTheChipBeforeStoring)
{
    // PADC_NOW is set directly and the chip is silent, so any stored text comes from the shared
    // number, not from the chip.
    PADC_NOW = 1234;
    bench.chip().setSilent(true);
    flow.acquisition().collectPressure(0, 1);
    flow.acquisition().collectPressure(1, 1);
    // Row 0 probes the silent chip and stores nothing, while row 1 stores 1234 without probing.
    EXPECT_EQ(view.text(element(Text_temp(0), 1)), QString());
    EXPECT_EQ(view.text(element(Text_temp(1), 1)), QStringLiteral("1234"));
}

TEST_F(AcquisitionBench, OnlyOneTemperatureRowCanBeChosen)
{
    // Three points, and a temperature count of two rows, which is refused and reset to "1".
    view.setValue(Combo_jz_ylnum, 1); // three points
    view.setValue(Combo_jz_temnum, 2);
    flow.acquisition().temperatureCountChanged();
    EXPECT_EQ(prompt.messages, QStringList{temperatureCountRefusedText});
    EXPECT_EQ(view.text(Combo_jz_temnum), QStringLiteral("1"));
    // Only row 0 is enabled, and only for its first three points; row 1 and the collect buttons of
    // row 2 stay disabled.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(view.isEnabled(element(Text_temp(0), k)), k < 3) << k;
        EXPECT_FALSE(view.isEnabled(element(Text_temp(1), k))) << k;
        EXPECT_FALSE(view.isEnabled(element(Command_padc_cj(2), k))) << k;
    }
    EXPECT_TRUE(view.isEnabled(element(Command_temp_cj, 0)));
    EXPECT_FALSE(view.isEnabled(element(Command_temp_cj, 1)));
}

// =============================================================== release

using ReleaseBench = WorkflowBench;

TEST_F(ReleaseBench, ReleasesTheChipSwitchesOffAndReselectsTheTarget)
{
    selectAndActivate();
    ASSERT_EQ(flow.channels().applySettings(), ChannelSettings::Result::Done);
    view.setButtonFace(Command_dac_jz, Face::Green);
    bench.adapter().clearLog();

    EXPECT_TRUE(flow.release().release());

    // Release probes, writes two registers, switches power off and then sends the current target's
    // AVS_MA1 again.
    EXPECT_EQ(sent(), (QStringList{"OWIRA=207N=0", "OWIWA=98N=0D=0", "OWIWA=97N=0D=93", "POWER_OFF!", "AVS_MA1"}));
    EXPECT_FALSE(view.isTimerRunning(timer::Timer_adc));
    EXPECT_TRUE(view.isTimerRunning(timer::Timer_amp));
    // Every step button returns to its plain face, while the target keeps its green one.
    for (const QString &step : {Command_OWI_READ, Command_WR_ACT, Command_set_ok, Command_dac_jz})
        EXPECT_EQ(view.buttonFace(step), Face::Face) << step.toStdString();
    EXPECT_EQ(view.buttonFace(Command_dianliu), Face::Green);
    // The image's 0x61 reads 0 after release.
    EXPECT_EQ(image.at(0x61), 0);
    // Powered again from its EEPROM, out of command mode, driving the loop.
    EXPECT_TRUE(bench.chip().powered());
    EXPECT_FALSE(bench.chip().answering(now()));
}

TEST_F(ReleaseBench, TheTenVoltTargetIsSelectedAgainToo)
{
    selectAndActivate(OutputTarget::Voltage10V);
    bench.adapter().clearLog();
    EXPECT_TRUE(flow.release().release());
    // The first three commands are the same probe and writes, then POWER_OFF! and the 10 V
    // target's AVS_VO3, whose meter timer starts.
    EXPECT_EQ(sent().mid(3), (QStringList{"POWER_OFF!", "AVS_VO3"}));
    EXPECT_TRUE(view.isTimerRunning(timer::Timer_VOT));
}

TEST_F(ReleaseBench, WithoutATargetNothingIsSelected)
{
    selectAndActivate();
    view.setButtonFace(Command_dianliu, Face::Face);
    bench.adapter().clearLog();
    EXPECT_TRUE(flow.release().release());
    // With no green target, POWER_OFF! is the last command and no AVS command follows.
    EXPECT_EQ(sent().last(), QStringLiteral("POWER_OFF!"));
}

TEST_F(ReleaseBench, AnUnreachableChipIsLeftAsItWas)
{
    selectAndActivate();
    view.setButtonFace(Command_set_ok, Face::Green);
    bench.chip().setSilent(true);
    bench.adapter().clearLog();

    // A silent chip makes release return false after the probe alone, and every step button keeps
    // the face it had.
    EXPECT_FALSE(flow.release().release());
    EXPECT_EQ(sent(), QStringList{"OWIRA=207N=0"});
    EXPECT_EQ(view.buttonFace(Command_WR_ACT), Face::Green);
    EXPECT_EQ(view.buttonFace(Command_set_ok), Face::Green);
}

} // namespace
