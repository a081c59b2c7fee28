// The RX-9K window's operations on the simulated RX-9K board: connection,
// read and write all with the packed address 0, the table's rules, presets,
// live values, normalisation, points, DAC calibration and fixed outputs.

#include "rx9kbench.h"

#include "rx9k/rx9ktexts.h"

namespace rx::rx9k::test {
namespace {

// P "POWER_OFF!", C command 170, R the type read, X command 93.
QString shorthand(const Rx9kBench &b)
{
    return b.shorthand({{QStringLiteral("POWER_OFF!"), QStringLiteral("P")},
                        {QStringLiteral("OWIWA=255N=0D=170"), QStringLiteral("C")},
                        {QStringLiteral("OWIRA=0N=0"), QStringLiteral("R")},
                        {QStringLiteral("OWIWA=255N=0D=93"), QStringLiteral("X")}});
}

// A silent board gets exactly one power-off and then five attempts of command 170 followed by the
// type read, and the adc button keeps its plain face; once the board answers, one attempt suffices
// and the button turns green.
TEST(Rx9kConnection, OnePowerOffThenFiveQuietAttempts)
{
    Rx9kBench b;
    b.board->setFault(sim::SimBoardFirmware::Fault::Silent);
    EXPECT_FALSE(b.ops.acquisition().isOn());
    b.ops.acquisition().switchOn();
    EXPECT_EQ(shorthand(b), QStringLiteral("P 200 C 20 R C 20 R C 20 R C 20 R C 20 R"));
    EXPECT_EQ(b.view.messages(), QStringList{text::noBoard});
    EXPECT_EQ(b.view.buttonFace(control::Command_adc_en), ButtonFace::Face);

    b.board->setFault(sim::SimBoardFirmware::Fault::None);
    b.clearRecord();
    b.ops.acquisition().switchOn();
    EXPECT_EQ(shorthand(b), QStringLiteral("P 200 C 20 R"));
    EXPECT_EQ(b.view.buttonFace(control::Command_adc_en), ButtonFace::Green);
}

// Address 0 holds one packed byte: the stored 31 is shown split across item 0 and the type and
// current lists, and write all packs them back into the same 31 at address 0.
TEST(Rx9kReadAll, SplitsAddressZeroAndWritesItBack)
{
    Rx9kBench b;
    b.store(0, QStringLiteral("31"), QStringLiteral("U8"));
    b.store(68, QStringLiteral("3800"), QStringLiteral("U16"));
    b.readAll();
    EXPECT_EQ(b.item(0), QStringLiteral("1"));
    EXPECT_EQ(b.view.text(control::ComboBox_tpe), QStringLiteral("温度"));
    EXPECT_EQ(b.view.text(control::ComboBox_si), QStringLiteral("750uA"));
    // Item 27 is kept at address 68 and shown as the stored value divided by 1000, so 3800 reads
    // as 3.800.
    EXPECT_EQ(b.item(27), QStringLiteral("3.800"));
    EXPECT_EQ(b.view.statusText(), text::readAllDone);
    EXPECT_TRUE(b.view.isEnabled(control::Command_rx9k_wr));

    b.setItem(27, QStringLiteral("4.000"));
    ASSERT_TRUE(b.ops.transfer().Command_rx9k_wr_Click()) << b.view.statusText().toStdString();
    EXPECT_TRUE(b.commands().contains(QStringLiteral("OWIWA=0N=0D=31")));
    // The box 4.000 goes out as 4000 = 15 × 256 + 160.
    EXPECT_TRUE(b.commands().contains(QStringLiteral("OWIWA=68N=1D=15E=160"))); // 4000, high byte first
    EXPECT_EQ(b.view.statusText(), text::writeAllDone);
}

TEST(Rx9kWriteAll, RightAfterReadAllLeavesIntegerAndListItemsAsTheyWere)
{
    Rx9kBench b;
    b.readAll();
    // Compares the board's non-volatile bytes before write all and after a power cycle: one byte
    // for U8 items, two for every other type, with UF items skipped.
    const auto before = b.board->nonVolatile();
    ASSERT_TRUE(b.ops.transfer().Command_rx9k_wr_Click());
    b.powerCycle();
    const auto after = b.board->nonVolatile();
    for (const ItemRow &s : Rx9kTable::items()) {
        if (QLatin1String(s.writeType) == QLatin1String("UF"))
            continue;
        const int size = QLatin1String(s.writeType) == QLatin1String("U8") ? 1 : 2;
        for (int k = 0; k < size; ++k)
            EXPECT_EQ(after[s.address + k], before[s.address + k]) << "item " << s.index;
    }
}

TEST(Rx9kWriteAll, RefusesBoxesWithoutANumberAndStopsAtARefusedWrite)
{
    Rx9kBench b;
    b.readAll();
    // A box holding Err blocks write all with one message naming 低限幅(27), and no OWI command is
    // sent.
    b.setItem(27, QStringLiteral("Err"));
    EXPECT_FALSE(b.ops.transfer().Command_rx9k_wr_Click());
    ASSERT_EQ(b.view.messages().size(), 1);
    EXPECT_TRUE(b.view.messages()[0].contains(QStringLiteral("低限幅(27)")));
    EXPECT_TRUE(b.commands().filter(QStringLiteral("OWI")).isEmpty());

    b.setItem(27, QStringLiteral("3.900"));
    // Address 57 belongs to item 21, so the refused write is reported by that item's label and
    // index, and the save command 51 never goes out.
    b.bench.adapter().faults().refusedWrite = 1;
    b.bench.adapter().faults().refuseAddress = 57;
    EXPECT_FALSE(b.ops.transfer().Command_rx9k_wr_Click());
    EXPECT_FALSE(b.commands().contains(QStringLiteral("OWIWA=255N=0D=51")));
    EXPECT_EQ(b.view.messages().last(), text::writeFailed(QStringLiteral("变送零点(21)")));
    EXPECT_NE(b.view.statusText(), text::writeAllDone);
}

TEST(Rx9kTable, ZeroAndFullSpreadTheStandardValues)
{
    Rx9kBench b;
    // Items 11 to 15 hold standard values spread from zero (item 4) by a step of full (item 5)
    // over count minus one: with count 3 the step is 1000 / 2 = 500, giving 0, 500, 1000, 1500,
    // 2000.
    b.view.setText(control::ComboBox_num, QStringLiteral("3"));
    b.setItem(4, QStringLiteral("0"));
    b.setItem(5, QStringLiteral("1000"));
    const QStringList expected{QStringLiteral("0"), QStringLiteral("500"), QStringLiteral("1000"),
                               QStringLiteral("1500"), QStringLiteral("2000")};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(b.item(11 + k), expected[k]) << k;

    // With count 5 and full 100 the step is 100 / 4 = 25, so items 11 to 15 read 0, 25, 50, 75,
    // 100.
    b.view.setText(control::ComboBox_num, QStringLiteral("5"));
    b.setItem(5, QStringLiteral("100"));
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(b.item(11 + k), QString::number(25 * k)) << k;

    // Item 15, 100 before, drops to 0 rather than taking any share of 700.
    b.view.setText(control::ComboBox_num, QStringLiteral("1")); // no step
    b.setItem(5, QStringLiteral("700"));
    EXPECT_EQ(b.item(15), QStringLiteral("0"));
}

TEST(Rx9kTable, LimitingOffDisablesTheLimits)
{
    Rx9kBench b;
    // Item 26 set to 1 turns limiting off: the limits at items 27 and 28 are disabled and the list
    // shows 关; setting 0 enables them again.
    b.setItem(26, QStringLiteral("1"));
    EXPECT_FALSE(b.view.isEnabled(control::item(27)));
    EXPECT_FALSE(b.view.isEnabled(control::item(28)));
    EXPECT_EQ(b.view.text(control::ComboBox_xfen), QStringLiteral("关"));
    b.setItem(26, QStringLiteral("0"));
    EXPECT_TRUE(b.view.isEnabled(control::item(27)));
    EXPECT_TRUE(b.view.isEnabled(control::item(28)));
}

TEST(Rx9kTable, TheCountEnablesThePointsInUse)
{
    Rx9kBench b;
    // Choosing count 2 writes 2 into item 10 and enables only the first two points: collect(2),
    // standard item 13 and collected item 18 are disabled.
    b.view.setText(control::ComboBox_num, QStringLiteral("2"));
    b.ops.acquisition().ComboBox_num_Click();
    EXPECT_EQ(b.item(10), QStringLiteral("2"));
    EXPECT_TRUE(b.view.isEnabled(control::collect(1)));
    EXPECT_FALSE(b.view.isEnabled(control::collect(2)));
    EXPECT_FALSE(b.view.isEnabled(control::item(13)));
    EXPECT_FALSE(b.view.isEnabled(control::item(18)));
}

TEST(Rx9kPresets, SetTheListsAndSendNothing)
{
    Rx9kBench b;
    // Both presets only change lists and items locally; the record of sent commands stays empty.
    b.ops.table().Command2_Click();
    EXPECT_EQ(b.view.text(control::ComboBox_9K_PGA), QStringLiteral("48"));
    EXPECT_EQ(b.view.text(control::ComboBox_odr), QStringLiteral("75Hz"));
    EXPECT_EQ(b.view.text(control::ComboBox_si), QStringLiteral("750uA"));
    EXPECT_EQ(b.item(2), QStringLiteral("9"));
    EXPECT_EQ(b.item(3), QStringLiteral("5"));
    b.ops.table().Command3_Click();
    EXPECT_EQ(b.view.text(control::ComboBox_tpe), QStringLiteral("温度"));
    EXPECT_EQ(b.view.text(control::ComboBox_si), QStringLiteral("开路"));
    EXPECT_EQ(b.item(0), QStringLiteral("1"));
    EXPECT_EQ(b.item(3), QStringLiteral("8"));
    EXPECT_TRUE(b.sent.empty());
}

TEST(Rx9kLive, RawValueAsMillivoltsAndBar)
{
    Rx9kBench b;
    b.view.setValue(control::ComboBox_9k_vref, 0);
    b.view.setValue(control::ComboBox_9K_PGA, 0);
    // With vref entry 0 and PGA entry 0, a raw value of ±4194304 shows as ±2000mV, and the bar
    // reads 50 for both signs.
    for (const auto &[raw, shown] : {std::pair{"4194304", "2000mV"}, std::pair{"-4194304", "-2000mV"}}) {
        b.view.setText(control::Text_adc, QString::fromLatin1(raw));
        b.ops.acquisition().Text_adc_Change();
        EXPECT_EQ(b.view.text(control::BFB), QString::fromLatin1(shown));
        EXPECT_EQ(b.view.value(control::ProgressBar2), 50);
    }
    // Text_adc still holds -4194304 from the loop's last pass, so the same -2000mV shows PGA entry
    // 15 reading like entry 0.
    b.view.setValue(control::ComboBox_9K_PGA, 15); // "1禁用BUFFER" counts as 1
    b.ops.acquisition().Text_adc_Change();
    EXPECT_EQ(b.view.text(control::BFB), QStringLiteral("-2000mV"));
}

TEST(Rx9kLive, TheTimerShowsRawAndNormalisedValues)
{
    Rx9kBench b;
    b.readAll();
    b.ops.acquisition().switchOn();
    // One tick of the ADC timer shows the board's raw value rounded and a normalised value in
    // place of dashes; switching off restores the dashes and ends with command 93.
    b.ops.acquisition().Timer_adc_Timer();
    EXPECT_EQ(b.view.text(control::Text_adc), QString::number(std::lround(b.board->rawAdc())));
    EXPECT_NE(b.view.text(control::Text1_gyh), text::dashes);
    b.ops.acquisition().switchOff();
    EXPECT_EQ(b.view.text(control::Text1_gyh), text::dashes);
    EXPECT_EQ(b.commands().last(), QStringLiteral("OWIWA=255N=0D=93"));
}

TEST(Rx9kNormalisation, StoresTheRawValueAtZeroAndFull)
{
    Rx9kBench b;
    b.readAll();
    b.ops.acquisition().switchOn();
    b.bench.sensor().setPressure(0.0);
    // Command4 reads the raw value at pressure 0 into item 36 and stores it as a float at address
    // 98; Command5 does the same at full pressure into item 37 and address 102.
    ASSERT_TRUE(b.ops.acquisition().Command4_Click());
    const QString zero = b.item(36);
    EXPECT_EQ(zero, QString::number(std::lround(b.board->rawAdc())));
    EXPECT_FLOAT_EQ(b.board->floatAt(98), zero.toFloat());
    b.bench.sensor().setPressure(1.0);
    ASSERT_TRUE(b.ops.acquisition().Command5_Click());
    EXPECT_FLOAT_EQ(b.board->floatAt(102), b.item(37).toFloat());
}

TEST(Rx9kNormalisation, AFailedReadWritesNothing)
{
    Rx9kBench b;
    b.readAll();
    b.ops.acquisition().switchOn();
    const float before = b.board->floatAt(98);
    // Only the live read at address 77 fails, so item 36 shows Err, the status reports the failed
    // read, and nothing is written at 98.
    b.filter = [](const QString &command, const QString &reply) {
        return command == QLatin1String("OWIRA=77N=3") ? QStringLiteral("Err") : reply;
    };
    b.clearRecord();
    EXPECT_FALSE(b.ops.acquisition().Command4_Click());
    EXPECT_EQ(b.item(36), QStringLiteral("Err"));
    EXPECT_EQ(b.view.statusText(), text::normalisationReadFailed);
    EXPECT_FALSE(b.commands().join(u' ').contains(QStringLiteral("OWIWA=98")));
    EXPECT_EQ(b.board->floatAt(98), before);
}

TEST(Rx9kPoints, CollectTheNormalisedValue)
{
    Rx9kBench b;
    b.readAll();
    b.ops.acquisition().switchOn();
    b.clearRecord();
    // Collect button 3 fills item 19 with the board's normalised value of its raw reading,
    // rounded, and sends no write.
    b.ops.acquisition().Command_rx9k_cj_Click(3);
    EXPECT_EQ(b.item(19), QString::number(std::lround(b.board->normalised(b.board->rawAdc()))));
    EXPECT_TRUE(b.commands().filter(QStringLiteral("OWIW")).isEmpty());
}

TEST(Rx9kDacCalibration, FourAndTwentyMilliampsGiveTheNominalCodes)
{
    Rx9kBench b;
    b.readAll();
    // The middle DAC word at address 11 is kept to check that calibration and the power cycle
    // leave it alone.
    const int dacMid = b.board->u16At(11);
    // Two scripted ammeter readings of exactly 4 and 20 mA give the nominal codes 10922 and 54612.
    b.ammeterReads({QStringLiteral("4.0000"), QStringLiteral("20.0000")});
    const auto result = b.ops.output().Command_rx9k_dacjz_Click();
    ASSERT_TRUE(result.succeeded) << b.view.statusText().toStdString();
    EXPECT_EQ(b.item(7), QStringLiteral("10922"));
    EXPECT_EQ(b.item(9), QStringLiteral("54612"));
    EXPECT_EQ(b.view.statusText(), text::dacCalibrated);
    const QStringList sent = b.commands();
    // Each code goes out high byte first to address 240, 42 × 256 + 170 = 10922 and 213 × 256 + 84
    // = 54612, and each write is directly followed by its pause of 1200 or 1500.
    EXPECT_EQ(sent[sent.indexOf(QStringLiteral("OWIWA=240N=1D=42E=170")) + 1], QStringLiteral("pause 1200"));
    EXPECT_EQ(sent[sent.indexOf(QStringLiteral("OWIWA=240N=1D=213E=84")) + 1], QStringLiteral("pause 1500"));
    // After the power cycle the codes at addresses 9 and 13 are the saved ones, not just what was
    // driven.
    b.powerCycle();
    EXPECT_EQ(b.board->u16At(9), 10922);
    EXPECT_EQ(b.board->u16At(13), 54612);
    EXPECT_EQ(b.board->u16At(11), dacMid);
}

TEST(Rx9kDacCalibration, ASilentBoardLeavesTheBarAtNine)
{
    Rx9kBench b;
    // A silent board stops the calibration at its first progress step, 9, with the no-board
    // message.
    b.board->setFault(sim::SimBoardFirmware::Fault::Silent);
    EXPECT_FALSE(b.ops.output().Command_rx9k_dacjz_Click().succeeded);
    EXPECT_EQ(b.view.progress, std::vector<int>{9});
    EXPECT_EQ(b.view.messages(), QStringList{text::noBoard});
}

TEST(Rx9kFixedOutputs, DriveTheStoredCodes)
{
    Rx9kBench b;
    b.readAll();
    // The 4 mA output sends command 85, pauses 50, then drives item 7's 11000 as 42 × 256 + 248 at
    // address 240.
    b.setItem(7, QStringLiteral("11000"));
    ASSERT_TRUE(b.ops.output().Command_4maout_Click());
    EXPECT_TRUE(b.board->inDacOutputMode());
    EXPECT_EQ(b.board->dacWord(), 11000);
    EXPECT_EQ(b.commands().mid(b.commands().size() - 3),
              (QStringList{QStringLiteral("OWIWA=255N=0D=85"), QStringLiteral("pause 50"),
                           QStringLiteral("OWIWA=240N=1D=42E=248")}));
}

TEST(Rx9kAdapter, TheLoadChecksTheAmmeterAndTheSearchUsesAvsMa0)
{
    Rx9kBench b;
    // Loading already marks the adapter step green; searching for it again sends AVS_MA0.
    EXPECT_EQ(b.view.buttonFace(control::Command_vx17), ButtonFace::Green);
    b.ops.adapter().Command_vx17_Click();
    EXPECT_TRUE(b.commands().contains(QStringLiteral("AVS_MA0")));
}

} // namespace
} // namespace rx::rx9k::test
