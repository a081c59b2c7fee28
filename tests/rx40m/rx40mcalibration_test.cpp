// A whole RX-40M board calibration through the window, as an operator runs
// it on the bench: DAC calibration through an output stage with errors,
// four points at four pressures, write all, and the board's output
// afterwards, also after a power cycle.

#include "rx40mwindowrig.h"

#include "rx40m/rx40mtexts.h"
#include "sim/simsensor.h"

#include <cmath>

namespace rx::rx40m::test {
namespace {

struct Bench : Rx40mWindowRig {
    Bench()
    {
        board->setStageErrors(0.005, 0.05); // +0.5 % and +0.05 mA
        click(control::Command_rx9k_rd);
    }
};

TEST(Rx40mCalibration, TheDacCalibrationPutsTheOutputsOnFourAndTwentyMilliamps)
{
    Bench b;
    b.click(control::Command_rx9k_dacjz);
    ASSERT_EQ(b.status(), text::dacCalibrated);
    b.click(control::Command_4maout);
    EXPECT_NEAR(b.loopCurrent(), 4.0, 0.005);
    b.click(control::Command_20maout);
    EXPECT_NEAR(b.loopCurrent(), 20.0, 0.005);
    // The codes are saved: after a power cycle the board drives them again.
    b.powerCycle();
    EXPECT_EQ(QString::number(b.board->u16At(40)), b.item(40));
    EXPECT_EQ(QString::number(b.board->u16At(42)), b.item(42));
}

TEST(Rx40mCalibration, FourPointsMakeTheOutputMatchTheStandardValues)
{
    Bench b;
    b.click(control::Command_rx9k_dacjz);
    ASSERT_EQ(b.status(), text::dacCalibrated);

    b.type(44, QStringLiteral("0"));
    b.type(46, QStringLiteral("10000"));
    b.type(51, QStringLiteral("0"));
    b.type(53, QStringLiteral("9000"));
    b.choose(control::ComboBox_num, 3); // four points
    b.click(control::Command1);         // 0, 3000, 6000, 9000
    ASSERT_EQ(b.item(20), QStringLiteral("9000"));

    const double pressures[4] = {0.0, 0.3, 0.65, 1.0};
    b.click(control::Command_adc_en);
    ASSERT_EQ(b.state(control::Command_adc_en), shell::StepState::Done);
    for (int k = 0; k < 4; ++k) {
        b.rig.bench.sensor().setPressure(pressures[k]);
        for (int tick = 0; tick < 6; ++tick)
            b.tick(control::Timer_adc);
        b.click(control::collect(k));
    }
    b.click(control::Command_rx9k_wr);
    ASSERT_EQ(b.status(), text::writeAllDone);

    auto outputsMatch = [&](const char *when) {
        for (int k = 0; k < 4; ++k) {
            b.rig.bench.sensor().setPressure(pressures[k]);
            const double expected = 4.0 + 16.0 * b.item(14 + 2 * k).toDouble() / 10000.0;
            EXPECT_NEAR(b.loopCurrent(), expected, 0.0002 * 16.0) << when << " point " << k;
        }
    };
    outputsMatch("after write all");
    b.powerCycle();
    outputsMatch("after a power cycle");
}

TEST(Rx40mCalibration, ZeroClearTakesTheOffsetOutOfTheZeroPoint)
{
    Bench b;
    b.click(control::Command_rx9k_dacjz);
    // A board showing 4012 at zero pressure on a 4000-20000 range: 4.012 mA.
    b.type(44, QStringLiteral("4000"));
    b.type(46, QStringLiteral("20000"));
    b.type(51, QStringLiteral("4000"));
    b.type(48, QStringLiteral("0"));
    b.type(60, QStringLiteral("1.0000"));
    b.type(5, QStringLiteral("2"));
    b.type(6, QStringLiteral("0"));
    b.type(8, QStringLiteral("10000"));
    b.type(14, QStringLiteral("0"));
    b.type(16, QStringLiteral("0"));
    b.click(control::Command_rx9k_wr); // a0 = a1 = 0: the output value is the offset
    b.type(62, QStringLiteral("4012"));
    b.click(control::Command_rx9k_wr);
    ASSERT_EQ(b.status(), text::writeAllDone);
    ASSERT_NEAR(b.loopCurrent(), 4.012, 0.002);

    b.click(control::Command_clear);
    // What the ammeter showed, 4.012 give or take its last digit, is cleared.
    const int shown = static_cast<int>(std::lround(b.text(control::Text_AMP).toDouble() * 1000));
    EXPECT_NEAR(shown, 4012, 1);
    EXPECT_EQ(b.item(48), QString::number(4000 - shown));
    EXPECT_EQ(b.ctl<QAbstractButton>(control::Command_clear)->text(), text::zeroCleared);
    EXPECT_NEAR(b.loopCurrent(), 4.000, 0.002);
    b.powerCycle();
    EXPECT_NEAR(b.loopCurrent(), 4.000, 0.002);
}

TEST(Rx40mCalibration, ZeroClearWaitsForASteadyAmmeter)
{
    Bench b;
    b.type(51, QStringLiteral("4000"));
    b.click(control::Command_4maout);
    b.loopCurrent();
    b.rig.bench.adapter().setMeterNoise(0.05);
    b.rig.prompt.messages.clear();
    b.rig.forgetSent();
    b.click(control::Command_clear);
    EXPECT_EQ(b.rig.messages(), text::ammeterUnstable);
    EXPECT_EQ(b.item(48), QStringLiteral("0"));
    EXPECT_TRUE(b.rig.log().filter(QStringLiteral("OWIW")).isEmpty());

    b.rig.bench.adapter().setMeterNoise(0.0);
    b.rig.prompt.messages.clear();
    b.click(control::Command_clear);
    EXPECT_TRUE(b.rig.prompt.messages.isEmpty()) << b.rig.messages().toStdString();
    EXPECT_NE(b.item(48), QStringLiteral("0"));
}

} // namespace
} // namespace rx::rx40m::test
