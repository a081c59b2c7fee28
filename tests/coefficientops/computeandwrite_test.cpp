/*
 * Drives the compute-and-write operation on the simulated bench provided by OpsBench. The
 * operation collects ADC readings, hands a point table to the coefficient calculator, writes the
 * coefficients and output-offset byte to the chip, burns EEPROM and stores a calibration record. A
 * full calibration with the real library runs in each output mode and is checked for accuracy
 * after a power cycle. The failure suites swap in ScriptedCalculator to choose the library's
 * answers and take a snapshot of the chip in SetUp. They then check what each refusal, library
 * failure, dead link, stuck burn, failed record store or refused write leaves on the chip, in the
 * view's timers and in the prompts.
 */
#include "opsbench.h"

#include "chip/eepromburn.h"
#include "coefficients/operations/coefficientsteps.h"
#include "coefficients/operations/computeandwrite.h"
#include "coefficients/operations/pointtablefile.h"
#include "coefficients/vexa001/vexa001.h"
#include "coefficients/vexa001library.h"
#include "records/recordrepository.h"

#include <algorithm>

namespace rx::coefficients::testing {
namespace {

using records::OutputType;
using Result = ComputeAndWrite::Result;

// The step controls as the window would hand them over for this table.
ComputeAndWriteInput inputFor(OutputType target, double low, double high, const std::vector<double> &readings,
                              double dacHigh)
{
    // Builds the setup record first and derives the point table from it through
    // pointTableFromSetup, so the table and readingsPresent come from the same conversion as the
    // record.
    ComputeAndWriteInput in;
    in.target = target;
    in.DAC_HI_OUT = dacHigh;
    in.setup = records::defaultSetupRecord();
    // The point count less two: 2 for the four-point tables, 1 for the three-point ones.
    in.setup.pressurePointsPosition = static_cast<int>(readings.size()) - 2;
    in.setup.pressureStandards = evenlySpacedStandards(low, high, static_cast<int>(readings.size()));
    for (std::size_t k = 0; k < readings.size(); ++k)
        in.setup.pressureReadings[0][k] = QString::number(readings[k], 'f', 0);
    in.setup.temperatureStandards[0] = QStringLiteral("25");
    const PointTableFromSetup table = pointTableFromSetup(in.setup);
    in.table = table.table;
    in.readingsPresent = table.readingsPresent;
    return in;
}

// A calculation library whose answers the test chooses.
class ScriptedCalculator final : public CoefficientCalculator {
public:
    // Must be set before run, because calibrate calls it and an empty std::function throws.
    std::function<CalibratePOutcome(const CalibratePInput &)> answer;
    std::vector<CalibratePInput> calls;

    CalibratePOutcome calibrate(const CalibratePInput &input) override
    {
        // Every input is kept, so tests can count the library calls and read the OS and Y that
        // each call received.
        calls.push_back(input);
        return answer(input);
    }
};

CalibratePOutcome fitted(CompensationCoefficients c)
{
    CalibratePOutcome out;
    out.status = CalculatorStatus::Ok;
    out.coefficients = c;
    return out;
}

// These values pass every range check the operation applies, as the runs below that reach Done
// show. The failure cases change one field from here.
CompensationCoefficients plausible()
{
    CompensationCoefficients c;
    c.offset = 0.1;
    c.gain = 0.6;
    c.KS = 0.05;
    return c;
}

// ---------------------------------------------------------------------------
// A whole calibration on the bench, in every output mode.

const TargetCase kTargets[] = {
    {"Current", OutputType::Current, "AVS_MA1", 24.0, 4.0, 20.0},
    {"FiveVoltAbsolute", OutputType::Absolute5V, "AVS_VO2", 5.03, 1.0, 4.0},
    {"FiveVoltRatiometric", OutputType::Ratiometric5V, "AVS_VO1", 5.03, 1.0, 4.0},
    {"TenVolt", OutputType::Voltage10V, "AVS_VO3", 11.0, 2.0, 10.0},
};

class FullCalibration : public OpsBench, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(FullCalibration, BurnedBoardMeetsTheBenchAccuracyAfterAPowerCycle)
{
    const TargetCase c = GetParam();
    connectBoard(c.powerCommand);
    // The DAC's measured high output becomes DAC_HI_OUT for the input.
    const double dacHigh = calibrateDac(c.fullScale);
    setChannelsForCollection();
    const std::vector<double> pressures{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    // collect returns one reading per pressure, here at 0, 1/3, 2/3 and full scale.
    const ComputeAndWriteInput input = inputFor(c.target, c.low, c.high, collect(pressures), dacHigh);

    records::MemoryRecordRepository records;
    Vexa001Library library;
    ComputeAndWrite op(owi, library, view, prompt, &records);
    ASSERT_EQ(op.run(input), Result::Done) << prompt.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(view.statuses.last(), text::calibrationDone);
    // The meter timer for this target runs again after the calibration.
    EXPECT_EQ(view.timer(meterTimer(c.target)), true);
    EXPECT_TRUE(view.isEnabled(control::Command_XUJS));
    // The reset shows the neutral factor; the option page's refresh after it
    // shows the register's value as a number.
    EXPECT_TRUE(view.textHistory[control::Text_scale_s].contains(QStringLiteral("1.00000")));
    EXPECT_EQ(view.texts[control::Text_scale_s], QStringLiteral("1"));

    // The EEPROM holds every coefficient the image holds, and they survive power.
    powerCycle(c.powerCommand);
    // After power is cycled, the EEPROM must match the image bytes from 0xA7 to 0xCE and at 0xD7.
    EXPECT_EQ(chipEeprom(0xA7, 0xCE), imageBytes(0xA7, 0xCE));
    EXPECT_EQ(chipEeprom(0xD7, 0xD7), imageBytes(0xD7, 0xD7));
    // 0xA1–0xA6 as the option page composed them, with "校准后PADC存入":
    // the collection's raw flag is not burned.
    EXPECT_EQ(chipEeprom(0xA1, 0xA6), imageBytes(0xA1, 0xA6));
    EXPECT_EQ(chipEeprom(0xA5, 0xA5).front() & 0x01, 0);

    const double span = c.high - c.low;
    for (std::size_t k = 0; k < pressures.size(); ++k) {
        // Each calibration point must land within 1e-4 of the span, which is 1.6 µA of the 16 mA
        // current span.
        EXPECT_LT(std::fabs(outputAt(pressures[k]) - input.table.target[k]) / span, 1e-4)
            << "at calibration point " << k;
    }
    double worst = 0.0;
    // 31 evenly spaced pressures check the line between the points. The worst error may reach 5e-4
    // of the span, which is 8 µA for current.
    for (int k = 0; k <= 30; ++k) {
        const double p = k / 30.0;
        worst = std::max(worst, std::fabs(outputAt(p) - (c.low + p * span)) / span);
    }
    EXPECT_LT(worst, 5e-4);

    // The record of the calibration, under the chip's identity.
    EXPECT_EQ(op.ChipID(), records::chipIdFromImage(chipRegisters(0x00, 0xFF)));
    const records::LoadResult stored = records.load(op.ChipID());
    ASSERT_TRUE(stored.found());
    // The stored record is the setup as given, with only the chip identity and output type filled
    // in.
    records::CalibrationRecord expected = input.setup;
    expected.id = op.ChipID();
    expected.outputType = c.target;
    EXPECT_EQ(stored.record, expected);
}

// Each test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(EveryOutputMode, FullCalibration, ::testing::ValuesIn(kTargets),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Failed computations write no coefficient and burn nothing.

class ComputeAndWriteFailures : public OpsBench {
protected:
    void SetUp() override
    {
        // No DAC calibration is done here. DAC_HI_OUT is 0, which the current target accepts and
        // the ten-volt refusal below does not. Readings of -2000000, 0 and 2000000 give a
        // three-point table from 4 to 20.
        connectBoard();
        setChannelsForCollection();
        input = inputFor(OutputType::Current, 4, 20, {-2000000, 0, 2000000}, 0);
        // These snapshots are taken after the board is connected, and expectNothingWritten
        // compares against them: coefficient registers 0xA9–0xB8, register 0xCE and EEPROM
        // 0x80–0xD9.
        coefficientsBefore = chipRegisters(0xA9, 0xB8);
        outputOffsetBefore = chip().registerValue(0xCE, now());
        eepromBefore = chipEeprom(0x80, 0xD9);
    }

    void expectNothingWritten()
    {
        EXPECT_EQ(chipRegisters(0xA9, 0xB8), coefficientsBefore);
        EXPECT_EQ(chip().registerValue(0xCE, now()), outputOffsetBefore);
        EXPECT_EQ(chipEeprom(0x80, 0xD9), eepromBefore);
    }
    // Checks the state the failure tests expect after a run fails: 0x30 back at 3, chip polling
    // on, the step button enabled and the progress bar reset to 0.
    void expectCleanedUp()
    {
        EXPECT_EQ(chip().registerValue(0x30, now()), 3);
        EXPECT_EQ(view.timer(control::Timer_adc), true);
        EXPECT_TRUE(view.isEnabled(control::Command_XUJS));
        EXPECT_EQ(view.progress.back(), 0);
    }

    ComputeAndWriteInput input;
    std::vector<std::uint8_t> coefficientsBefore, eepromBefore;
    std::uint8_t outputOffsetBefore = 0;
};

struct LibraryFailureCase {
    const char *name;
    std::function<CalibratePOutcome(const CalibratePInput &)> answer;
    CoefficientFault fault;
    const char *message;
};

class LibraryFailures : public ComputeAndWriteFailures, public ::testing::WithParamInterface<LibraryFailureCase> {};

TEST_P(LibraryFailures, ShowTheirMessageCleanUpAndWriteNothing)
{
    ScriptedCalculator calculator;
    calculator.answer = GetParam().answer;
    ComputeAndWrite op(owi, calculator, view, prompt, nullptr);
    EXPECT_EQ(op.run(input), Result::ComputationFailed);
    EXPECT_EQ(op.fault(), GetParam().fault);
    EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(GetParam().message)});
    expectNothingWritten();
    expectCleanedUp();
}

const LibraryFailureCase kLibraryFailures[] = {
    {"FitFailed",
     [](const CalibratePInput &) {
         CalibratePOutcome out;
         out.status = CalculatorStatus::Failed;
         out.returnCode = VEXA001_SINGULAR;
         return out;
     },
     CoefficientFault::LibraryFailed, "系数计算失败，无法继续校准。"},
    {"GainNegative",
     [](const CalibratePInput &) {
         auto c = plausible();
         c.gain = -0.1;
         return fitted(c);
     },
     CoefficientFault::GainResult, "P_PGA放大倍数设置太小或者输入信号为反方向,请重新设置！"},
    {"CT1OutOfRange",
     [](const CalibratePInput &) {
         auto c = plausible();
         c.CT1 = 0.0079;
         return fitted(c);
     },
     CoefficientFault::CT1Overflow, "CT1计算溢出,错误，无法继续校准。"},
    {"Coefficient9ShowsTheKSText",
     [](const CalibratePInput &) {
         auto c = plausible();
         c.K3 = 0.6;
         return fitted(c);
     },
     CoefficientFault::Coefficient9Overflow, "KS计算溢出,错误，无法继续校准。"},
    {"OffsetNeverFits",
     [](const CalibratePInput &) {
         auto c = plausible();
         c.offset = 1.5;
         return fitted(c);
     },
     CoefficientFault::OffsetOverflow, "偏移值计算溢出，请重新设置放大倍数。"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LibraryFailures, ::testing::ValuesIn(kLibraryFailures),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ComputeAndWriteFailures, MissingLibraryIsAFailedComputation)
{
    // A path from which no library can load counts as a failed computation, with its own message.
    Vexa001Library missing(QStringLiteral("/nonexistent/libvexa001.so"));
    ComputeAndWrite op(owi, missing, view, prompt, nullptr);
    EXPECT_EQ(op.run(input), Result::ComputationFailed);
    EXPECT_EQ(prompt.messages, QStringList{faultMessage(CoefficientFault::LibraryMissing)});
    expectNothingWritten();
    expectCleanedUp();
}

TEST_F(ComputeAndWriteFailures, OffsetRetriesTryEveryOutputOffsetOnce)
{
    ScriptedCalculator calculator;
    calculator.answer = [](const CalibratePInput &) {
        auto c = plausible();
        c.offset = 1.5;
        return fitted(c);
    };
    ComputeAndWrite op(owi, calculator, view, prompt, nullptr);
    op.run(input);
    // When the offset never fits, the operation tries each output-offset byte from 0 to 127 once,
    // passing OS = byte/128. The first call gets 0 and the last gets 127/128 before it gives up.
    ASSERT_EQ(calculator.calls.size(), 128u);
    EXPECT_EQ(calculator.calls.front().OS, 0.0);
    EXPECT_EQ(calculator.calls.back().OS, 127.0 / 128.0);
}

TEST_F(ComputeAndWriteFailures, TheOutputOffsetThatFitsIsWritten)
{
    ScriptedCalculator calculator;
    calculator.answer = [](const CalibratePInput &in) {
        auto c = plausible();
        // Bytes 0–4 (OS below 5/128) get a refused offset. The calls for bytes 0 to 5 make six,
        // and byte 5 is the first that fits, so it is burned to 0xCE.
        c.offset = in.OS < 5.0 / 128.0 ? -1.2 : 0.1;
        return fitted(c);
    };
    ComputeAndWrite op(owi, calculator, view, prompt, nullptr);
    EXPECT_EQ(op.run(input), Result::Done);
    EXPECT_EQ(calculator.calls.size(), 6u);
    EXPECT_EQ(chip().eepromValue(0xCE, now()), 5);
    // Offset 0.1 and gain 0.6 at 2^15.
    EXPECT_EQ(chipEeprom(0xA9, 0xAA), (std::vector<std::uint8_t>{0x0C, 0xCD}));
    EXPECT_EQ(chipEeprom(0xAF, 0xB0), (std::vector<std::uint8_t>{0x4C, 0xCD}));
}

// Refusals before the library is asked, and what each leaves.
struct RefusalCase {
    const char *name;
    // Changes the SetUp input into the case's bad state before run.
    std::function<void(ComputeAndWriteInput &)> spoil;
    Result result;
    CoefficientFault fault;
    bool cleanedUp;        // 0x30 = 3 and Timer_adc running again
    bool gainShiftWritten; // 0xD7, 0xC9–0xCD already in the working registers
};

class Refusals : public ComputeAndWriteFailures, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, StopBeforeTheLibraryWithTheirMessage)
{
    const RefusalCase &c = GetParam();
    c.spoil(input);
    // Taken after spoil and before run, to tell whether the gain shift reached 0xC9–0xCD.
    const auto shiftBefore = chipRegisters(0xC9, 0xCD);
    ScriptedCalculator calculator;
    calculator.answer = [](const CalibratePInput &) { return fitted(plausible()); };
    ComputeAndWrite op(owi, calculator, view, prompt, nullptr);

    EXPECT_EQ(op.run(input), c.result);
    EXPECT_EQ(prompt.messages, QStringList{faultMessage(c.fault)});
    EXPECT_TRUE(calculator.calls.empty());
    expectNothingWritten();
    // A refusal that did not clean up leaves 0x30 at 0 and chip polling off.
    EXPECT_EQ(chip().registerValue(0x30, now()), c.cleanedUp ? 3 : 0);
    EXPECT_EQ(view.timer(control::Timer_adc), c.cleanedUp);
    // The registers must differ exactly when the case says the gain shift was written.
    EXPECT_NE(chipRegisters(0xC9, 0xCD) == shiftBefore, c.gainShiftWritten);
    EXPECT_TRUE(view.isEnabled(control::Command_XUJS));
}

// A missing mode, missing readings, or a voltage target without DAC calibration stop with no
// cleanup; only the DAC refusal comes after the gain shift is already written. A reversed or
// too-narrow span is refused as a gain setting, with cleanup. Swapping readings 0 and 2 makes the
// span negative, and a third reading only 1000 above the first makes it too small.
const RefusalCase kRefusals[] = {
    {"NoOutputMode", [](ComputeAndWriteInput &in) { in.target.reset(); }, Result::NoOutputMode,
     CoefficientFault::NoModeSelected, false, false},
    {"NoReadings", [](ComputeAndWriteInput &in) { in.readingsPresent = false; }, Result::NoReadings,
     CoefficientFault::NoReadings, false, false},
    {"ReversedSensor", [](ComputeAndWriteInput &in) { std::swap(in.table.adc[0][0], in.table.adc[0][2]); },
     Result::ComputationFailed, CoefficientFault::GainSetting, true, false},
    {"SpanTooSmall", [](ComputeAndWriteInput &in) { in.table.adc[0][2] = in.table.adc[0][0] + 1000; },
     Result::ComputationFailed, CoefficientFault::GainSetting, true, false},
    {"VoltageWithoutDacCalibration",
     [](ComputeAndWriteInput &in) {
         in.target = OutputType::Voltage10V;
         in.DAC_HI_OUT = 0;
     },
     Result::NoDacCalibration, CoefficientFault::NoDacCalibration, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ComputeAndWriteFailures, AChipThatDoesNotAnswerTurnsTheButtonRed)
{
    // With the board powered off the chip is silent, so the first exchange fails.
    link.Comm_Send(QStringLiteral("POWER_OFF!"), 500);
    ScriptedCalculator calculator;
    calculator.answer = [](const CalibratePInput &) { return fitted(plausible()); };
    ComputeAndWrite op(owi, calculator, view, prompt, nullptr);
    EXPECT_EQ(op.run(input), Result::LinkFailed);
    // A dead link is reported in the status line and on the button face rather than in a prompt,
    // and the library is never asked.
    EXPECT_EQ(view.statuses.last(), QStringLiteral("读取失败，不能连接变送器！"));
    EXPECT_EQ(view.face(control::Command_XUJS), ButtonFace::Red);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_TRUE(calculator.calls.empty());
}

TEST_F(ComputeAndWriteFailures, FactoryInitialisationStandsInForTheDacCalibration)
{
    input.target = OutputType::Absolute5V;
    input.DAC_HI_OUT = 0;
    // With FactoryInitDone set, a voltage target goes ahead without DAC_HI_OUT, and the targets
    // are divided by 5.03, the 5 V full scale that kTargets also uses.
    input.FactoryInitDone = true;
    ScriptedCalculator calculator;
    calculator.answer = [](const CalibratePInput &) { return fitted(plausible()); };
    ComputeAndWrite op(owi, calculator, view, prompt, nullptr);
    EXPECT_EQ(op.run(input), Result::Done);
    ASSERT_FALSE(calculator.calls.empty());
    EXPECT_DOUBLE_EQ(calculator.calls.front().Y[0], input.table.target[0] / 5.03);
}

TEST_F(ComputeAndWriteFailures, AFailedRecordStoreIsToldAndTheBurnStillRuns)
{
    records::MemoryRecordRepository records;
    // Every store into this repository fails.
    records.setStoresFail(true);
    ScriptedCalculator calculator;
    calculator.answer = [](const CalibratePInput &) { return fitted(plausible()); };
    ComputeAndWrite op(owi, calculator, view, prompt, &records);
    EXPECT_EQ(op.run(input), Result::Done);
    EXPECT_FALSE(op.recordStored());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].startsWith(QStringLiteral("校准记录保存失败")));
    EXPECT_EQ(records.recordCount(), 0);
    // 0x4C is the high byte of the 0x4CCD gain, so the EEPROM was burned even though the store
    // failed.
    EXPECT_EQ(chip().eepromValue(0xAF, now()), 0x4C);
    // Burned, but not reported as a finished calibration: the store's failure is the last word.
    EXPECT_FALSE(view.statuses.contains(text::calibrationDone));
    EXPECT_EQ(view.statuses.last(), text::recordNotStored);
}

TEST_F(ComputeAndWriteFailures, ABurnThatDoesNotFinishIsNotReportedAsSuccess)
{
    // The simulated burn never finishes.
    chip().setBurnStuck(true);
    ScriptedCalculator calculator;
    calculator.answer = [](const CalibratePInput &) { return fitted(plausible()); };
    ComputeAndWrite op(owi, calculator, view, prompt, nullptr);
    EXPECT_EQ(op.run(input), Result::NotBurned);
    EXPECT_FALSE(view.statuses.contains(text::calibrationDone));
    EXPECT_EQ(view.face(control::Command_EEPROM_WR), ButtonFace::Red);
    // The EEPROM is left exactly as SetUp found it.
    EXPECT_EQ(chipEeprom(0x80, 0xD9), eepromBefore);
}

// The report names the stage that failed: a refused coefficient write means
// nothing was burned; a refused programming command means the coefficients
// are in the working registers only.
struct RefusedWriteCase {
    const char *name;
    const char *refuse;
    ComputeAndWrite::Result result;
    // Points at the operation's own named text, so the status is compared against its exact
    // wording.
    const QString *status;
    bool gainWritten; // the gain coefficient 0xAF-0xB0 reached the chip
};

class RefusedWrites : public ComputeAndWriteFailures, public ::testing::WithParamInterface<RefusedWriteCase> {};

TEST_P(RefusedWrites, NameTheStageThatFailed)
{
    const RefusedWriteCase &c = GetParam();
    ScriptedCalculator calculator;
    calculator.answer = [](const CalibratePInput &) { return fitted(plausible()); };
    ComputeAndWrite op(owi, calculator, view, prompt, nullptr);
    // Makes the bench refuse writes to the address named in the case, AF for the gain or 6A for
    // the programming command.
    bench.control(QStringLiteral("fault refuse %1 1").arg(QLatin1String(c.refuse)));

    EXPECT_EQ(op.run(input), c.result);

    EXPECT_EQ(view.statuses.last(), *c.status);
    EXPECT_FALSE(view.statuses.contains(text::calibrationDone));
    EXPECT_EQ(chipEeprom(0x80, 0xD9), eepromBefore) << "nothing burned";
    // coefficientsBefore starts at 0xA9, so elements 6 and 7 are 0xAF and 0xB0.
    const std::vector<std::uint8_t> gainBefore(coefficientsBefore.begin() + 6, coefficientsBefore.begin() + 8);
    EXPECT_EQ(chipRegisters(0xAF, 0xB0) != gainBefore, c.gainWritten);
    EXPECT_TRUE(view.isEnabled(control::Command_XUJS));
    if (!c.gainWritten) {
        // The command log must not show the programming command when the gain write was refused,
        // which shows the operation stopped before any burn.
        EXPECT_FALSE(bench.adapter().commandLog().contains(QStringLiteral("OWIWA=106N=0D=46")))
            << "no programming command after a refused write";
    }
}

// Refusing AF stops at the coefficient write, with nothing in the registers. Refusing 6A lets the
// coefficients reach the registers and fails where the burn would start.
INSTANTIATE_TEST_SUITE_P(
    Stages, RefusedWrites,
    ::testing::Values(RefusedWriteCase{"GainCoefficient", "AF", ComputeAndWrite::Result::NotWritten,
                                       &text::coefficientsNotWritten, false},
                      RefusedWriteCase{"ProgrammingCommand", "6A", ComputeAndWrite::Result::NotBurned,
                                       &chip::EepromBurn::notStartedText, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace rx::coefficients::testing
