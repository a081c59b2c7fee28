/*
 * Checks the board test panel's actions: fitting a DAC line through two readings, the code and
 * meter texts, the counters, and each action's adapter commands against both simulated boards.
 * Parameterized suites run their cases in rx40m and rx9kw, each on a fresh BoardRig that SetUp
 * powers and activates before BoardTestActions drives it on the bench's virtual clock. Calibration
 * cases set the simulated stage's gain and offset first. Expected command strings are compared
 * with the adapter's log, which is cleared beforehand so that only the action's own commands
 * remain.
 */
#include "board/boardtestactions.h"

#include "boardrig.h"
#include "link/commands.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rx;
using namespace rx::board;
using namespace rx::board::test;

namespace {

TEST(TwoPointLine, TheWorkedExample)
{
    // Readings of 4 and 20 mA map back to 10922 and 54612, and 12 mA, halfway between them, gives
    // (10922 + 54612) / 2 = 32767.
    const auto line = fitTwoPoint(4.0, 20.0);
    ASSERT_TRUE(line);
    EXPECT_EQ(codeText(*line->codeFor(4.0)), QStringLiteral("10922"));
    EXPECT_EQ(codeText(*line->codeFor(20.0)), QStringLiteral("54612"));
    EXPECT_EQ(codeText(*line->codeFor(12.0)), QStringLiteral("32767"));
}

TEST(TwoPointLine, NeedsACurrentThatRisesWithTheCode)
{
    // Equal, falling or NaN readings give no line.
    EXPECT_FALSE(fitTwoPoint(0.0, 0.0));
    EXPECT_FALSE(fitTwoPoint(20.0, 4.0));
    EXPECT_FALSE(fitTwoPoint(4.0, std::numeric_limits<double>::quiet_NaN()));
}

TEST(TwoPointLine, AnUncalibratedLineGivesNoCode)
{
    EXPECT_FALSE(BoardDacLine{}.isCalibrated());
    EXPECT_FALSE(BoardDacLine{}.codeFor(4.0));
    // A line built with an infinite first value is not calibrated either.
    EXPECT_FALSE((BoardDacLine{std::numeric_limits<double>::infinity(), 0.0}.isCalibrated()));
}

TEST(CodeTexts, RoundHalvesAwayFromZeroAndFitTheWord)
{
    // codeText rounds halves away from zero (10922.5 to 10923) and shows -0.4 as 0. fitsDacWord
    // accepts a value exactly when it rounds into 0..65535, so 65535.4 fits and 65535.5 does not.
    EXPECT_EQ(codeText(10922.5), QStringLiteral("10923"));
    EXPECT_EQ(codeText(-0.4), QStringLiteral("0"));
    EXPECT_TRUE(fitsDacWord(-0.4));
    EXPECT_TRUE(fitsDacWord(65535.4));
    EXPECT_FALSE(fitsDacWord(65535.5));
    EXPECT_FALSE(fitsDacWord(-0.5));
}

TEST(Counters, CountOnFromTheirText)
{
    // Empty or non-numeric text counts as zero, so the next count is 1.
    EXPECT_EQ(BoardTestActions::countedOnce(QString()), QStringLiteral("1"));
    EXPECT_EQ(BoardTestActions::countedOnce(QStringLiteral("199")), QStringLiteral("200"));
    EXPECT_EQ(BoardTestActions::countedOnce(QStringLiteral("x")), QStringLiteral("1"));
}

TEST(MeterTexts, ShowThreeDecimalsOrTheReply)
{
    EXPECT_EQ(BoardTestActions::meterText(QStringLiteral("4.0006")), QStringLiteral("4.001"));
    // Small negatives round to 0.000 without a sign; a reply that is no number is shown as it
    // came.
    EXPECT_EQ(BoardTestActions::meterText(QStringLiteral("-0.0004")), QStringLiteral("0.000"));
    EXPECT_EQ(BoardTestActions::meterText(QStringLiteral("Err")), QStringLiteral("Err"));
}

// The test panel's actions in each program against its simulated board.
class PanelActions : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        // Clearing after activation leaves only each test's own commands in the log.
        rig.powerAndActivate();
        rig.forgetSent();
    }
    bool isRx40m() const { return rig.profile.hasRx40Procedures; }

    BoardRig rig{programById(GetParam())};
    // Declared after rig, so the board and clock it takes already exist.
    BoardTestActions actions{rig.board, rig.bench.clock()};
};

INSTANTIATE_TEST_SUITE_P(Programs, PanelActions, ::testing::Values("rx40m", "rx9kw"));

TEST_P(PanelActions, DirectDacWriteSendsTheHighByteFirstInEitherProgram)
{
    // 4660 is 18 * 256 + 52, so the second command carries the high byte 18 and then 52, and
    // afterwards the board is in DAC output mode.
    EXPECT_EQ(actions.writeDacDirect(QStringLiteral("4660")), QStringLiteral("OK"));
    EXPECT_EQ(rig.sent(), (QStringList{QStringLiteral("OWIWA=255N=0D=85"), QStringLiteral("OWIWA=240N=1D=18E=52")}));
    EXPECT_TRUE(rig.firmware->inDacOutputMode());
}

TEST_P(PanelActions, DirectCurrentWriteIsRefusedBeforeAnyCalibration)
{
    // A default line is uncalibrated, so the action refuses before sending anything and leaves the
    // reply empty.
    const auto write = actions.writeCurrent(QStringLiteral("12.000"), BoardDacLine{});
    EXPECT_EQ(write.refusal, BoardTestActions::notCalibratedText);
    EXPECT_TRUE(write.reply.isEmpty());
    EXPECT_TRUE(rig.sent().isEmpty());
}

TEST_P(PanelActions, ReadTestFollowsTheProgram)
{
    int turns = 0;
    QString failed, succeeded;
    const qint64 start = rig.bench.nowMs();
    qint64 firstReadAt = -1;
    // The first callback counts turns and notes when the first read happens. The second sorts each
    // result into the failed or succeeded counter through countedOnce.
    actions.runReadTest(
        [&] {
            ++turns;
            if (firstReadAt < 0)
                firstReadAt = rig.bench.nowMs();
        },
        [&](const QString &result) {
            QString &counter = result == cmd::Err ? failed : succeeded;
            counter = BoardTestActions::countedOnce(counter);
        });
    // An RX-40M program reads once with OWIRA=44N=1 after 50 ms; an RX-9K program reads 200 times
    // with OWIRA=13N=1 and no wait. Either way each pass sends exactly one command.
    const int passes = isRx40m() ? 1 : 200;
    EXPECT_EQ(turns, passes);
    EXPECT_EQ(succeeded, QString::number(passes));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(rig.sent().size(), passes);
    EXPECT_EQ(rig.sent().count(isRx40m() ? QStringLiteral("OWIRA=44N=1") : QStringLiteral("OWIRA=13N=1")), passes);
    EXPECT_EQ(firstReadAt - start, isRx40m() ? 50 : 0);
}

TEST_P(PanelActions, WordWriteAt42OnlyInRx40m)
{
    if (isRx40m()) {
        // The word 19000 goes out low byte first, 56 + 74 * 256 = 19000, unlike the DAC word,
        // which is sent high byte first.
        EXPECT_EQ(actions.writeWord42(), QStringLiteral("OK"));
        EXPECT_EQ(rig.sent(), QStringList{QStringLiteral("OWIWA=42N=1D=56E=74")});
        EXPECT_EQ(rig.firmware->u16At(42), 19000);
    } else {
        // An RX-9K program answers Err and sends nothing.
        EXPECT_EQ(actions.writeWord42(), cmd::Err);
        EXPECT_TRUE(rig.sent().isEmpty());
    }
}

TEST_P(PanelActions, ActivationAndRelease)
{
    // Release succeeds on both boards, and the log shows the 93 release command followed by the
    // 170 activation in either program.
    EXPECT_TRUE(actions.release());
    EXPECT_FALSE(rig.firmware->isActive());
    // Command 170 wakes only an RX-9K board.
    EXPECT_EQ(actions.activate(), !isRx40m());
    EXPECT_EQ(rig.firmware->isActive(), !isRx40m());
    EXPECT_EQ(rig.sent(), (QStringList{QStringLiteral("OWIWA=255N=0D=93"), QStringLiteral("OWIWA=255N=0D=170")}));
}

struct StageCase {
    const char *program;
    double gain;
    double offsetMilliamps;
};

void PrintTo(const StageCase &c, std::ostream *os)
{
    *os << c.program << " gain " << c.gain << " offset " << c.offsetMilliamps << " mA";
}

class TwoPointCalibration : public ::testing::TestWithParam<StageCase> {
protected:
    void SetUp() override
    {
        // Stage errors go in before power and activation, so every reading taken during
        // calibration sees them.
        rig.firmware->setStageErrors(GetParam().gain, GetParam().offsetMilliamps);
        rig.powerAndActivate();
    }

    BoardRig rig{programById(GetParam().program)};
    BoardTestActions actions{rig.board, rig.bench.clock()};
};

TEST_P(TwoPointCalibration, GivesCodesForFourAndTwentyMilliampsAtTheBoard)
{
    QStringList shown;
    const qint64 start = rig.bench.nowMs();
    // Each reading reaches the callback as it is taken; the calibration waits settleMs at each of
    // its two codes, hence the lower bound on elapsed virtual time.
    const auto result = actions.calibrateDac([&](const QString &reading) { shown << reading; });
    ASSERT_TRUE(result.succeeded()) << result.failure.toStdString();
    EXPECT_GE(rig.bench.nowMs() - start, 2 * BoardTestActions::settleMs);
    EXPECT_EQ(shown, (QStringList{result.lowReading, result.highReading}));
    ASSERT_TRUE(result.highMilliamps);
    EXPECT_DOUBLE_EQ(*result.highMilliamps, result.highReading.toDouble());

    // Left at the 20 mA code.
    EXPECT_EQ(QString::number(rig.firmware->dacWord()), result.highCode);
    EXPECT_NEAR(rig.output(), 20.0, 0.005);
    // Writing the low code back must give 4 mA within 5 µA, which checks the other end of the
    // fitted line against the board.
    ASSERT_EQ(rig.board.RX9K_DAC_WR(result.lowCode), QStringLiteral("OK"));
    EXPECT_NEAR(rig.output(), 4.0, 0.005);

    // The direct current write through the same line, without another command 85.
    rig.forgetSent();
    // The board is still in DAC output mode from calibration, so this write takes one command.
    const auto write = actions.writeCurrent(QStringLiteral("12.000"), *result.line);
    EXPECT_TRUE(write.refusal.isEmpty());
    EXPECT_EQ(write.reply, QStringLiteral("OK"));
    EXPECT_EQ(rig.sent().size(), 1);
    EXPECT_NEAR(rig.output(), 12.0, 0.005);
}

// Only rx9kw runs here, with gain and offset errors of both signs and none; the rx40m board fails,
// as the next test shows.
INSTANTIATE_TEST_SUITE_P(StageErrors, TwoPointCalibration,
                         ::testing::Values(StageCase{"rx9kw", 0.004, 0.048}, StageCase{"rx9kw", -0.004, -0.048},
                                           StageCase{"rx9kw", 0.0015, -0.02}, StageCase{"rx9kw", 0.0, 0.0}));

// The panel's codes are an RX-9K's: 54612 drives an RX-40M board into its
// 24 mA loop limit, and the line through the two readings misses 4 and 20 mA.
TEST(TwoPointCalibrationFailures, AnRx40mBoardsLoopLimitPutsTheCodesOutOfRange)
{
    BoardRig rig(programById("rx40m"));
    rig.powerAndActivate();
    BoardTestActions actions(rig.board, rig.bench.clock());
    // An empty callback is accepted; the results are read from the returned value.
    const auto result = actions.calibrateDac({});
    EXPECT_FALSE(result.succeeded());
    // A 24 mA reading at the high code puts the codes the line gives outside 0..65535, so no codes
    // are filled in.
    EXPECT_EQ(result.failure, BoardTestActions::codesOutOfRangeText);
    EXPECT_EQ(result.highReading, QStringLiteral("24.000")) << "the loop driver's limit";
    EXPECT_TRUE(result.lowCode.isEmpty());
}

TEST(TwoPointCalibrationFailures, NoOutputLeavesTheLineUnset)
{
    BoardRig rig(ProgramProfile::rx9kw());
    rig.firmware->setStageErrors(-1.0, 0.0); // the stage drives nothing
    rig.powerAndActivate();
    BoardTestActions actions(rig.board, rig.bench.clock());
    const auto result = actions.calibrateDac({});
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.failure, BoardTestActions::noRiseText);
    // The reading stays 0.000, the line has no rise, and the DAC is left at the high code.
    EXPECT_EQ(result.lowReading, QStringLiteral("0.000"));
    EXPECT_TRUE(result.lowCode.isEmpty());
    EXPECT_EQ(rig.firmware->dacWord(), twoPointHighCode);
}

TEST(TwoPointCalibrationFailures, MeterFailureIsReported)
{
    BoardRig rig(ProgramProfile::rx9kw());
    rig.powerAndActivate();
    BoardTestActions actions(rig.board, rig.bench.clock());
    // With no exchange answered, the meter reading becomes Err and no milliamp value is parsed.
    rig.bench.adapter().faults().noReply = sim::AdapterFaults::Always;
    const auto result = actions.calibrateDac({});
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.failure, BoardTestActions::meterFailedText);
    EXPECT_EQ(result.highReading, cmd::Err);
    EXPECT_FALSE(result.highMilliamps);
}

TEST(DirectCurrentWrite, RefusesACurrentTheWordCannotReach)
{
    BoardRig rig(ProgramProfile::rx9kw());
    rig.powerAndActivate();
    rig.forgetSent();
    BoardTestActions actions(rig.board, rig.bench.clock());
    const BoardDacLine line = *fitTwoPoint(4.0, 20.0);
    // The slope is (54612 - 10922) / 16 = 2730.625 codes per mA, so 30 mA needs about 81918 and -1
    // mA about -2731. Both fall outside the word, so both are refused and nothing is sent.
    for (const char *mA : {"30", "-1"}) {
        const auto write = actions.writeCurrent(QString::fromLatin1(mA), line);
        EXPECT_EQ(write.refusal, BoardTestActions::currentOutOfRangeText) << mA;
    }
    EXPECT_TRUE(rig.sent().isEmpty());
    // 12 mA gives 32767 = 127 * 256 + 255, sent as one command with the high byte 127 first.
    EXPECT_EQ(actions.writeCurrent(QStringLiteral("12.000"), line).code, QStringLiteral("32767"));
    EXPECT_EQ(rig.sent(), QStringList{QStringLiteral("OWIWA=240N=1D=127E=255")});
}

} // namespace
