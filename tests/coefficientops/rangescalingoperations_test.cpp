/*
 * Tests RangeScalingOperations, which reads the chip's output scaling (a 3-byte offset at 0xB9 and
 * a 3-byte factor at 0xBC), stores a rescaled range into the EEPROM, and restores neutral scaling,
 * releasing the chip after each success. The fixture connects the board in SetUp and keeps the
 * EEPROM scaling bytes so that the tests can show they did not change. Refusal cases check that
 * nothing is written, and fault cases cover a stuck burn, a chip that never arms and a silent
 * chip. A migration suite calibrates a board fully, narrows its range and measures the output at
 * the new range's ends.
 */
#include "faultysocket.h"
#include "opsbench.h"

#include "coefficients/operations/coefficientsteps.h"
#include "coefficients/operations/computeandwrite.h"
#include "coefficients/operations/pointtablefile.h"
#include "coefficients/operations/rangescalingoperations.h"
#include "coefficients/vexa001library.h"

#include <memory>

namespace rx::coefficients::testing {
namespace {

using Result = RangeScalingOperations::Result;
using Ranges = RangeScalingOperations::RangeTexts;

class RangeScalingBench : public OpsBench {
protected:
    void SetUp() override
    {
        connectBoard();
        // These bytes are the reference that the refusal and failure tests compare the EEPROM
        // against.
        scalingEepromBefore = chipEeprom(0xB9, 0xBE);
    }
    // The chip's present scaling, as a calibration left it.
    void chipScaling(std::vector<std::uint8_t> offset, std::vector<std::uint8_t> factor)
    {
        // These writes reach the chip's working registers through owi, so this sets the present
        // scaling without touching the EEPROM.
        writeImage(0xB9, offset);
        writeImage(0xBC, factor);
    }
    // A register read answered with "Err" is taken as the chip no longer being active.
    bool chipReleased() { return link.PC_COMMAND(QStringLiteral("OWIR-00-00"), 350) == QStringLiteral("Err"); }

    RangeScalingOperations ops{owi, view, prompt};
    std::vector<std::uint8_t> scalingEepromBefore;
};

TEST_F(RangeScalingBench, ReadingShowsTheChipsScalingAndReleasesIt)
{
    // The factor counts 0x010000 as 1, so 0x028000 (163840) reads 2.5.
    chipScaling({0x80, 0x00, 0x00}, {0x02, 0x80, 0x00});
    EXPECT_EQ(ops.readScaling(), Result::Done);
    EXPECT_EQ(view.texts[control::Text_scale_off], QStringLiteral("1.00000")); // 0x800000 reads +1
    EXPECT_EQ(view.texts[control::Text_scale_s], QStringLiteral("2.50000"));
    EXPECT_EQ(view.face(control::Command_scale_read), ButtonFace::Green);
    EXPECT_TRUE(chipReleased());
}

TEST_F(RangeScalingBench, ANewRangeIsStoredInTheEepromAndTheChipReleased)
{
    chipScaling({0, 0, 0}, {1, 0, 0});
    // The four range texts are former low, former high, new low and new high.
    EXPECT_EQ(ops.storeNewScaling(
                  Ranges{QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("50")}),
              Result::Done);
    // S′ = 100/50 · 1; OFF′ = (0 − 50 − 0 + 100) / (6 · 1 · 100) = 1/12.
    const std::vector<std::uint8_t> expected{0x0A, 0xAA, 0xAB, 0x02, 0x00, 0x00};
    // The offset is 0x800000 / 12 = 699050.67, rounded to 699051, that is 0x0AAAAB. The factor is
    // 2 × 0x010000, that is 0x020000.
    EXPECT_EQ(chipEeprom(0xB9, 0xBE), expected);
    EXPECT_EQ(view.texts[control::Text_scale_s_X], QStringLiteral("2.00000"));
    EXPECT_EQ(view.texts[control::Text_scale_off_X], QStringLiteral("0.08333"));
    EXPECT_EQ(view.face(control::Command_scal_en), ButtonFace::Green);
    EXPECT_TRUE(view.isEnabled(control::Command_scal_en));
    EXPECT_TRUE(chipReleased());

    // And back to neutral.
    activate();
    EXPECT_EQ(ops.restoreNeutral(), Result::Done);
    // Neutral scaling is offset 0 and factor 0x010000.
    EXPECT_EQ(chipEeprom(0xB9, 0xBE), (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(view.texts[control::HP1], QString());
    EXPECT_TRUE(chipReleased());
}

struct RefusalCase {
    const char *name;
    Ranges ranges;
    std::vector<std::uint8_t> presentFactor;
    Result result;
    const char *message;
    bool anythingSent;
};

class RangeScalingRefusals : public RangeScalingBench, public ::testing::WithParamInterface<RefusalCase> {};

// A refusal leaves both the working registers and the EEPROM as they were. anythingSent shows
// whether the refusal came before any chip traffic or after the present factor was read.
TEST_P(RangeScalingRefusals, WriteNothing)
{
    const RefusalCase &c = GetParam();
    chipScaling({0, 0, 0}, c.presentFactor);
    const auto workingBefore = chipRegisters(0xB9, 0xBE);
    bench.adapter().clearLog();

    EXPECT_EQ(ops.storeNewScaling(c.ranges), c.result);
    EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(chipRegisters(0xB9, 0xBE), workingBefore);
    EXPECT_EQ(chipEeprom(0xB9, 0xBE), scalingEepromBefore);
    EXPECT_EQ(!bench.adapter().commandLog().isEmpty(), c.anythingSent);
    EXPECT_TRUE(view.isEnabled(control::Command_scal_en));
    if (c.anythingSent) {
        EXPECT_TRUE(chipReleased());
    }
}

// The message shown for every scaling that cannot be computed.
const char *const kInvalid = "数据S计算异常，可能是输入的数据不符合规范。导致计算出错";
// A factor of 1, that is 0x010000.
const std::vector<std::uint8_t> kOne{1, 0, 0};

// Empty or blank new ends are refused before the chip is contacted. Equal ends and a zero factor
// fail the computation. In FactorAbove256 the new span is 0.1 against 100, which gives S′ = 100 /
// 0.1 × 1 = 1000.
const RefusalCase kRefusals[] = {
    {"NoNewHigh", {"0", "100", "0", ""}, kOne, Result::MissingRangeHigh, "没有设置新的量程高", false},
    {"NoNewLow", {"0", "100", " ", "50"}, kOne, Result::MissingRangeLow, "没有设置新的量程低", false},
    {"EqualNewEnds", {"0", "100", "50", "50"}, kOne, Result::Refused, kInvalid, true},
    {"EqualFormerEnds", {"20", "20", "0", "50"}, kOne, Result::Refused, kInvalid, true},
    {"ZeroFactor", {"0", "100", "0", "50"}, {0, 0, 0}, Result::Refused, kInvalid, true},
    {"FactorAbove256", {"0", "100", "0", "0.1"}, kOne, Result::Refused, kInvalid, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, RangeScalingRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RangeScalingBench, AnUnfinishedCommitKeepsTheChipActiveAndTheEepromAsItWas)
{
    // When the burn never finishes, the button turns red, the EEPROM keeps its bytes and the chip
    // is not released.
    chip().setBurnStuck(true);
    EXPECT_EQ(ops.storeNewScaling(
                  Ranges{QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("50")}),
              Result::CommitFailed);
    EXPECT_EQ(view.face(control::Command_scal_en), ButtonFace::Red);
    EXPECT_EQ(chipEeprom(0xB9, 0xBE), scalingEepromBefore);
    EXPECT_FALSE(chipReleased());
}

TEST_F(RangeScalingBench, AChipThatNeverArmsEndsTheCommitAfterBoundedTries)
{
    // The socket pins register 0x30 to 0, so arming is never confirmed and each try is retried
    // until the limit is reached.
    auto socket = std::make_unique<testsupport::FaultySocket>(chip());
    socket->fixedValues[0x30] = 0; // never reads back 0x33
    bench.useBoard(std::move(socket));
    activate();
    bench.adapter().clearLog();

    EXPECT_EQ(ops.restoreNeutral(), Result::CommitFailed);
    EXPECT_EQ(view.face(control::Command_fac), ButtonFace::Red);
    // Each arm attempt sends one OWIRA=48 command, so their count in the log equals
    // ShortCommit::maxArmAttempts.
    EXPECT_EQ(bench.adapter().commandLog().filter(QStringLiteral("OWIRA=48")).size(), ShortCommit::maxArmAttempts);
    EXPECT_TRUE(view.isEnabled(control::Command_fac));
}

TEST_F(RangeScalingBench, ASilentChipIsNotConnectedAndNothingIsWritten)
{
    // A silent chip gives NotConnected for both operations, shows connectFailed, turns each button
    // red and leaves the scaling registers unchanged.
    chip().setSilent(true);
    const auto before = chipRegisters(0xB9, 0xBE);
    EXPECT_EQ(ops.restoreNeutral(), Result::NotConnected);
    EXPECT_EQ(view.statuses.value(0), text::connectFailed);
    EXPECT_EQ(view.face(control::Command_fac), ButtonFace::Red);
    EXPECT_TRUE(view.isEnabled(control::Command_fac));
    EXPECT_EQ(ops.readScaling(), Result::NotConnected);
    EXPECT_EQ(view.face(control::Command_scale_read), ButtonFace::Red);
    EXPECT_EQ(chipRegisters(0xB9, 0xBE), before);
}

// A calibrated board moved to a narrower range: the pressures that gave the
// new range's ends now give the target's range ends, for a current and for
// voltage boards (whose range ends are not 1/6 and 5/6 of full scale).
struct MigrationCase {
    const char *name;
    records::OutputType target;
    const char *powerCommand;
    double fullScale;
    // The ends of the target's output range at the former range's ends.
    double low, high;   // the board's range ends (Text_bs_ajl/ajh or Text_bs_vjl/vjh)
    Ranges ranges;      // former and new range, in the units of the former
    // For Current, 8 lies (8 − 4) / 16 = 0.25 along the former 4 to 20, and 16 lies at 0.75. For
    // FiveVoltAbsolute, 2.5 lies (2.5 − 1) / 3 = 0.5 along 1 to 4.
    double pLow, pHigh; // pressures at the new range's ends
};

class RangeMigration : public OpsBench, public ::testing::WithParamInterface<MigrationCase> {};

TEST_P(RangeMigration, PutsTheNewRangesEndsOnTheTargetsRangeEnds)
{
    const MigrationCase &c = GetParam();
    connectBoard(c.powerCommand);
    // Full calibration first: the measured high point becomes DAC_HI_OUT, and the four readings
    // fill the setup's first row.
    const double dacHigh = calibrateDac(c.fullScale);
    setChannelsForCollection();
    const std::vector<double> pressures{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    const std::vector<double> readings = collect(pressures);

    ComputeAndWriteInput input;
    input.target = c.target;
    input.DAC_HI_OUT = dacHigh;
    input.setup = records::defaultSetupRecord();
    input.setup.pressurePointsPosition = 2;
    input.setup.pressureStandards = evenlySpacedStandards(c.low, c.high, 4);
    for (int k = 0; k < 4; ++k)
        input.setup.pressureReadings[0][k] = QString::number(readings[k], 'f', 0);
    // The table is built from the setup's texts, the same source the window uses.
    const PointTableFromSetup table = pointTableFromSetup(input.setup);
    input.table = table.table;
    input.readingsPresent = table.readingsPresent;
    Vexa001Library library;
    // A null repository means no record is kept for this calibration.
    ASSERT_EQ(ComputeAndWrite(owi, library, view, prompt, nullptr).run(input), ComputeAndWrite::Result::Done);

    Ranges ranges = c.ranges;
    // The output span comes from the target and the board's range ends.
    ranges.output = targetOutputSpan(c.target, QString::number(c.low), QString::number(c.high));
    RangeScalingOperations ops{owi, view, prompt};
    ASSERT_EQ(ops.storeNewScaling(ranges), Result::Done) << prompt.messages.join(QLatin1Char('\n')).toStdString();

    powerCycle(c.powerCommand);
    const double span = c.high - c.low;
    // After a power cycle, each new range end must land within 0.1% of the span of the target's
    // range end.
    EXPECT_NEAR(outputAt(c.pLow), c.low, 1e-3 * span);
    EXPECT_NEAR(outputAt(c.pHigh), c.high, 1e-3 * span);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, RangeMigration,
    ::testing::Values(
        MigrationCase{
            "Current", records::OutputType::Current, "AVS_MA1", 24.0, 4.0, 20.0, {"4", "20", "8", "16"}, 0.25, 0.75},
        MigrationCase{"FiveVoltAbsolute",
                      records::OutputType::Absolute5V,
                      "AVS_VO2",
                      5.03,
                      1.0,
                      4.0,
                      {"1", "4", "1", "2.5"},
                      0.0,
                      0.5},
        MigrationCase{"TenVolt",
                      records::OutputType::Voltage10V,
                      "AVS_VO3",
                      11.0,
                      2.0,
                      10.0,
                      {"0", "100", "25", "75"},
                      0.25,
                      0.75}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace rx::coefficients::testing
