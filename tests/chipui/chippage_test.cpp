// The chip operations as the operator starts them from the main window,
// against the simulated chip on virtual time.
#include "chipwindow.h"
#include "postclick.h"

#include "chip/communicationtest.h"
#include "chip/dacoutputtest.h"
#include "chip/eepromburn.h"
#include "chip/fullread.h"
#include "chip/registermap.h"
#include "sim/simfaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace rx::chipuitest {
using rx::testsupport::postClick;

namespace {

using shell::StepState;

class ChipPageOnSim : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w.startAndActivate()); }

    void fullRead()
    {
        w.control(QStringLiteral("Command_OWI_READ"))->click();
        ASSERT_EQ(w.window().statusText(), chip::FullRead::readDoneText);
    }
    QComboBox *list(const char *name) { return w.control<QComboBox>(QString::fromLatin1(name)); }
    QStringList sent() { return w.rig.log(); }

    ChipWindow w;
};

TEST_F(ChipPageOnSim, FullReadFillsImageGreensStepThreeAndRefreshesGridAndOptionPage)
{
    w.chip().pokeRegister(0xA2, 0x13);
    w.chip().pokeRegister(0xA6, 0xE1);
    w.chip().pokeRegister(0xB2, 0x5C);
    w.image().set(0x50, 0x77);

    fullRead();

    for (int a = 0x80; a <= 0xDB; ++a)
        EXPECT_EQ(w.image().at(a), w.chip().registerValue(a, w.now())) << "0x" << std::hex << a;
    EXPECT_EQ(w.image().at(0x50), 0x77) << "outside the read";
    EXPECT_EQ(shell::stepState(w.control(QStringLiteral("Command_OWI_READ"))), StepState::Done);
    EXPECT_EQ(shell::stepState(w.control(QStringLiteral("Command_WR_ACT"))), StepState::Done);
    EXPECT_TRUE(w.control(QStringLiteral("Command_OWI_READ"))->isEnabled());
    EXPECT_EQ(w.window().progressBar()->value(), 0);

    // The grid shows the image, without leading zeros.
    EXPECT_EQ(w.cell(0xB2)->text(), QStringLiteral("5C"));
    EXPECT_EQ(w.cell(0x50)->text(), QStringLiteral("77"));
    // The option page shows the fields, and the step twins follow.
    EXPECT_EQ(list("Combo_OUT_MODE")->currentText(), QStringLiteral("电流环输出"));
    EXPECT_EQ(list("Combo_ref_select")->currentText(), QStringLiteral("VREFP输出2.5V"));
    EXPECT_EQ(list("Combo_EXT_TEMP")->currentText(), QStringLiteral("外部温度传感器"));
    EXPECT_EQ(list("Combo_GAIN_T")->currentIndex(), 3);
    EXPECT_EQ(list("Combo_RAW_T")->currentText(), QStringLiteral("未校准TADC存入"));
    EXPECT_EQ(list("Combo_GAIN_T_set")->currentIndex(), 3);
    EXPECT_EQ(list("Combo_EXT_TEMP_set")->currentIndex(), 1);
    EXPECT_EQ(list("Combo_ref_set")->currentIndex(), 1);
}

TEST_F(ChipPageOnSim, UnreachableBoardLeavesStepThreeAndTheImageAlone)
{
    w.chip().setSilent(true);
    const chip::RamImage before = w.image();
    w.control(QStringLiteral("Command_OWI_READ"))->click();
    EXPECT_EQ(w.image(), before);
    EXPECT_EQ(shell::stepState(w.control(QStringLiteral("Command_OWI_READ"))), StepState::Face);
    EXPECT_TRUE(w.control(QStringLiteral("Command_OWI_READ"))->isEnabled());
}

TEST_F(ChipPageOnSim, BurnLeavesEepromEqualToRegistersAndGreensTheButton)
{
    fullRead();
    // A new clamp code typed into the grid and written to the chip.
    w.page->grid().MSFlexGrid2_Click(0xA7 / 16 + 1, 0xA7 % 16 + 1);
    auto *text2 = w.control<QLineEdit>(QStringLiteral("Text2"));
    text2->clear();
    QTest::keyClicks(text2, QStringLiteral("28"));
    ASSERT_EQ(w.image().at(0xA7), 0x28);
    w.page->grid().WR_RAM_Click();

    w.control(QStringLiteral("Command_EEPROM_WR"))->click();

    EXPECT_EQ(w.window().statusText(), chip::EepromBurn::doneText);
    EXPECT_EQ(shell::stepState(w.control(QStringLiteral("Command_EEPROM_WR"))), StepState::Done);
    EXPECT_TRUE(w.control(QStringLiteral("Command_EEPROM_WR"))->isEnabled());
    EXPECT_EQ(shell::stepState(w.control(QStringLiteral("Command_OWI_READ"))), StepState::Face);
    for (int a = 0; a <= 0xFF; ++a) {
        if (chip::isEepromBacked(a)) {
            EXPECT_EQ(w.chip().eepromValue(a, w.now()), w.chip().registerValue(a, w.now())) << "0x" << std::hex << a;
        }
    }
    EXPECT_EQ(w.chip().eepromValue(0xA7, w.now()), 0x28);
}

TEST_F(ChipPageOnSim, BurnThatNeverFinishesTurnsTheButtonRed)
{
    fullRead();
    w.chip().setBurnStuck(true);
    w.control(QStringLiteral("Command_EEPROM_WR"))->click();
    EXPECT_EQ(w.window().statusText(), chip::EepromBurn::notFinishedText);
    EXPECT_EQ(shell::stepState(w.control(QStringLiteral("Command_EEPROM_WR"))), StepState::Failed);
    EXPECT_TRUE(w.control(QStringLiteral("Command_EEPROM_WR"))->isEnabled());
}

TEST_F(ChipPageOnSim, OptionPagePackWritesOnlyTheImageAndModeRegister)
{
    list("Combo_OUT_MODE")->setCurrentIndex(3);
    list("Combo_ref_select")->setCurrentIndex(1);
    list("Combo_IEXC1")->setCurrentIndex(2);
    list("Combo_IEXC2")->setCurrentIndex(15);
    w.control<QCheckBox>(QStringLiteral("Check_JEFT_dis"))->setChecked(true);
    w.image().set(0xA5, 0xFF); // reserved bits are cleared by the pack

    w.control(QStringLiteral("Command_gengxin_ram"))->click();

    EXPECT_EQ(w.image().at(0xA2), 0x80 | 0x10 | 0x03);
    EXPECT_EQ(w.image().at(0xA3), 0x2F);
    EXPECT_EQ(w.image().at(0xA5) & 0x38, 0);
    EXPECT_EQ(w.cell(0xA2)->text(), QStringLiteral("93")) << "the grid is refreshed";
    EXPECT_EQ(sent(), QStringList{QStringLiteral("OWIWA=48N=0D=0")}) << "only register 0x30 goes to the chip";
}

TEST_F(ChipPageOnSim, MirroredListsFollowEachOther)
{
    list("Combo_IEXC1")->setCurrentIndex(5);
    EXPECT_EQ(list("Combo_IEXC1_set")->currentIndex(), 5);
    list("Combo_IEXC1_set")->setCurrentIndex(7);
    EXPECT_EQ(list("Combo_IEXC1")->currentIndex(), 7) << "both ways";
    list("Combo_GAIN_P")->setCurrentIndex(4);
    EXPECT_EQ(list("Combo_sp_pga")->currentIndex(), 4);
    list("Combo_sp_pga")->setCurrentIndex(6);
    EXPECT_EQ(list("Combo_GAIN_P")->currentIndex(), 6) << "the step's own handler copies back";
}

TEST_F(ChipPageOnSim, ChecksumOfAZeroImageIsShown)
{
    w.control(QStringLiteral("Command_CRC"))->click();
    EXPECT_EQ(w.rig.prompt.messages, QStringList{QStringLiteral("CRC:0000")});
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(ChipPageOnSim, DacOutputRefusesACodeOutsideTheRange)
{
    w.control<QLineEdit>(QStringLiteral("Text_dac"))->setText(QStringLiteral("70000"));
    w.control(QStringLiteral("Command_dac__wr"))->click();
    EXPECT_EQ(w.rig.prompt.messages, QStringList{chip::dacCodeRefusedText});
    EXPECT_TRUE(sent().isEmpty());

    w.rig.prompt.messages.clear();
    w.control<QLineEdit>(QStringLiteral("Text_dac"))->setText(QStringLiteral("1000"));
    w.control(QStringLiteral("Command_dac__wr"))->click();
    EXPECT_TRUE(w.rig.prompt.messages.isEmpty());
    EXPECT_EQ(w.image().at(0x12), 0x03);
    EXPECT_EQ(w.image().at(0x13), 0xE8);
}

// Other clicks made during the endless test start nothing inside it; they are
// carried out, in order, once it has stopped.
TEST_F(ChipPageOnSim, CommunicationTestStopsOnItsButtonAndRunsOtherClicksAfterIt)
{
    w.window().show();
    QApplication::processEvents();
    // The test's re-activation is step 3's, which needs the output chosen;
    // with the configuration read, it does not read it again.
    w.control(QStringLiteral("Command_dianliu"))->click();
    w.control(QStringLiteral("Command_WR_ACT"))->click();
    ASSERT_EQ(shell::stepState(w.control(QStringLiteral("Command_OWI_READ"))), StepState::Done);
    w.rig.forgetSent();
    QPushButton *test = w.control(QStringLiteral("Command_DAC_WRITE"));
    // Queued clicks reach the window while the test runs.
    postClick(w.control(QStringLiteral("Command_OWI_READ")));
    postClick(test);

    test->click();

    EXPECT_FALSE(w.page->communicationTestRunning());
    EXPECT_EQ(test->text(), QStringLiteral("通信测试"));
    EXPECT_TRUE(w.rig.prompt.messages.isEmpty()) << w.rig.prompt.messages.join(u'|').toStdString();
    // A full read that finds the chip reads its groups; one that does not
    // (the test leaves the chip out of its command mode) stops after reading
    // 0xCF, which the test's re-activation reads as well.
    const QString firstGroup = QStringLiteral("OWIRA=128N=3"), reachable = QStringLiteral("OWIRA=207N=0");
    EXPECT_FALSE(sent().contains(firstGroup)) << "the full read ran inside the test";
    const qsizetype reachableInside = sent().count(reachable);
    EXPECT_GE(sent().count(QStringLiteral("OWIWA=97N=0D=93")), 1) << "at least one cycle ran";

    QApplication::processEvents(); // the test has ended: the kept click goes on
    EXPECT_EQ(sent().count(reachable), reachableInside + 1) << "the full read's click was lost";
}

// The stop button acts in the wait of the step it was clicked in: the test
// ends before its next step, not at the end of a cycle.
TEST_F(ChipPageOnSim, CommunicationTestStopsAtTheNextStep)
{
    w.window().attachIdleHooks(nullptr); // waits let events run, as in the program
    w.window().show();
    QApplication::processEvents();
    w.control(QStringLiteral("Command_dianliu"))->click(); // the re-activation needs the output chosen
    w.rig.forgetSent();
    QPushButton *test = w.control(QStringLiteral("Command_DAC_WRITE"));
    postClick(test);                             // taken in by the first wait of the first cycle
    w.rig.bench.adapter().faults().lateMs = 100; // a wait long enough to let events run
    w.rig.bench.adapter().faults().late = 1;

    test->click();

    EXPECT_FALSE(w.page->communicationTestRunning());
    EXPECT_FALSE(sent().contains(QStringLiteral("OWIWA=97N=0D=93"))) << sent().join(u' ').toStdString();
    EXPECT_TRUE(w.rig.prompt.messages.isEmpty()) << w.rig.prompt.messages.join(u'|').toStdString();
}

} // namespace
} // namespace rx::chipuitest
