/*
 * Tests the factory-initialisation operation on the simulated bench. It gives a board a fresh
 * identity, sets the output configuration registers for a target, and then hands over to
 * compute-and-write through the view's onComputeAndWrite hook. The full run checks identity,
 * configuration and record end to end, plus accuracy after a power cycle. The parameterised suites
 * check each target's register bits, and check that targets are scaled by the target's own full
 * scale when there is no DAC calibration. The last tests cover a silent board and check that each
 * run draws a new identity.
 */
#include "opsbench.h"

#include "coefficients/operations/computeandwrite.h"
#include "coefficients/operations/factoryinitialisation.h"
#include "coefficients/operations/pointtablefile.h"
#include "coefficients/vexa001library.h"
#include "records/recordrepository.h"

#include <QRegularExpression>
#include <QSet>

namespace rx::coefficients::testing {
namespace {

using records::OutputType;
using Result = FactoryInitialisation::Result;

const QString kActivation = QStringLiteral("SEND_ACT!OWI");

class FactoryBench : public OpsBench {
protected:
    FactoryInitialisation factory{owi, view, view.windowSteps(), kActivation};
    // Counts the chip as released when a register read through the PC link answers Err within 350
    // ms. Each successful run is expected to end this way.
    bool chipReleased() { return link.PC_COMMAND(QStringLiteral("OWIR-00-00"), 350) == QStringLiteral("Err"); }
};

// A fresh board with readings already in the table: a new identity, the
// current-loop configuration and a full compute-and-write under that identity.
TEST_F(FactoryBench, GivesANewIdentityAndCalibratesUnderIt)
{
    connectBoard();
    calibrateDac(24.0);
    setChannelsForCollection();
    const std::vector<double> pressures{0.0, 0.5, 1.0};
    const std::vector<double> readings = collect(pressures);

    records::MemoryRecordRepository records;
    Vexa001Library library;
    ComputeAndWrite computeAndWrite(owi, library, view, prompt, &records);
    ComputeAndWriteInput input;
    input.target = OutputType::Current;
    input.FactoryInitDone = true;
    input.setup = records::defaultSetupRecord();
    input.table.N = 3;
    for (int k = 0; k < 3; ++k) {
        input.table.adc[0][k] = readings[k];
        // Targets of 4, 12 and 20 mA for the three pressures.
        input.table.target[k] = 4.0 + 8.0 * k;
    }
    std::optional<ComputeAndWrite::Result> inner;
    // The factory run starts compute-and-write through this hook. inner records whether the hook
    // was reached and what the run returned.
    view.onComputeAndWrite = [&] { inner = computeAndWrite.run(input); };
    // 171 is 0xAB, so the identity is 000000AB, and EEPROM 0xD1–0xD4 holds it most significant
    // byte first.
    factory.setIdentitySource([] { return 171u; });

    EXPECT_EQ(factory.run(OutputType::Current), Result::Done);
    EXPECT_EQ(inner, ComputeAndWrite::Result::Done);
    EXPECT_EQ(factory.ChipID(), QStringLiteral("000000AB"));
    EXPECT_EQ(computeAndWrite.ChipID(), QStringLiteral("000000AB"));
    EXPECT_EQ(chipEeprom(0xD1, 0xD4), (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0xAB}));
    // The current-loop configuration: 0x19 in 0xA1 and 0x02 in 0xA2.
    EXPECT_EQ(chipEeprom(0xA1, 0xA2), (std::vector<std::uint8_t>{0x19, 0x02}));
    EXPECT_TRUE(records.load(QStringLiteral("000000AB")).found());
    // The factory settings must come before compute and write, and each must happen exactly once.
    EXPECT_EQ(view.events.filter(QRegularExpression(QStringLiteral("^(factory settings|compute and write)$"))),
              (QStringList{QStringLiteral("factory settings"), QStringLiteral("compute and write")}));
    EXPECT_TRUE(chipReleased());
    EXPECT_EQ(view.face(control::Command_fc_init), ButtonFace::Green);
    EXPECT_TRUE(view.isEnabled(control::Command_fc_init));
    EXPECT_EQ(view.timer(control::Timer_amp), true);

    powerCycle("AVS_MA1");
    for (std::size_t k = 0; k < pressures.size(); ++k)
        EXPECT_LT(std::fabs(outputAt(pressures[k]) - input.table.target[k]) / 16.0, 1e-4);
}

// The output configuration each target gets (compute-and-write left out).
struct OutputConfigCase {
    const char *name;
    std::optional<OutputType> target;
    const char *powerCommand;
    std::uint8_t A2;
    bool voltageBit84;
    std::optional<std::uint8_t> dacReferenceBits; // 0xA5 bits 7–6; nothing: not written
};

class FactoryOutputConfig : public FactoryBench, public ::testing::WithParamInterface<OutputConfigCase> {};

TEST_P(FactoryOutputConfig, SetsTheRegistersOfItsTarget)
{
    const OutputConfigCase &c = GetParam();
    connectBoard(c.powerCommand);
    // 0xA5 starts as 0x41: reference bits 7–6 at 01 (0x40) plus low bits 0x01. This way both what
    // a target writes and what it leaves alone can be seen.
    writeImage(0xA5, {0x41});
    writeImage(0x84, {0x00});

    EXPECT_EQ(factory.run(c.target), Result::Done);
    EXPECT_EQ(chip().registerValue(0xA2, now()), c.A2);
    EXPECT_EQ((chip().registerValue(0x84, now()) & 0x04) != 0, c.voltageBit84);
    const std::uint8_t a5 = chip().registerValue(0xA5, now());
    EXPECT_EQ(a5 & 0x3F, 0x01); // the other bits as the image had them
    // Where no reference bits are written, the image's 0x40 must remain.
    EXPECT_EQ(a5 & 0xC0, c.dacReferenceBits.value_or(0x40));
    EXPECT_TRUE(chipReleased());
}

// Only the current loop sets 0xA2 to 0x02 and leaves bit 2 of 0x84 clear. Only the ratiometric
// target sets both reference bits, and with no target 0xA5 is left alone.
const OutputConfigCase kOutputConfigs[] = {
    {"Current", OutputType::Current, "AVS_MA1", 0x02, false, 0x00},
    {"FiveVoltAbsolute", OutputType::Absolute5V, "AVS_VO2", 0x00, true, 0x00},
    {"FiveVoltRatiometric", OutputType::Ratiometric5V, "AVS_VO1", 0x00, true, 0xC0},
    {"TenVolt", OutputType::Voltage10V, "AVS_VO3", 0x00, true, 0x00},
    {"NoTarget", std::nullopt, "AVS_MA1", 0x00, true, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Targets, FactoryOutputConfig, ::testing::ValuesIn(kOutputConfigs),
                         [](const auto &info) { return std::string(info.param.name); });

// A program that has read nothing yet sets bit 3 on the board's own 0xA1; a
// voltage target keeps those bits from then on (only the current loop gets
// 0x19).
TEST_F(FactoryBench, AnUnreadImageDoesNotWipeTheBoardsSysConfig1)
{
    const std::uint8_t factoryA1 = chip().eepromValue(0xA1, now());
    // The board's own value must have bits other than 0x08, or the check below could not tell a
    // wiped value from a kept one.
    ASSERT_NE(factoryA1 & ~0x08, 0);
    power("AVS_VO3");
    // Nothing has been read yet, so the image's 0xA1 is still 0.
    ASSERT_EQ(image.at(0xA1), 0);

    EXPECT_EQ(factory.run(OutputType::Voltage10V), Result::Done);
    EXPECT_EQ(chip().registerValue(0xA1, now()), factoryA1 | 0x08);
}

// After a factory initialisation no DAC calibration has measured the high
// point: the targets are normalised by the target's own full scale, so a
// 10 V board reaches 10 V instead of stopping at its clamp.
struct FactoryScaleCase {
    const char *name;
    OutputType target;
    const char *powerCommand;
    sim::SimOutputStage::Kind stage;
    double low, high;
};

class FactoryThenComputeAndWrite : public FactoryBench, public ::testing::WithParamInterface<FactoryScaleCase> {};

TEST_P(FactoryThenComputeAndWrite, NormalisesByTheTargetsFullScale)
{
    const FactoryScaleCase &c = GetParam();
    chip().outputStage().setErrors(c.stage, {}); // the normalisation alone
    connectBoard(c.powerCommand);
    setChannelsForCollection();
    const std::vector<double> pressures{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    const std::vector<double> readings = collect(pressures);

    Vexa001Library library;
    ComputeAndWrite computeAndWrite(owi, library, view, prompt, nullptr);
    ComputeAndWriteInput input;
    input.target = c.target;
    input.FactoryInitDone = true;
    input.DAC_HI_OUT = 0; // no DAC calibration
    input.setup = records::defaultSetupRecord();
    input.table.N = 4;
    for (int k = 0; k < 4; ++k) {
        input.table.adc[0][k] = readings[k];
        input.table.target[k] = c.low + (c.high - c.low) * pressures[k];
    }
    std::optional<ComputeAndWrite::Result> inner;
    view.onComputeAndWrite = [&] { inner = computeAndWrite.run(input); };

    ASSERT_EQ(factory.run(c.target), Result::Done);
    ASSERT_EQ(inner, ComputeAndWrite::Result::Done) << prompt.messages.join(QLatin1Char('\n')).toStdString();
    powerCycle(c.powerCommand);
    const double span = c.high - c.low;
    // The output must be within 1e-3 of the span: 8 mV for 2–10 V, 3 mV for 1–4 V and 16 µA for
    // 4–20 mA.
    for (double p : {0.0, 0.5, 1.0})
        EXPECT_NEAR(outputAt(p), c.low + span * p, 1e-3 * span) << "at pressure " << p;
}

INSTANTIATE_TEST_SUITE_P(Targets, FactoryThenComputeAndWrite,
                         ::testing::Values(FactoryScaleCase{"TenVolt", OutputType::Voltage10V, "AVS_VO3",
                                                            sim::SimOutputStage::Kind::Voltage, 2.0, 10.0},
                                           FactoryScaleCase{"FiveVoltAbsolute", OutputType::Absolute5V, "AVS_VO2",
                                                            sim::SimOutputStage::Kind::Voltage, 1.0, 4.0},
                                           FactoryScaleCase{"Current", OutputType::Current, "AVS_MA1",
                                                            sim::SimOutputStage::Kind::Current, 4.0, 20.0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FactoryBench, ABoardThatDoesNotAnswerGetsNoIdentity)
{
    connectBoard();
    // The identity registers before the run, to show that a silent board gets none written.
    const auto identity = chipRegisters(0xD1, 0xD4);
    chip().setSilent(true);
    EXPECT_EQ(factory.run(OutputType::Current), Result::NoAnswer);
    EXPECT_EQ(view.statuses.last(), QStringLiteral("连接失败！"));
    EXPECT_TRUE(view.isEnabled(control::Command_fc_init));
    EXPECT_FALSE(view.events.contains(QStringLiteral("compute and write")));
    EXPECT_EQ(chipRegisters(0xD1, 0xD4), identity);
    EXPECT_EQ(view.timer(control::Timer_amp), true);
}

TEST_F(FactoryBench, EveryRunDrawsAnotherIdentityBelow80000000)
{
    connectBoard();
    QSet<QString> identities;
    for (int run = 0; run < 3; ++run) {
        // Each run starts from a fresh activation.
        activate();
        ASSERT_EQ(factory.run(OutputType::Current), Result::Done);
        identities.insert(factory.ChipID());
        EXPECT_EQ(factory.ChipID().size(), 8);
        // Eight hex digits with a first digit of at most 7 keep the identity below 0x80000000.
        EXPECT_LE(factory.ChipID()[0], QLatin1Char('7'));
        // The identity in the chip's registers must match the one the operation reports.
        EXPECT_EQ(records::chipIdFromImage(chipRegisters(0x00, 0xFF)), factory.ChipID());
    }
    EXPECT_EQ(identities.size(), 3);
}

} // namespace
} // namespace rx::coefficients::testing
