// Step 6: acquisition on and off, the averaged live values, the live
// conversion and bridge check, the point collection with its fit, and the
// spreading of the standard values.

#include "rx40mbench.h"

#include "rx40m/rx40mtexts.h"

#include <cmath>

namespace rx::rx40m::test {
namespace {

// Each test starts with a read-all done and acquisition switched on. clearRecord and the emptied
// text history make the tests count only what happens after switch-on.
struct Acquiring : Rx40mBench {
    Acquiring()
    {
        readAll();
        ops.acquisition().switchOn();
        clearRecord();
        view.textHistory.clear();
    }
    // Each tick calls the clock's sleepMs(80) and then fires the Timer_adc handler once.
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            clock().sleepMs(80);
            ops.acquisition().Timer_adc_Timer();
        }
    }
    // Counts the times Text_adc was set since the history was last cleared, or 0 if it never was.
    int adcUpdates() const
    {
        const auto it = view.textHistory.find(control::Text_adc);
        return it == view.textHistory.end() ? 0 : static_cast<int>(it->second.size());
    }
};

TEST(Acquisition, NeedsAReadAll)
{
    Rx40mBench b;
    // Without a read-all, the click only shows the need-read-all message: no command goes to the
    // board and the button keeps its plain face.
    b.ops.acquisition().Command_adc_en_Click();
    EXPECT_EQ(b.view.messages(), QStringList{text::needReadAll});
    EXPECT_TRUE(b.commands().isEmpty());
    EXPECT_EQ(b.view.buttonFace(control::Command_adc_en), ButtonFace::Face);
}

TEST(Acquisition, OnTurnsZeroClearAndOffsetOffAndRunsTheSampling)
{
    Rx40mBench b;
    b.store(48, QStringLiteral("-12"), QStringLiteral("U16"));
    b.store(62, QStringLiteral("5"), QStringLiteral("U16"));
    b.readAll();
    // Switching on sets items 48 and 62 to 0 both on screen and on the board. It also moves the
    // running timer from Timer1 to Timer_adc.
    b.ops.acquisition().Command_adc_en_Click();
    EXPECT_EQ(b.item(48), QStringLiteral("0"));
    EXPECT_EQ(b.item(62), QStringLiteral("0"));
    EXPECT_EQ(b.board->s16At(48), 0);
    EXPECT_EQ(b.board->s16At(62), 0);
    EXPECT_EQ(b.view.buttonFace(control::Command_adc_en), ButtonFace::Green);
    EXPECT_EQ(b.view.buttonFace(control::Command_YL), ButtonFace::Green);
    EXPECT_TRUE(b.view.isTimerRunning(control::Timer_adc));
    EXPECT_FALSE(b.view.isTimerRunning(control::Timer1));
    EXPECT_TRUE(b.view.isEnabled(control::Frame6));
    EXPECT_EQ(b.savedS16(48), -12); // not saved until write all
}

TEST(Acquisition, OffReturnsToPressureModeAndReleasesTheBoard)
{
    Acquiring b;
    // A second click switches acquisition off, and the last two commands sent are compared as
    // exact texts.
    b.ops.acquisition().Command_adc_en_Click();
    const QStringList sent = b.commands();
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent[sent.size() - 2], QStringLiteral("OWIWA=255N=3D=120E=86F=52G=18"));
    EXPECT_EQ(sent.last(), QStringLiteral("OWIWA=255N=0D=93"));
    EXPECT_FALSE(b.view.isTimerRunning(control::Timer_adc));
    EXPECT_TRUE(b.view.isTimerRunning(control::Timer1));
    EXPECT_FALSE(b.view.isEnabled(control::Frame6));
    EXPECT_EQ(b.view.text(control::Text_adc), text::dashes);
    EXPECT_EQ(b.view.buttonFace(control::Command_YL), ButtonFace::Face);
    EXPECT_EQ(b.view.buttonFace(control::Command_QY), ButtonFace::Face);
}

TEST(Acquisition, TheAverageOfThreeSamplesShowsEveryThirdTick)
{
    Acquiring b;
    // With an averaging count of 3, Text_adc changes only on every third tick: 2 ticks give 0
    // updates, 3 give 1, and 6 give 2.
    b.view.setText(control::ComboBox_cj, QStringLiteral("3"));
    b.tick(2);
    EXPECT_EQ(b.adcUpdates(), 0);
    b.tick();
    EXPECT_EQ(b.adcUpdates(), 1);
    b.tick(3);
    EXPECT_EQ(b.adcUpdates(), 2);
    const int raw = std::lround(b.board->rawPressure());
    // The shown average must lie within 1 of the board's rounded raw pressure.
    EXPECT_NEAR(b.view.text(control::Text_adc).toInt(), raw, 1);
    EXPECT_NE(b.view.text(control::Text1_disp), text::dashes);
}

TEST(Acquisition, AnAveragingCountOfZeroShowsEverySample)
{
    Acquiring b;
    // A count of 0 means no averaging, so each of the 3 ticks updates Text_adc.
    b.view.setText(control::ComboBox_cj, QStringLiteral("0"));
    b.tick(3);
    EXPECT_EQ(b.adcUpdates(), 3);
}

TEST(Acquisition, BridgeModeShowsNoOutputValueAndTheCheckEverySecondTick)
{
    Acquiring b;
    b.view.setText(control::ComboBox_cj, QStringLiteral("1"));
    // Command_QY switches to bridge mode. With a count of 1, each tick updates Text_adc, which
    // gives 3 updates after 3 ticks.
    b.ops.acquisition().Command_QY_Click();
    b.tick();
    EXPECT_EQ(b.view.text(control::Text1_disp), text::dashes);
    EXPECT_EQ(b.view.statusText(), QString()); // the mode's status text is cleared first
    // The bridge check text appears on the second tick and is cleared again on the third.
    b.tick();
    EXPECT_TRUE(b.view.statusText().startsWith(text::commonModeVoltage)) << b.view.statusText().toStdString();
    b.tick();
    EXPECT_EQ(b.view.statusText(), QString());
    EXPECT_EQ(b.adcUpdates(), 3);
    const int raw = std::lround(b.board->rawBridge());
    EXPECT_NEAR(b.view.text(control::Text_adc).toInt(), raw, 1);
}

TEST(LiveConversion, ShowsTheSensorVoltageAndTheBar)
{
    Rx40mBench b;
    b.view.setValue(control::ComboBox_9k_vref, 0); // 2.4 V
    b.view.setValue(control::ComboBox_9K_PGA, 6);  // 64
    b.view.setText(control::Text_adc, QStringLiteral("-16384"));
    // -16384 is half of 32768, so the voltage is 0.5 × 2.4 V / 64 = 18.75 mV and the bar shows 50.
    // A value beyond the range afterwards leaves both unchanged.
    b.ops.acquisition().Text_adc_Change();
    EXPECT_EQ(b.view.text(control::BFB), QStringLiteral("S=18.75mV"));
    EXPECT_EQ(b.view.value(control::ProgressBar2), 50);

    b.view.setText(control::Text_adc, QStringLiteral("40000")); // outside the range: nothing changes
    b.ops.acquisition().Text_adc_Change();
    EXPECT_EQ(b.view.text(control::BFB), QStringLiteral("S=18.75mV"));
}

TEST(LiveConversion, InBridgeModeShowsTheSourceSideVoltage)
{
    Acquiring b;
    b.ops.acquisition().Command_QY_Click();
    b.view.setValue(control::ComboBox_9k_vref, 0);
    b.view.setText(control::ComboBox_si, QStringLiteral("750"));
    b.view.setText(control::Text_adc, QStringLiteral("-8192"));
    b.ops.acquisition().Text_adc_Change();
    // 8192/32768 * 2.4 * 2 + 750/4095 * 2.4
    EXPECT_EQ(b.view.text(control::BFB), QStringLiteral("(VI+)=1.640V"));
}

// One bridge-check input in millivolts, with the verdict text expected for it.
struct BridgeCase {
    int millivolts;
    const QString *verdict; // null: no verdict on a bound
};

TEST(BridgeCheck, AcceptsTheWindowAroundHalfTheReferenceBoundsExcluded)
{
    const QString none;
    // The bounds 1000 and 1400 get no verdict, while 999 and 1401 are too small and too large, and
    // the values between are accepted.
    const BridgeCase cases[] = {{999, &text::sourceTooSmall}, {1000, &none},           {1001, &text::sourceOk},
                                {1200, &text::sourceOk},      {1399, &text::sourceOk}, {1400, &none},
                                {1401, &text::sourceTooLarge}};
    for (const BridgeCase &c : cases) {
        Rx40mBench b;
        b.view.setValue(control::ComboBox_9k_vref, 0);
        b.view.setText(control::ComboBox_si, QStringLiteral("50"));
        const double sourceSide = 50 / 4095.0 * 2.4;
        // Works back from the wanted voltage to an adc reading: subtract the source side, 50/4095
        // × 2.4 V, then scale by 32768/2.4.
        const long adc = std::lround((c.millivolts / 1000.0 - sourceSide) / 2.4 * 32768);
        b.view.setText(control::Text_adc, QString::number(adc));
        b.view.showStatus(QString());
        // The status is cleared first, so the check's text is the only text shown.
        b.ops.acquisition().showBridgeCheck();
        EXPECT_EQ(b.view.statusText(),
                  text::commonModeVoltage + QString::number(c.millivolts / 1000.0) + QStringLiteral("V") + *c.verdict)
            << c.millivolts;
    }
}

TEST(Collect, TwoPointsGiveTheStraightLineAndTheBoardGetsIt)
{
    Acquiring b;
    // With item 5 at 2 and standards 0 and 1000, readings of 1000 and 3000 fit the line standard =
    // 0.5 × reading − 500. Item 22 is then -500, item 26 is 0.5, and items 30 and 34 are 0.
    b.setItem(5, QStringLiteral("2"));
    b.setItem(14, QStringLiteral("0"));
    b.setItem(16, QStringLiteral("1000"));
    b.view.setText(control::Text_adc, QStringLiteral("1000"));
    b.ops.acquisition().Command_rx9k_cj_Click(0);
    b.view.setText(control::Text_adc, QStringLiteral("3000"));
    // The second collect returns true once the fit is made. The readings land in items 6 and 8,
    // and the coefficients reach the board as floats.
    ASSERT_TRUE(b.ops.acquisition().Command_rx9k_cj_Click(1));
    EXPECT_EQ(b.item(6), QStringLiteral("1000"));
    EXPECT_EQ(b.item(8), QStringLiteral("3000"));
    EXPECT_EQ(b.item(22), QStringLiteral("-500"));
    EXPECT_EQ(b.item(26), QStringLiteral("0.5"));
    EXPECT_EQ(b.item(30), QStringLiteral("0"));
    EXPECT_EQ(b.item(34), QStringLiteral("0"));
    EXPECT_FLOAT_EQ(b.board->floatAt(22), -500.0f);
    EXPECT_FLOAT_EQ(b.board->floatAt(26), 0.5f);
    EXPECT_FLOAT_EQ(b.board->floatAt(30), 0.0f);
    EXPECT_FLOAT_EQ(b.board->floatAt(34), 0.0f);
}

TEST(Collect, PointsThatCannotBeFittedLeaveTheCoefficientsAlone)
{
    Acquiring b;
    // Four points that all read 0 cannot be fitted. The click returns false, shows fitImpossible,
    // keeps item 26 and sends no command containing OWIW.
    b.setItem(5, QStringLiteral("4"));
    for (int k = 0; k < 4; ++k)
        b.setItem(6 + 2 * k, QStringLiteral("0"));
    const QString a1 = b.item(26);
    b.clearRecord();
    b.view.setText(control::Text_adc, QStringLiteral("1000"));
    EXPECT_FALSE(b.ops.acquisition().Command_rx9k_cj_Click(0));
    EXPECT_EQ(b.view.statusText(), text::fitImpossible);
    EXPECT_EQ(b.item(26), a1);
    EXPECT_TRUE(b.commands().filter(QStringLiteral("OWIW")).isEmpty());
}

TEST(Collect, RefusedInBridgeMode)
{
    Acquiring b;
    b.ops.acquisition().Command_QY_Click();
    const QString before = b.item(6);
    b.view.setText(control::Text_adc, QStringLiteral("1234"));
    // In bridge mode, collect refuses with notPressureMode and item 6 keeps its value.
    EXPECT_FALSE(b.ops.acquisition().Command_rx9k_cj_Click(0));
    EXPECT_EQ(b.view.messages(), QStringList{text::notPressureMode});
    EXPECT_EQ(b.item(6), before);
}

TEST(Spread, ThreePointsOverZeroToAThousand)
{
    Rx40mBench b;
    b.readAll();
    // A range of 0 to 1000 over 3 points gives 0, 500 and 1000 in items 14, 16 and 18. Item 20 and
    // item 12, which held 777, both come back as 0.
    b.setItem(51, QStringLiteral("0"));
    b.setItem(53, QStringLiteral("1000"));
    b.setItem(12, QStringLiteral("777"));
    b.view.setText(control::ComboBox_num, QStringLiteral("3"));
    b.ops.acquisition().Command1_Click();
    EXPECT_EQ(b.item(14), QStringLiteral("0"));
    EXPECT_EQ(b.item(16), QStringLiteral("500"));
    EXPECT_EQ(b.item(18), QStringLiteral("1000"));
    EXPECT_EQ(b.item(20), QStringLiteral("0"));
    EXPECT_EQ(b.item(12), QStringLiteral("0"));
}

TEST(Spread, ARangeThatIsNoNumberChangesNothing)
{
    Rx40mBench b;
    b.readAll();
    // A range that is not a number stops the spread with spreadImpossible, and item 14 keeps its
    // value.
    b.setItem(51, QStringLiteral("Err"));
    const QString first = b.item(14);
    b.ops.acquisition().Command1_Click();
    EXPECT_EQ(b.view.messages(), QStringList{text::spreadImpossible});
    EXPECT_EQ(b.item(14), first);
}

} // namespace
} // namespace rx::rx40m::test
