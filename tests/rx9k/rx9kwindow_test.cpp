// The RX-9K board window as program RX-9KW opens it, and a whole calibration
// through it on the bench.

#include "rx9kwindowrig.h"

#include "rx9k/rx9ktexts.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace rx::rx9k::test {
namespace {

TEST(Rx9kWindow, EveryCataloguedNameIsOneControlOfItsKind)
{
    Rx9kWindowRig r;
    // Requiring more than 80 names keeps an empty catalogue from passing before each name is
    // matched to one control of its kind.
    ASSERT_GT(control::catalogue().allNames().size(), 80u);
    r.expectCatalogueMatches(control::catalogue());
}

TEST(Rx9kWindow, OpensWithItsCaptionListsAndStates)
{
    Rx9kWindowRig r;
    EXPECT_EQ(r.window->objectName(), QStringLiteral("RX9K"));
    EXPECT_EQ(r.window->windowTitle(), text::windowCaption);
    EXPECT_EQ(r.ctl<QGroupBox>(control::Frame4)->title(), QStringLiteral("输出设置  步骤3)"));
    auto *odr = r.ctl<QComboBox>(control::ComboBox_odr);
    // The ODR list has 16 entries with both of the last two 禁用, and PGA entry 15 is 1禁用BUFFER, the
    // entry the live test reads as a gain of 1.
    ASSERT_EQ(odr->count(), 16);
    EXPECT_EQ(odr->itemText(14), QStringLiteral("禁用"));
    EXPECT_EQ(odr->itemText(15), QStringLiteral("禁用"));
    EXPECT_EQ(r.ctl<QComboBox>(control::ComboBox_9K_PGA)->itemText(15), QStringLiteral("1禁用BUFFER"));
    EXPECT_EQ(r.ctl<QComboBox>(control::ComboBox_si)->itemText(1), QStringLiteral("050uA"));
    EXPECT_EQ(r.ctl<QComboBox>(control::ComboBox_us_unit)->count(), 19);
    EXPECT_FALSE(r.ctl(control::item(8))->isEnabled());
    EXPECT_FALSE(r.ctl(control::Command_rx9k_wr)->isEnabled());
    EXPECT_TRUE(r.ctl(control::ComboBox_outtype)->isHidden());
    EXPECT_EQ(r.state(control::Command_vx17), shell::StepState::Done);
    EXPECT_TRUE(r.ctl<shell::GuardedTimer>(control::Timer1)->isRunning());
}

TEST(Rx9kWindow, TypedItemsAndChosenEntriesFollowEachOther)
{
    Rx9kWindowRig r;
    // Typing and choosing go through the real widgets: item 26 set to 1 disables item 27, and
    // choosing xfen entry 0 writes 0 back into item 26.
    r.type(26, QStringLiteral("1"));
    EXPECT_FALSE(r.ctl(control::item(27))->isEnabled());
    r.choose(control::ComboBox_xfen, 0);
    EXPECT_EQ(r.item(26), QStringLiteral("0"));
    EXPECT_TRUE(r.ctl(control::item(27))->isEnabled());
    // Entry 2 of the count list is a count of 3, so zero 0 and full 1000 give a step of 500 and
    // item 15 = 4 × 500 = 2000.
    r.choose(control::ComboBox_num, 2);
    r.type(4, QStringLiteral("0"));
    r.type(5, QStringLiteral("1000"));
    EXPECT_EQ(r.item(15), QStringLiteral("2000"));
    r.click(control::Command2);
    EXPECT_EQ(r.item(2), QStringLiteral("9"));
}

// Sets the board's stage errors and reads the table in the constructor, so every calibration test
// starts from a finished read all.
struct CalibrationBench : Rx9kWindowRig {
    CalibrationBench()
    {
        board->setStageErrors(0.005, 0.05);
        click(control::Command_rx9k_rd);
    }
};

TEST(Rx9kCalibration, TheDacCalibrationPutsTheOutputsOnFourAndTwentyMilliamps)
{
    CalibrationBench b;
    ASSERT_EQ(b.status(), text::readAllDone);
    b.click(control::Command_rx9k_dacjz);
    ASSERT_EQ(b.status(), text::dacCalibrated);
    b.click(control::Command_4maout);
    // After DAC calibration the fixed outputs land within 0.005 mA of 4 and 20 mA although the
    // board has stage errors.
    EXPECT_NEAR(b.loopCurrent(), 4.0, 0.005);
    b.click(control::Command_20maout);
    EXPECT_NEAR(b.loopCurrent(), 20.0, 0.005);
}

TEST(Rx9kCalibration, NormalisationAndFivePointsMakeTheOutputMatch)
{
    CalibrationBench b;
    b.click(control::Command2); // the pressure preset
    b.click(control::Command_rx9k_dacjz);
    ASSERT_EQ(b.status(), text::dacCalibrated);
    b.type(21, QStringLiteral("0"));
    b.type(22, QStringLiteral("10000"));
    b.choose(control::ComboBox_num, 4); // five points
    b.type(4, QStringLiteral("0"));
    b.type(5, QStringLiteral("10000")); // 0, 2500 ... 10000

    b.click(control::Command_adc_en);
    ASSERT_EQ(b.state(control::Command_adc_en), shell::StepState::Done);
    b.rig.bench.sensor().setPressure(0.0);
    b.click(control::Command4);
    b.rig.bench.sensor().setPressure(1.0);
    b.click(control::Command5);
    // Each point is collected after one ADC tick at its pressure, so the live value behind collect
    // belongs to that pressure.
    const double pressures[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
    for (int k = 0; k < 5; ++k) {
        b.rig.bench.sensor().setPressure(pressures[k]);
        b.tick(control::Timer_adc);
        b.click(control::collect(k));
    }
    b.click(control::Command_rx9k_wr);
    ASSERT_EQ(b.status(), text::writeAllDone);

    auto outputsMatch = [&](const char *when) {
        for (int k = 0; k < 5; ++k) {
            b.rig.bench.sensor().setPressure(pressures[k]);
            // The expected loop current is 4 mA plus 16 mA times the point's standard value over
            // 10000: the point at 5000 should give 12 mA, within 0.0002 × 16 = 0.0032 mA.
            const double expected = 4.0 + 16.0 * b.item(11 + k).toDouble() / 10000.0;
            EXPECT_NEAR(b.loopCurrent(), expected, 0.0002 * 16.0) << when << " point " << k;
        }
    };
    outputsMatch("after write all");
    // Repeating the check after a power cycle shows the output then comes from what write all
    // saved.
    b.powerCycle();
    outputsMatch("after a power cycle");
}

} // namespace
} // namespace rx::rx9k::test
