// Read all, apply settings and write all against the simulated RX-40M board,
// and the data table's rules.

#include "rx40mbench.h"

#include "rx40m/rx40mtexts.h"

namespace rx::rx40m::test {
namespace {

// Seeds five items through the board's own write path, then checks what read all shows: the U16
// 12345 at 60 appears as 1.2345, so that item is shown divided by 10000, while item 0 shows 40
// although it was never stored.
TEST(ReadAll, FillsTheTableAsTheBoardHoldsIt)
{
    Rx40mBench b;
    b.store(60, QStringLiteral("12345"), QStringLiteral("U16"));
    b.store(40, QStringLiteral("3600"), QStringLiteral("U16"));
    b.store(22, QStringLiteral("1.5"), QStringLiteral("UF"));
    b.store(5, QStringLiteral("3"), QStringLiteral("U8"));
    b.store(2, QStringLiteral("6"), QStringLiteral("U8"));

    ASSERT_TRUE(b.ops.transfer().Command_rx9k_rd_Click());
    EXPECT_EQ(b.item(60), QStringLiteral("1.2345"));
    EXPECT_EQ(b.item(40), QStringLiteral("3600"));
    EXPECT_EQ(b.item(22), QStringLiteral("1.5"));
    EXPECT_EQ(b.item(0), QStringLiteral("40"));
    // Lists follow their items: item 5 holding 3 sets the count list to 3, and item 2 holding 6
    // picks the PGA entry 64.
    EXPECT_EQ(b.view.text(control::ComboBox_num), QStringLiteral("3"));
    EXPECT_EQ(b.view.text(control::ComboBox_9K_PGA), QStringLiteral("64"));
    EXPECT_TRUE(b.view.isEnabled(control::Command_rx9k_wr));
    EXPECT_TRUE(b.view.isEnabled(control::Command_rx9k_rd));
    EXPECT_EQ(b.view.statusText(), text::readAllDone);
    EXPECT_EQ(b.view.text(control::Text_AMP), text::dashes);
    // Read all ends with command 93, and its progress bar climbs to its maximum of 135 before
    // dropping back to 0, which is why the second-to-last progress value is the one compared.
    EXPECT_EQ(b.commands().last(), QStringLiteral("OWIWA=255N=0D=93"));
    EXPECT_EQ(b.view.progressMaximum, 135);
    ASSERT_GE(b.view.progress.size(), 2u);
    EXPECT_EQ(b.view.progress[b.view.progress.size() - 2], 135);
    EXPECT_EQ(b.view.progress.back(), 0);
    EXPECT_TRUE(b.view.messages().isEmpty());
}

// With the board silent the connection sends AVS_MA1 once and then the type read five times before
// reporting that no board answered; write all stays disabled.
TEST(ReadAll, ASilentBoardCostsFiveAttemptsAndOneAdapterModeCommand)
{
    Rx40mBench b;
    b.board->setFault(sim::SimBoardFirmware::Fault::Silent);
    EXPECT_FALSE(b.ops.transfer().Command_rx9k_rd_Click());
    EXPECT_EQ(b.commands().count(QStringLiteral("AVS_MA1")), 1);
    EXPECT_EQ(b.commands().count(QStringLiteral("OWIRA=0N=0")), 5);
    EXPECT_EQ(b.view.messages(), QStringList{text::noBoard});
    EXPECT_FALSE(b.view.isEnabled(control::Command_rx9k_wr));
}

TEST(ReadAll, StopsWhenTheProductTypeCannotBeRead)
{
    Rx40mBench b;
    int typeReads = 0;
    // Lets the first type read through and answers only the second with Err, so the connection
    // succeeds and read all itself fails; read all stays clickable for another try.
    b.filter = [&](const QString &command, const QString &reply) {
        return command == QLatin1String("OWIRA=0N=0") && ++typeReads == 2 ? QStringLiteral("Err") : reply;
    };
    EXPECT_FALSE(b.ops.transfer().Command_rx9k_rd_Click());
    EXPECT_EQ(b.view.messages(), QStringList{text::readFailed});
    EXPECT_TRUE(b.view.isEnabled(control::Command_rx9k_rd));
    EXPECT_FALSE(b.view.isEnabled(control::Command_rx9k_wr));
}

TEST(ReadAll, AnItemThatFailsShowsErrAndWriteAllWillNotSendIt)
{
    Rx40mBench b;
    b.store(40, QStringLiteral("3600"), QStringLiteral("U16"));
    // Only the read of address 40 fails; the box shows Err and the status line names the item as
    // DA_L(40) instead of giving the done text.
    b.filter = [](const QString &command, const QString &reply) {
        return command == QLatin1String("OWIRA=40N=1") ? QStringLiteral("Err") : reply;
    };
    EXPECT_FALSE(b.ops.transfer().Command_rx9k_rd_Click());
    EXPECT_EQ(b.item(40), QStringLiteral("Err"));
    EXPECT_TRUE(b.view.statusText().contains(QStringLiteral("DA_L(40)"))) << b.view.statusText().toStdString();
    EXPECT_NE(b.view.statusText(), text::readAllDone);
    // Dropping the filter and the record lets the following write all start on a working link, so
    // any refusal comes from the Err box alone.
    b.filter = nullptr;
    b.clearRecord();

    // Write all checks every box before sending: one non-number rejects the whole write with a
    // single message naming DA_L(40), no OWI command goes out, and the saved 3600 stays.
    EXPECT_FALSE(b.ops.transfer().Command_rx9k_wr_Click());
    ASSERT_EQ(b.view.messages().size(), 1);
    EXPECT_TRUE(b.view.messages()[0].startsWith(text::itemsNotNumbers));
    EXPECT_TRUE(b.view.messages()[0].contains(QStringLiteral("DA_L(40)")));
    EXPECT_TRUE(b.commands().filter(QStringLiteral("OWI")).isEmpty()) << b.commands().join(u' ').toStdString();
    EXPECT_EQ(b.savedS16(40), 3600);
}

TEST(WriteAll, SavesTheTableWithTheRx40mTypeCode)
{
    Rx40mBench b;
    // A stored type code of 41 is read back and shown as it is; write all then replaces it with 40
    // in both the box and RAM byte 0.
    b.store(0, QStringLiteral("41"), QStringLiteral("U8")); // the board says it is something else
    b.readAll();
    EXPECT_EQ(b.item(0), QStringLiteral("41"));
    b.setItem(44, QStringLiteral("100"));
    b.setItem(46, QStringLiteral("9000"));
    b.setItem(60, QStringLiteral("1.0000"));
    b.setItem(62, QStringLiteral("-7"));
    b.setItem(38, QStringLiteral("10"));

    // Write all ends with the save command 51, returns the window to idle with Frame6 disabled and
    // Timer1 running, and its progress peaks at 29.
    ASSERT_TRUE(b.ops.transfer().Command_rx9k_wr_Click()) << b.view.statusText().toStdString();
    EXPECT_EQ(b.view.statusText(), text::writeAllDone);
    EXPECT_TRUE(b.commands().contains(QStringLiteral("OWIWA=255N=0D=51")));
    EXPECT_EQ(b.item(0), QStringLiteral("40"));
    EXPECT_EQ(b.view.progress[b.view.progress.size() - 2], 29);
    EXPECT_TRUE(b.view.isEnabled(control::Command_rx9k_wr));
    EXPECT_FALSE(b.view.isEnabled(control::Frame6));
    EXPECT_TRUE(b.view.isTimerRunning(control::Timer1));

    EXPECT_EQ(b.savedS16(44), 100);
    EXPECT_EQ(b.board->s16At(46), 9000);
    // The box 1.0000 goes out as 10000, the inverse of the division by 10000 seen on read.
    EXPECT_EQ(b.board->u16At(60), 10000);
    EXPECT_EQ(b.board->s16At(62), -7);
    EXPECT_EQ(b.board->s16At(38), 10);
    EXPECT_EQ(b.board->ramByte(0), 40);
}

TEST(WriteAll, AValueOutOfRangeIsShownAndGoesOutAsItsLow16Bits)
{
    Rx40mBench b;
    b.readAll();
    // Typing 40000 into a 16-bit item shows the out-of-range message but keeps the text; write all
    // still sends it, so the board stores 40000 - 65536 = -25536.
    b.setItem(44, QStringLiteral("40000"));
    EXPECT_EQ(b.view.messages(), QStringList{text::outOfRange});
    EXPECT_EQ(b.item(44), QStringLiteral("40000"));
    ASSERT_TRUE(b.ops.transfer().Command_rx9k_wr_Click());
    EXPECT_EQ(b.savedS16(44), 40000 - 65536);
}

TEST(WriteAll, ARefusedWriteStopsBeforeTheSaveAndSaysWhichItem)
{
    Rx40mBench b;
    b.store(44, QStringLiteral("123"), QStringLiteral("U16"));
    b.readAll();
    b.setItem(44, QStringLiteral("500"));
    b.setItem(46, QStringLiteral("600"));
    // The adapter refuses the first write, at address 44, so neither the write of 600 to 46 (D=88
    // E=2, 88 + 2 × 256 = 600, low byte first) nor the save follows, and the saved value stays at
    // 123. The message names the item by its label and index.
    b.bench.adapter().faults().refusedWrite = 1;
    b.bench.adapter().faults().refuseAddress = 44;

    EXPECT_FALSE(b.ops.transfer().Command_rx9k_wr_Click());
    EXPECT_FALSE(b.commands().contains(QStringLiteral("OWIWA=255N=0D=51")));
    EXPECT_FALSE(b.commands().contains(QStringLiteral("OWIWA=46N=1D=88E=2")));
    EXPECT_NE(b.view.statusText(), text::writeAllDone);
    EXPECT_EQ(b.view.messages(), QStringList{text::writeFailed(QStringLiteral("变送零点(44)"))});
    EXPECT_TRUE(b.view.isEnabled(control::Command_rx9k_wr));
    EXPECT_EQ(b.savedS16(44), 123);
}

// The count can't go below 2: choosing 1 is raised to 2 in both item 5 and the list.
TEST(Table, TheCountListNeverGoesBelowTwoPoints)
{
    Rx40mBench b;
    b.view.setText(control::ComboBox_num, QStringLiteral("1"));
    b.ops.acquisition().ComboBox_num_Click();
    EXPECT_EQ(b.item(5), QStringLiteral("2"));
    EXPECT_EQ(b.view.text(control::ComboBox_num), QStringLiteral("2"));

    b.view.setText(control::ComboBox_num, QStringLiteral("3"));
    b.ops.acquisition().ComboBox_num_Click();
    // With a count of 3, the first three collect buttons and their paired items 14, 16, 18 and 6,
    // 8, 10 are enabled, while the fourth set (collect 3, items 20 and 12) is not.
    for (int k = 0; k < 4; ++k) {
        const bool used = k < 3;
        EXPECT_EQ(b.view.isEnabled(control::collect(k)), used) << k;
        EXPECT_EQ(b.view.isEnabled(control::item(14 + 2 * k)), used) << k;
        EXPECT_EQ(b.view.isEnabled(control::item(6 + 2 * k)), used) << k;
    }
}

TEST(Table, ListsAndTheirItemsFollowEachOther)
{
    Rx40mBench b;
    // Choosing PGA entry 4 writes 4 into item 2; the other way round, item 1 holding 3 selects the
    // vref entry 3.3, and a position the list lacks leaves its selection as it was.
    b.view.setValue(control::ComboBox_9K_PGA, 4);
    b.ops.table().listChosen(control::ComboBox_9K_PGA);
    EXPECT_EQ(b.item(2), QStringLiteral("4"));

    b.setItem(1, QStringLiteral("3"));
    EXPECT_EQ(b.view.text(control::ComboBox_9k_vref), QStringLiteral("3.3"));
    b.setItem(1, QStringLiteral("9")); // no such position: the list stays
    EXPECT_EQ(b.view.text(control::ComboBox_9k_vref), QStringLiteral("3.3"));
}

TEST(ApplySettings, NeedsAReadAllAndSendsNothingWithout)
{
    Rx40mBench b;
    // Before any read all, apply settings stops with a message and nothing at all reaches the
    // link.
    EXPECT_FALSE(b.ops.transfer().Command4_Click());
    EXPECT_EQ(b.view.messages(), QStringList{text::needReadAll});
    EXPECT_TRUE(b.commands().isEmpty());
}

TEST(ApplySettings, WritesTheSettingBytesAndSaves)
{
    Rx40mBench b;
    b.readAll();
    // List choices go out as setting bytes: the PGA entry lands in RAM byte 2 and the si entry in
    // RAM byte 4, and the saved low byte of address 0 is the type code 40.
    b.view.setValue(control::ComboBox_9K_PGA, 3);
    b.ops.table().listChosen(control::ComboBox_9K_PGA);
    b.view.setValue(control::ComboBox_si, 9);
    b.ops.table().listChosen(control::ComboBox_si);
    ASSERT_TRUE(b.ops.transfer().Command4_Click());
    EXPECT_EQ(b.view.statusText(), text::applied);
    EXPECT_EQ(b.savedS16(0) & 0xFF, 40);
    EXPECT_EQ(b.board->ramByte(2), 3);
    EXPECT_EQ(b.board->ramByte(4), 9);
}

TEST(ApplySettings, InBridgeModeDuringAcquisitionEndsInBridgeMode)
{
    Rx40mBench b;
    b.readAll();
    // Acquisition is switched on and put into bridge mode before applying; afterwards the bridge
    // button is still green, the pressure button shows its plain face, and the board is acquiring
    // bridge voltage again.
    b.ops.acquisition().switchOn();
    b.ops.acquisition().Command_QY_Click();
    b.clearRecord();
    ASSERT_TRUE(b.ops.transfer().Command4_Click());
    EXPECT_EQ(b.view.buttonFace(control::Command_QY), ButtonFace::Green);
    EXPECT_EQ(b.view.buttonFace(control::Command_YL), ButtonFace::Face);
    EXPECT_EQ(b.commands().last(), QStringLiteral("OWIWA=255N=3D=18E=52F=86G=120"));
    EXPECT_EQ(b.view.statusText(), text::bridgeMode);
    EXPECT_EQ(b.board->acquisition(), sim::SimRx40m::Acquisition::BridgeVoltage);
}

} // namespace
} // namespace rx::rx40m::test
