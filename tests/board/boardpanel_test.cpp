/*
 * Exercises the main window's board panel for both programs through BoardPanelRig. It covers the
 * read test and its counters, direct DAC and current writes, and the two-point 4/20 mA calibration
 * under simulated stage errors. It also covers the entry buttons that open the separate board
 * window. Results are read from named text boxes, the simulated firmware and the link traffic.
 */
#include "boardpanelrig.h"

#include "board/boardtestactions.h"
#include "link/commands.h"
#include "meters/ui/meterpage.h"
#include "qstringprint.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace rx;
using namespace rx::board;
using namespace rx::board::test;

namespace {

// Only ids of existing profiles may be passed, since the lookup's result is used directly.
const ProgramProfile &programById(const char *id)
{
    return *ProgramProfile::byId(QString::fromLatin1(id));
}

class Panel : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override { r.startConnected(); }

    BoardPanelRig r{programById(GetParam())};
};

INSTANTIATE_TEST_SUITE_P(Programs, Panel, ::testing::Values("rx40m", "rx9kw"));

TEST_P(Panel, ReadTestCountsFailuresBeforeActivationAndSuccessesAfter)
{
    // The read test makes one pass in RX-40M and 200 in RX-9K. Each failed pass counts into Text3
    // and each success into Text4.
    const int passes = r.isRx40m() ? 1 : 200;
    const QString count = QString::number(passes);

    // The board answers no typed read before its activation.
    r.click("Command4");
    // Before activation every read fails: Text1 shows Err and every pass lands in the failure
    // count.
    EXPECT_EQ(r.text("Text1")->text(), cmd::Err);
    EXPECT_EQ(r.text("Text3")->text(), QString::number(passes));
    EXPECT_EQ(r.text("Text4")->text(), QStringLiteral("0"));

    // Command10 empties both counters rather than setting them to 0.
    r.click("Command10");
    EXPECT_TRUE(r.text("Text3")->text().isEmpty());
    EXPECT_TRUE(r.text("Text4")->text().isEmpty());

    // "激活" sends 170, which only an RX-9K board obeys.
    if (r.isRx40m())
        ASSERT_TRUE(r.panel.board().activateBoard());
    else
        r.click("Command3");
    ASSERT_TRUE(r.firmware->isActive());
    r.forgetSent();
    r.click("Command4");
    r.click("Command4");
    // Successes add up across clicks: two clicks of 200 passes give 400 in RX-9K, and the failure
    // counter stays empty.
    EXPECT_EQ(r.text("Text4")->text(), QString::number(2 * passes));
    EXPECT_TRUE(r.text("Text3")->text().isEmpty());
    // Text1 shows the value read, as a signed 16-bit number from the profile's test address.
    EXPECT_EQ(r.text("Text1")->text(), QString::number(r.firmware->s16At(r.rig.profile.boardTestReadAddress)));
    EXPECT_EQ(r.sent().size(), 2 * passes);

    // Command5 releases the board, and its last wire text is command 93.
    r.click("Command5");
    EXPECT_FALSE(r.firmware->isActive());
    EXPECT_EQ(r.sent().last(), QStringLiteral("OWIWA=255N=0D=93"));
}

// A queued call that posts itself again records how many reads had been sent at each turn of the
// event loop. Turn k seeing exactly k reads proves the loop gets a turn before every read.
TEST_P(Panel, ReadTestLetsPendingEventsRunBeforeEveryRead)
{
    r.activate();
    QList<qsizetype> readsBeforeEvent;
    // Each event posts the next, so every pass must give the loop a turn.
    std::function<void()> post = [&] {
        QMetaObject::invokeMethod(
            &r.w,
            [&] {
                readsBeforeEvent << r.sent().size();
                post();
            },
            Qt::QueuedConnection);
    };
    post();
    r.click("Command4");
    const int passes = r.isRx40m() ? 1 : 200;
    ASSERT_GE(readsBeforeEvent.size(), passes);
    for (int pass = 0; pass < passes; ++pass)
        EXPECT_EQ(readsBeforeEvent[pass], pass);
    // The chain must be broken and drained here, because the queued lambda captures post and r by
    // reference.
    post = [] {};
    QCoreApplication::processEvents();
}

TEST_P(Panel, DirectDacWriteSendsTheHighByteFirstInEitherProgram)
{
    r.activate();
    r.setText("Text6", "4660");
    r.click("Command6");
    // 4660 is 0x1234: command 85 goes first, then 18 and 52 high byte first in both programs,
    // unlike BoardAccess::RX9K_DAC_WR, which follows the program's order.
    EXPECT_EQ(r.sent(), (QStringList{QStringLiteral("OWIWA=255N=0D=85"), QStringLiteral("OWIWA=240N=1D=18E=52")}));
    EXPECT_TRUE(r.firmware->inDacOutputMode());
    // The RX-40M board keeps its word low byte first, so it sees the bytes swapped.
    EXPECT_EQ(r.firmware->dacWord(), r.isRx40m() ? 0x3412 : 0x1234);
    // Staged in the program's register image, which the chip pages share.
    EXPECT_EQ(r.w.state().ram_image.at(240), 18);
    EXPECT_EQ(r.w.state().ram_image.at(241), 52);
}

TEST_P(Panel, DirectCurrentWriteBeforeAnyCalibrationIsRefusedWithAMessage)
{
    r.activate();
    // A first DAC write leaves a known word, so the check below can show that the refused current
    // write did not move it.
    r.click("Command6");
    const int word = r.firmware->dacWord();
    r.forgetSent();
    r.click("Command8");
    EXPECT_EQ(r.rig.prompt.messages, QStringList{BoardTestActions::notCalibratedText});
    EXPECT_TRUE(r.sent().isEmpty());
    EXPECT_EQ(r.firmware->dacWord(), word);
}

TEST_P(Panel, WordWriteAt42IsOfferedInRx40mOnly)
{
    QPushButton *bit0 = r.button("Command11");
    ASSERT_TRUE(bit0);
    // Command11 is hidden, not removed, in RX-9K.
    EXPECT_EQ(bit0->isHidden(), !r.isRx40m());
    if (!r.isRx40m())
        return;
    r.activate();
    r.click("Command11");
    // 19000 is 0x4A38, sent as 56 then 74, low byte first.
    EXPECT_EQ(r.sent(), QStringList{QStringLiteral("OWIWA=42N=1D=56E=74")});
    EXPECT_EQ(r.firmware->u16At(42), 19000);
}

TEST_P(Panel, ArrowKeysDoNotMoveInTheReadResult)
{
    QLineEdit *result = r.text("Text1");
    result->setText(QStringLiteral("12345"));
    result->setCursorPosition(2);
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(result, key);
    EXPECT_EQ(result->cursorPosition(), 2);
    // Only arrows are held back: End still moves the cursor to the end of the five characters.
    QTest::keyClick(result, Qt::Key_End);
    EXPECT_EQ(result->cursorPosition(), 5);
}

struct StageCase {
    const char *program;
    double gain;
    double offsetMilliamps;
};

// Gives readable parameter names in gtest failure output.
void PrintTo(const StageCase &c, std::ostream *os)
{
    *os << c.program << " gain " << c.gain << " offset " << c.offsetMilliamps << " mA";
}

class PanelCalibration : public ::testing::TestWithParam<StageCase> {
protected:
    void SetUp() override
    {
        // The simulated output stage's gain and offset errors are set before connecting, so the
        // calibration has to compensate for them.
        r.firmware->setStageErrors(GetParam().gain, GetParam().offsetMilliamps);
        r.startConnected();
        r.activate();
    }

    BoardPanelRig r{programById(GetParam().program)};
};

TEST_P(PanelCalibration, CodesDriveTheBoardToFourAndTwentyMilliamps)
{
    r.click("Command7");
    const shell::ProgramState &state = r.w.state();
    ASSERT_GT(state.BoardDacSlope, 0.0);
    // The shown reading is DAC_HI_OUT with three decimals, within 0.2 mA of 20 whatever the stage
    // errors.
    EXPECT_EQ(r.text("Text_AMP")->text(), QString::number(state.DAC_HI_OUT, 'f', 3));
    EXPECT_NEAR(state.DAC_HI_OUT, 20.0, 0.2);
    EXPECT_TRUE(r.rig.prompt.messages.isEmpty());

    // Left at the 20 mA code.
    EXPECT_EQ(QString::number(r.firmware->dacWord()), r.text("Text8")->text());
    // The board is left at the code shown in Text8, so its output is within 0.005 mA of 20.
    EXPECT_NEAR(r.output(), 20.0, 0.005);

    // The current write goes through the line the calibration left in the
    // program state, without another command 85.
    r.forgetSent();
    // Current writes use the stored line: 4.000 must reproduce the code in Text7, and 12.000 falls
    // between the two codes.
    r.setText("Text9", "4.000");
    r.click("Command8");
    EXPECT_EQ(QString::number(r.firmware->dacWord()), r.text("Text7")->text());
    EXPECT_NEAR(r.output(), 4.0, 0.005);
    r.setText("Text9", "12.000");
    r.click("Command8");
    EXPECT_NEAR(r.output(), 12.0, 0.005);
    EXPECT_EQ(r.sent().size(), 2);
    EXPECT_TRUE(r.rig.prompt.messages.isEmpty());
}

// Positive, negative and mixed gain and offset errors, all on RX-9K.
INSTANTIATE_TEST_SUITE_P(StageErrors, PanelCalibration,
                         ::testing::Values(StageCase{"rx9kw", 0.004, 0.048}, StageCase{"rx9kw", -0.004, -0.048},
                                           StageCase{"rx9kw", 0.0015, -0.02}));

// The panel's codes are an RX-9K's: 54612 drives an RX-40M board into its
// 24 mA loop limit, and the line through the two readings misses 4 and 20 mA.
TEST(PanelCalibrationFailure, AnRx40mBoardsLoopLimitIsRefused)
{
    BoardPanelRig r(programById("rx40m"));
    r.startConnected();
    r.activate();
    shell::ProgramState &state = r.w.state();
    // A previous line is preset so the test can show that a refused calibration keeps it.
    state.BoardDacSlope = 0.0004;
    state.BoardDacOffset = 0.01;

    r.click("Command7");
    EXPECT_EQ(r.w.statusText(), BoardTestActions::codesOutOfRangeText);
    EXPECT_DOUBLE_EQ(state.BoardDacSlope, 0.0004);
    EXPECT_DOUBLE_EQ(state.BoardDacOffset, 0.01);
}

TEST(PanelCalibrationFailure, KeepsTheLastLineAndSaysWhy)
{
    BoardPanelRig r(ProgramProfile::rx9kw());
    r.firmware->setStageErrors(-1.0, 0.0); // the stage drives nothing
    r.startConnected();
    r.activate();
    shell::ProgramState &state = r.w.state();
    state.BoardDacSlope = 0.0004;
    state.BoardDacOffset = 0.01;
    state.DAC_HI_OUT = 19.9;

    // With no rise between the two readings the panel reports noRiseText and keeps slope, offset
    // and DAC_HI_OUT as they were.
    r.click("Command7");
    EXPECT_EQ(r.w.statusText(), BoardTestActions::noRiseText);
    EXPECT_DOUBLE_EQ(state.BoardDacSlope, 0.0004);
    EXPECT_DOUBLE_EQ(state.BoardDacOffset, 0.01);
    EXPECT_DOUBLE_EQ(state.DAC_HI_OUT, 19.9);
    EXPECT_EQ(r.text("Text7")->text(), QStringLiteral("1000"));
    EXPECT_EQ(r.text("Text8")->text(), QStringLiteral("1000"));
}

// Counts the close requests a window receives.
class CloseCounter : public QObject {
public:
    int closes = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        // Returning false lets the close go ahead; the filter only counts.
        return false;
    }
};

class Entry : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        r.startConnected();
        r.w.show();
    }

    BoardPanelRig r{programById(GetParam())};
    // The meter page whose ammeter timer must be disabled while the board window is open.
    meters::MeterPage &meters = r.rig.app().meters();
};

INSTANTIATE_TEST_SUITE_P(Programs, Entry, ::testing::Values("rx40m", "rx9kw"));

TEST_P(Entry, ButtonsCarryTheProgramsCaptionsAndRx9kpDoesNothing)
{
    EXPECT_EQ(r.button("Command_RX9K")->text(), r.isRx40m() ? QStringLiteral("RX-40M") : QStringLiteral("RX-9KL"));
    EXPECT_EQ(r.button("Command9")->text(), QStringLiteral("RX-9KP"));
    r.click("Command9");
    EXPECT_TRUE(r.sent().isEmpty());
    EXPECT_TRUE(r.w.isVisible());
    EXPECT_FALSE(r.entry.boardWindow());
}

TEST_P(Entry, OpeningTheBoardWindowHandsTheProgramOver)
{
    ASSERT_TRUE(r.button("Command_RX9K")->isEnabled());
    // Opening the board window must click Command_dianliu exactly once, as the spy counts.
    QSignalSpy currentLoop(r.button("Command_dianliu"), &QPushButton::clicked);
    auto *ammeter = meters.Timer_amp();
    ammeter->setInterval(200);
    ammeter->start();

    r.click("Command_RX9K");
    EXPECT_EQ(currentLoop.count(), 1);
    EXPECT_FALSE(r.w.isVisible());
    EXPECT_FALSE(ammeter->isEnabled());
    QWidget *board = r.entry.boardWindow();
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->isVisible());
    EXPECT_TRUE(board->isWindow());
    EXPECT_EQ(board->windowModality(), Qt::NonModal);
    EXPECT_EQ(board->windowTitle(), r.isRx40m() ? QStringLiteral("RX-40M智能压力变送器板卡校准软件/V1.00")
                                                : QStringLiteral("RX-9K/KP/O/C系列智能板卡校准软件/V1.00"));

    // Closing the board window closes the main window, which ends the program.
    CloseCounter counter;
    r.w.installEventFilter(&counter);
    board->close();
    // The board window is deleted later, so deferred deletes are flushed before checking that the
    // entry no longer holds it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(r.entry.boardWindow());
    // Closing the board window sends exactly one close to the hidden main window.
    EXPECT_EQ(counter.closes, 1);
    r.w.removeEventFilter(&counter);
}

} // namespace
