// Steps 2 and 3 and the ammeter frame: the board DAC calibration, the fixed
// outputs and the direct code writes, zero clear, inversion, and the
// source-current tool tip.

#include "rx40mbench.h"

#include "rx40m/rx40mtexts.h"

namespace rx::rx40m::test {
namespace {

TEST(DacCalibration, TheWorkedExampleGivesTheTwoCodes)
{
    Rx40mBench b;
    b.ammeterReads({QStringLiteral("4.5000"), QStringLiteral("18.5000")});
    const auto result = b.ops.output().Command_rx9k_dacjz_Click();
    ASSERT_TRUE(result.succeeded) << b.view.statusText().toStdString();
    EXPECT_EQ(result.firstReading, QStringLiteral("4.500"));
    EXPECT_EQ(result.secondReading, QStringLiteral("18.500"));
    EXPECT_EQ(b.item(40), QStringLiteral("3564"));
    EXPECT_EQ(b.item(42), QStringLiteral("17507"));
    EXPECT_DOUBLE_EQ(b.slope, 14.0 / 12200);
    EXPECT_NEAR(b.offset, -0.0902, 1e-4);
    EXPECT_DOUBLE_EQ(b.highReading, 18.5);
    EXPECT_EQ(b.view.statusText(), text::dacCalibrated);

    // 4000 and 16200 went to the DAC word low byte first, each given 1.5 s to settle.
    const QStringList sent = b.commands();
    // D and E carry the code low byte first: 4000 is 160 + 15·256 and 16200 is 72 + 63·256.
    const auto first = sent.indexOf(QStringLiteral("OWIWA=240N=1D=160E=15"));
    const auto second = sent.indexOf(QStringLiteral("OWIWA=240N=1D=72E=63"));
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    EXPECT_EQ(sent[first + 1], QStringLiteral("pause 1500"));
    EXPECT_EQ(sent[second + 1], QStringLiteral("pause 1500"));
    // The command with data 85, which the fixed outputs also send before their code write, has to
    // come before the first code write.
    EXPECT_LT(sent.indexOf(QStringLiteral("OWIWA=255N=0D=85")), first);
    // The codes survive a power cycle, so the calibration saved them, and the board's live data
    // already holds them.
    EXPECT_EQ(b.savedS16(40), 3564);
    EXPECT_EQ(b.board->s16At(42), 17507);
}

// One failing pair of ammeter replies and the status it must leave. The status is held by pointer
// to a text constant.
struct FailedReadings {
    const char *first;
    const char *second;
    const QString *status;
};

TEST(DacCalibration, ReadingsThatGiveNoLineKeepThePreviousCalibration)
{
    // The first two cases have a reading that is not a number. In the third, equal readings give a
    // line with no rise, so no code can be solved for.
    const FailedReadings cases[] = {{"Err", "18.5000", &text::dacReadingInvalid},
                                    {"4.5000", "Err", &text::dacReadingInvalid},
                                    {"10.0000", "10.0000", &text::dacReadingsEqual}};
    for (const auto &c : cases) {
        Rx40mBench b;
        // The earlier calibration is seeded here so the test can check that a failed run leaves
        // the table and the shared numbers untouched.
        b.readAll();
        b.slope = 0.00115;
        b.offset = -0.09;
        b.highReading = 20.1;
        const QString low = b.item(40), high = b.item(42);
        b.ammeterReads({QString::fromLatin1(c.first), QString::fromLatin1(c.second)});
        EXPECT_FALSE(b.ops.output().Command_rx9k_dacjz_Click().succeeded);
        EXPECT_EQ(b.view.statusText(), *c.status) << c.first << " " << c.second;
        EXPECT_EQ(b.item(40), low);
        EXPECT_EQ(b.item(42), high);
        EXPECT_EQ(b.slope, 0.00115);
        EXPECT_EQ(b.offset, -0.09);
        EXPECT_EQ(b.highReading, 20.1);
        // Data 51 is the command that store() sends through RX_9K_CMD(51) after a write. It must
        // not appear when a run fails.
        EXPECT_FALSE(b.commands().contains(QStringLiteral("OWIWA=255N=0D=51")));
        EXPECT_EQ(b.view.progress.back(), 0);
    }
}

TEST(DacCalibration, ASilentBoardStopsItWithTheBarAtZero)
{
    Rx40mBench b;
    b.bench.adapter().attachBoard(nullptr);
    EXPECT_FALSE(b.ops.output().Command_rx9k_dacjz_Click().succeeded);
    EXPECT_EQ(b.view.messages(), QStringList{text::noBoard});
    // The bar is set to 9 before the board is reached and dropped to 0 when no board answers.
    EXPECT_EQ(b.view.progress, (std::vector<int>{9, 0}));
}

TEST(FixedOutputs, DriveTheStoredCodesInDacOutputMode)
{
    Rx40mBench b;
    b.readAll();
    b.setItem(40, QStringLiteral("3600"));
    b.setItem(42, QStringLiteral("17400"));
    ASSERT_TRUE(b.ops.output().Command_4maout_Click());
    // The 4 mA output begins with two POWER_OFF! commands, as the connection table's "4 mA output"
    // sequence does. It ends by writing 3600 (16 + 14·256) to the DAC word.
    EXPECT_EQ(b.commands().mid(0, 3),
              (QStringList{QStringLiteral("POWER_OFF!"), QStringLiteral("POWER_OFF!"), QStringLiteral("pause 100")}));
    EXPECT_EQ(b.commands().mid(b.commands().size() - 3),
              (QStringList{QStringLiteral("OWIWA=255N=0D=85"), QStringLiteral("pause 50"),
                           QStringLiteral("OWIWA=240N=1D=16E=14")}));
    EXPECT_TRUE(b.board->inDacOutputMode());
    EXPECT_EQ(b.board->dacWord(), 3600);
    EXPECT_TRUE(b.view.isTimerRunning(control::Timer1));

    b.clearRecord();
    ASSERT_TRUE(b.ops.output().Command_20maout_Click());
    // The 20 mA output connects with a single POWER_OFF!.
    EXPECT_EQ(b.commands().count(QStringLiteral("POWER_OFF!")), 1);
    EXPECT_EQ(b.board->dacWord(), 17400);
    EXPECT_EQ(b.savedS16(40), b.board->s16At(40)); // nothing saved: the store is as before
}

// Driving a fixed output switches the acquisition off (its button face and timer) and restarts the
// ammeter timer. Frame6 and the Command_YL step mark stay as the acquisition left them.
TEST(FixedOutputs, LeaveTheAcquisitionButNotItsFrame)
{
    Rx40mBench b;
    b.readAll();
    b.ops.acquisition().switchOn();
    ASSERT_TRUE(b.ops.output().Command_20maout_Click());
    EXPECT_EQ(b.view.buttonFace(control::Command_adc_en), ButtonFace::Face);
    EXPECT_FALSE(b.view.isTimerRunning(control::Timer_adc));
    EXPECT_TRUE(b.view.isTimerRunning(control::Timer1));
    EXPECT_TRUE(b.view.isEnabled(control::Frame6));
    EXPECT_EQ(b.view.buttonFace(control::Command_YL), ButtonFace::Green);
}

TEST(DirectWrite, ADoubleClickWritesTheCodeWithoutSaving)
{
    Rx40mBench b;
    b.readAll();
    // A direct write is only accepted once an output has brought the board into communication.
    b.ops.output().Command_20maout_Click(); // the board is active
    b.setItem(42, QStringLiteral("17000"));
    b.clearRecord();
    ASSERT_TRUE(b.ops.output().itemDoubleClicked(42));
    // Only the code goes out, to its own address: 17000 is 104 + 66·256. No save command follows.
    EXPECT_EQ(b.commands(), QStringList{QStringLiteral("OWIWA=42N=1D=104E=66")});
    // Address 44 is refused even with the board active.
    EXPECT_FALSE(b.ops.output().itemDoubleClicked(44));
}

TEST(DirectWrite, ABoxWithoutANumberIsNotWrittenAsZero)
{
    Rx40mBench b;
    b.setItem(40, QStringLiteral("Err"));
    EXPECT_FALSE(b.ops.output().itemDoubleClicked(40));
    EXPECT_FALSE(b.ops.output().Command_4maout_Click());
    EXPECT_TRUE(b.commands().isEmpty());
    // Each refusal gives its own message. The box is named through DataTable::itemName, so the
    // first names DA_L(40).
    ASSERT_EQ(b.view.messages().size(), 2);
    EXPECT_TRUE(b.view.messages()[0].contains(QStringLiteral("DA_L(40)")));
}

// Item 51 holds the calibration zero (4000), which zero clear needs, and item 48 starts at 0.
struct ZeroClearBench : Rx40mBench {
    ZeroClearBench()
    {
        readAll();
        setItem(51, QStringLiteral("4000"));
        setItem(48, QStringLiteral("0"));
    }
    // Seven replies: six for the steadiness check and one for the current that is cleared.
    void ammeterShows(const QString &reading) { ammeterReads(QStringList(7, reading)); }
};

TEST(ZeroClear, ClearsFromThePresentCurrentAndTogglesBack)
{
    ZeroClearBench b;
    b.ammeterShows(QStringLiteral("4.0120"));
    ASSERT_TRUE(b.ops.output().Command_clear_Click());
    // 4.0120 mA is 4012 thousandths, and item 48 gets 4000 − 4012 = −12.
    EXPECT_EQ(b.item(48), QStringLiteral("-12"));
    EXPECT_EQ(b.view.text(control::Command_clear), text::zeroCleared);
    EXPECT_EQ(b.view.text(control::Text_AMP), QStringLiteral("4.012"));
    EXPECT_TRUE(b.view.isEnabled(control::Command_clear));
    EXPECT_EQ(b.savedS16(48), -12);

    b.ammeterShows(QStringLiteral("4.0000"));
    // The second click toggles back. Item 48 returns to 0 and the caption to zeroRestored.
    ASSERT_TRUE(b.ops.output().Command_clear_Click());
    EXPECT_EQ(b.item(48), QStringLiteral("0"));
    EXPECT_EQ(b.view.text(control::Command_clear), text::zeroRestored);
    EXPECT_EQ(b.savedS16(48), 0);
}

struct StabilityCase {
    const char *readings; // the first six
    bool goesOn;
};

TEST(ZeroClear, TwoEqualNeighboursAreEnoughToGoOn)
{
    // Of the six readings, any two equal neighbours are enough. The first and last count as
    // neighbours, as the fourth case shows. Alternating values never settle.
    const StabilityCase cases[] = {
        {"4.001 4.002 4.003 4.004 4.005 4.006", false}, {"4.001 4.002 4.002 4.004 4.005 4.006", true},
        {"4.001 4.002 4.003 4.004 4.005 4.005", true},  {"4.001 4.002 4.003 4.004 4.005 4.001", true},
        {"4.001 4.002 4.001 4.002 4.001 4.002", false},
    };
    for (const auto &c : cases) {
        ZeroClearBench b;
        QStringList replies = QString::fromLatin1(c.readings).split(u' ');
        replies << QStringLiteral("4.010");
        b.ammeterReads(replies);
        EXPECT_EQ(b.ops.output().Command_clear_Click(), c.goesOn) << c.readings;
        if (c.goesOn) {
            // The seventh reading, 4.010, gives 4000 − 4010 = −10.
            EXPECT_EQ(b.item(48), QStringLiteral("-10")) << c.readings;
        } else {
            EXPECT_EQ(b.view.messages(), QStringList{text::ammeterUnstable}) << c.readings;
            EXPECT_EQ(b.item(48), QStringLiteral("0"));
            // A refused clear writes nothing to the board.
            EXPECT_FALSE(b.commands().join(u' ').contains(QStringLiteral("OWIW")));
        }
    }
}

TEST(ZeroClear, OnlyBetweenThreeAndSixMilliamps)
{
    // Both limits are inclusive. A reading that is not a number is treated as out of range.
    const std::pair<const char *, bool> cases[] = {
        {"2.999", false}, {"3.000", true}, {"6.000", true}, {"6.001", false}, {"Err", false}};
    for (const auto &[reading, goesOn] : cases) {
        ZeroClearBench b;
        b.ammeterShows(QString::fromLatin1(reading));
        EXPECT_EQ(b.ops.output().Command_clear_Click(), goesOn) << reading;
        if (!goesOn) {
            EXPECT_EQ(b.view.messages(), QStringList{text::notInZeroClearRange}) << reading;
            EXPECT_EQ(b.item(48), QStringLiteral("0"));
        }
    }
}

TEST(ZeroClear, NeedsTheCalibrationZero)
{
    Rx40mBench b;
    b.setItem(51, QString());
    // An empty item 51 stops the clear before anything is sent.
    EXPECT_FALSE(b.ops.output().Command_clear_Click());
    EXPECT_EQ(b.view.messages(), QStringList{text::zeroClearNeedsRead});
    EXPECT_TRUE(b.commands().isEmpty());
}

TEST(ZeroClear, ABoardOfAnotherTypeIsNotCleared)
{
    ZeroClearBench b;
    // Type 41 passes the other connections but not zero clear's, which needs the RX-40M type.
    b.store(0, QStringLiteral("41"), QStringLiteral("U8"));
    b.ammeterShows(QStringLiteral("4.0120"));
    EXPECT_FALSE(b.ops.output().Command_clear_Click());
    EXPECT_EQ(b.view.messages(), QStringList{text::noBoard});
    // The table changes before the connection fails, but the board's saved data keeps 0.
    EXPECT_EQ(b.item(48), QStringLiteral("-12")); // set before the board was reached
    EXPECT_TRUE(b.view.isEnabled(control::Command_clear));
    EXPECT_EQ(b.savedS16(48), 0);
}

TEST(Inversion, SwapsTheOutputRangeAndBackAgain)
{
    Rx40mBench b;
    // Inversion needs a read all first.
    b.ops.output().Command_dz_Click();
    EXPECT_EQ(b.view.messages(), QStringList{text::needReadAll});
    b.readAll();
    b.setItem(44, QStringLiteral("0"));
    b.setItem(46, QStringLiteral("10000"));
    // It swaps items 44 and 46 in the table only. Nothing is sent.
    b.ops.output().Command_dz_Click();
    EXPECT_EQ(b.item(44), QStringLiteral("10000"));
    EXPECT_EQ(b.item(46), QStringLiteral("0"));
    b.ops.output().Command_dz_Click();
    EXPECT_EQ(b.item(44), QStringLiteral("0"));
    EXPECT_EQ(b.item(46), QStringLiteral("10000"));
    EXPECT_TRUE(b.commands().isEmpty());
}

TEST(SourceToolTip, ShowsTheCurrentTheSettingGives)
{
    Rx40mBench b;
    EXPECT_EQ(b.view.toolTip(control::ComboBox_si), text::sourceTipAtDesign);
    // Index 0 of the reference list (2.4) and source setting 750 give the tool tip shown.
    b.view.setValue(control::ComboBox_9k_vref, 0);
    b.view.setText(control::ComboBox_si, QStringLiteral("750"));
    b.ops.output().refreshSourceToolTip();
    EXPECT_EQ(b.view.toolTip(control::ComboBox_si), QStringLiteral("恒流值=0.44mA"));
}

TEST(AdapterWatch, FindsTheAdapterAndShowsTheCurrent)
{
    Rx40mBench b;
    // The adapter is searched once when the operations load.
    EXPECT_EQ(b.adapterSearches, 1); // at load
    EXPECT_EQ(b.view.buttonFace(control::Command_vx17), ButtonFace::Green);
    EXPECT_TRUE(b.view.isTimerRunning(control::Timer1));
    b.ammeterReads({QStringLiteral("4.0125"), QStringLiteral("Err")});
    b.ops.adapter().Timer1_Timer();
    // The ammeter reply 4.0125 is shown with three decimals as 4.013. A reply that is not a number
    // is shown as it came.
    EXPECT_EQ(b.view.text(control::Text_AMP), QStringLiteral("4.013"));
    b.ops.adapter().Timer1_Timer();
    EXPECT_EQ(b.view.text(control::Text_AMP), QStringLiteral("Err"));

    // An adapter that never replies leaves the search button on its plain face and the status on
    // adapterNotFound.
    b.bench.adapter().faults().noReply = sim::AdapterFaults::Always;
    EXPECT_FALSE(b.ops.adapter().Command_vx17_Click());
    EXPECT_EQ(b.view.buttonFace(control::Command_vx17), ButtonFace::Face);
    EXPECT_EQ(b.view.statusText(), text::adapterNotFound);
}

} // namespace
} // namespace rx::rx40m::test
