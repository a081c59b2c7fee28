// The RX-40M board window as the program opens it: its controls, their
// rules in both directions, the timers and the window's own behaviour.

#include "rx40mwindowrig.h"

#include "rx40m/rx40mtexts.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace rx::rx40m::test {
namespace {

// More than 60 catalogued names must each match one widget of the expected kind. Item 7 has no
// box, while item 59 has one.
TEST(Rx40mWindow, EveryCataloguedNameIsOneControlOfItsKind)
{
    Rx40mWindowRig r;
    ASSERT_GT(control::catalogue().allNames().size(), 60u);
    r.expectCatalogueMatches(control::catalogue());
    // The catalogue knows no box at an address the board window does not keep.
    EXPECT_FALSE(control::catalogue().isKnown(control::item(7)));
    EXPECT_TRUE(control::catalogue().isKnown(control::item(59)));
}

TEST(Rx40mWindow, OpensWithItsCaptionListsAndInitialStates)
{
    Rx40mWindowRig r;
    EXPECT_EQ(r.window->objectName(), QStringLiteral("RX_40M"));
    EXPECT_EQ(r.window->windowTitle(), text::windowCaption);
    // The window opens hidden.
    EXPECT_FALSE(r.rig.window().isVisible());
    EXPECT_EQ(r.ctl<QGroupBox>(control::Frame6)->title(), QStringLiteral("采集非线性校准    步骤(6)"));

    auto entries = [&](const QString &name) {
        QStringList out;
        auto *box = r.ctl<QComboBox>(name);
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    EXPECT_EQ(entries(control::ComboBox_9k_vref).join(u','), QStringLiteral("2.4,2.6,2.9,3.3"));
    EXPECT_EQ(entries(control::ComboBox_9K_PGA).join(u','), QStringLiteral("1,2,4,8,16,32,64,128,256"));
    EXPECT_EQ(entries(control::ComboBox_odr).size(), 8);
    EXPECT_EQ(entries(control::ComboBox_si).size(), 22);
    EXPECT_EQ(entries(control::ComboBox_si).last(), QStringLiteral("1100"));
    EXPECT_EQ(r.ctl<QComboBox>(control::ComboBox_cj)->currentText(), QStringLiteral("3"));

    // Writing stays disabled until a read all, and Frame6 stays disabled until the acquisition
    // runs.
    EXPECT_FALSE(r.ctl(control::Command_rx9k_wr)->isEnabled());
    EXPECT_FALSE(r.ctl(control::Frame6)->isEnabled());
    EXPECT_EQ(r.state(control::Command_vx17), shell::StepState::Done);
    EXPECT_TRUE(r.ctl<shell::GuardedTimer>(control::Timer1)->isRunning());
    // The ammeter timer runs from the start every 300 ms.
    EXPECT_EQ(r.ctl<shell::GuardedTimer>(control::Timer1)->interval(), 300);
    // Items 1 and 22 have boxes but are hidden. Code box 40 is shown.
    EXPECT_TRUE(r.ctl(control::item(1))->isHidden());
    EXPECT_TRUE(r.ctl(control::item(22))->isHidden());
    EXPECT_FALSE(r.ctl(control::item(40))->isHidden());
    EXPECT_EQ(r.ctl(control::item(60))->toolTip(),
              QStringLiteral("校准值的增益系数,数据范围0-3.2767，出厂默认为1.0000"));
}

TEST(Rx40mWindow, TheAmmeterReadOutShowsTheLoopCurrent)
{
    Rx40mWindowRig r;
    r.tick(control::Timer1);
    const double shown = r.text(control::Text_AMP).toDouble();
    // One Timer1 tick puts the loop current, within 0.002 mA, into Text_AMP with three decimals.
    EXPECT_NEAR(shown, r.rig.bench.adapter().trueOutput(r.rig.now()), 0.002);
    EXPECT_EQ(r.text(control::Text_AMP).section(u'.', 1).size(), 3);
}

TEST(Rx40mWindow, TypedItemsRunTheTableRules)
{
    Rx40mWindowRig r;
    // A point count of 1 is raised to 2, and ComboBox_num follows. Only the first two collect
    // buttons are enabled, so collect(1) is enabled and collect(2) is not.
    r.type(5, QStringLiteral("1"));
    EXPECT_EQ(r.item(5), QStringLiteral("2"));
    EXPECT_EQ(r.ctl<QComboBox>(control::ComboBox_num)->currentText(), QStringLiteral("2"));
    QWidget *frame6 = r.ctl(control::Frame6);
    EXPECT_FALSE(r.ctl(control::collect(2))->isEnabledTo(frame6));
    EXPECT_TRUE(r.ctl(control::collect(1))->isEnabledTo(frame6));

    // An out-of-range value only warns; the typed text stays.
    r.type(44, QStringLiteral("40000"));
    EXPECT_EQ(r.rig.messages(), text::outOfRange);
    EXPECT_EQ(r.item(44), QStringLiteral("40000"));

    // Item 2 holds the index into the PGA list, so 5 selects "32". Likewise ODR index 6 writes
    // item 3 = 6. Point index 3 writes item 5 = 4 and enables collect(3).
    r.type(2, QStringLiteral("5"));
    EXPECT_EQ(r.ctl<QComboBox>(control::ComboBox_9K_PGA)->currentText(), QStringLiteral("32"));
    r.choose(control::ComboBox_odr, 6);
    EXPECT_EQ(r.item(3), QStringLiteral("6"));
    r.choose(control::ComboBox_num, 3);
    EXPECT_EQ(r.item(5), QStringLiteral("4"));
    EXPECT_TRUE(r.ctl(control::collect(3))->isEnabledTo(frame6));
}

TEST(Rx40mWindow, TheSourceListShowsItsCurrentInTheToolTip)
{
    Rx40mWindowRig r;
    r.choose(control::ComboBox_9k_vref, 0);
    // In the source list, index 14 is 750.
    r.choose(control::ComboBox_si, 14); // 750
    EXPECT_EQ(r.ctl(control::ComboBox_si)->toolTip(), QStringLiteral("恒流值=0.44mA"));
}

TEST(Rx40mWindow, ReadAllFillsTheBoxesAndEnablesWriting)
{
    Rx40mWindowRig r;
    r.click(control::Command_rx9k_rd);
    EXPECT_EQ(r.status(), text::readAllDone);
    // Read all shows the board type 40 in item 0, and the reference list follows saved byte 1.
    EXPECT_EQ(r.item(0), QStringLiteral("40"));
    EXPECT_EQ(r.item(40), QString::number(r.board->u16At(40)));
    EXPECT_TRUE(r.ctl(control::Command_rx9k_wr)->isEnabled());
    EXPECT_EQ(r.ctl<QComboBox>(control::ComboBox_9k_vref)->currentIndex(), r.board->savedByte(1));
}

TEST(Rx40mWindow, ADoubleClickOnACodeWritesIt)
{
    Rx40mWindowRig r;
    r.click(control::Command_rx9k_rd);
    r.click(control::Command_20maout);
    r.type(42, QStringLiteral("17001"));
    r.rig.forgetSent();
    // A real mouse double-click takes the same path. 17001 goes out as 105 + 66·256.
    QTest::mouseDClick(r.ctl(control::item(42)), Qt::LeftButton);
    EXPECT_EQ(r.rig.log(), QStringList{QStringLiteral("OWIWA=42N=1D=105E=66")});
}

TEST(Rx40mWindow, AcquisitionColoursAndTimers)
{
    Rx40mWindowRig r;
    // Acquisition first refuses without a read all.
    r.click(control::Command_adc_en);
    EXPECT_EQ(r.rig.messages(), text::needReadAll);
    r.click(control::Command_rx9k_rd);
    r.click(control::Command_adc_en);
    EXPECT_EQ(r.state(control::Command_adc_en), shell::StepState::Done);
    EXPECT_EQ(r.state(control::Command_YL), shell::StepState::Done);
    EXPECT_TRUE(r.ctl(control::Frame6)->isEnabled());
    // Turning it on stops the ammeter timer and enables Frame6. After three Timer_adc ticks the
    // readout and the BFB label ("S=…") are filled.
    EXPECT_FALSE(r.ctl<shell::GuardedTimer>(control::Timer1)->isRunning());
    r.tick(control::Timer_adc);
    r.tick(control::Timer_adc);
    r.tick(control::Timer_adc);
    EXPECT_NE(r.text(control::Text_adc), text::dashes);
    EXPECT_TRUE(r.ctl<QLabel>(control::BFB)->text().startsWith(QStringLiteral("S=")))
        << r.ctl<QLabel>(control::BFB)->text().toStdString();
    // A second click turns it off and disables Frame6 again.
    r.click(control::Command_adc_en);
    EXPECT_EQ(r.state(control::Command_adc_en), shell::StepState::Face);
    EXPECT_FALSE(r.ctl(control::Frame6)->isEnabled());
}

TEST(Rx40mWindow, TheFirstStatusPanelTakesTheWidthTheOthersLeave)
{
    Rx40mWindowRig r;
    r.window->resize(1100, 700);
    QCoreApplication::processEvents();
    auto *panel1 = r.window->statusBar1()->findChild<QLabel *>(QStringLiteral("StatusBar1_Panel1"));
    auto *panel2 = r.window->statusBar1()->findChild<QLabel *>(QStringLiteral("StatusBar1_Panel2"));
    auto *panel3 = r.window->statusBar1()->findChild<QLabel *>(QStringLiteral("StatusBar1_Panel3"));
    ASSERT_TRUE(panel1 && panel2 && panel3);
    // The three panels share the window width to within 30 pixels, and panel 1 takes more than
    // four times the width of panel 2.
    EXPECT_NEAR(panel1->width() + panel2->width() + panel3->width(), r.window->width(), 30);
    EXPECT_GT(panel1->width(), panel2->width() * 4);
}

} // namespace
} // namespace rx::rx40m::test
