#include "simchip_fixture.h"

#include "sim/simrx40m.h"
#include "sim/simrx9k.h"
#include "sim/simsensor.h"

#include <memory>

namespace rx::sim::testing {
namespace {

// One control line and the start of the reply it must produce; only a prefix is compared, so the
// numbers and text after it may vary.
struct ControlCase {
    const char *line;
    const char *replyStart;
};

// Runs each ControlCase on a fresh fixture, so no line sees state left by another.
class BenchCommands : public ChipBench, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(BenchCommands, AnswerOrExplainTheirUsage)
{
    // Passes when the reply begins with replyStart; on failure the full reply is printed so the
    // mismatch can be seen.
    EXPECT_TRUE(
        bench.control(QString::fromLatin1(GetParam().line)).startsWith(QString::fromLatin1(GetParam().replyStart)))
        << bench.control(QString::fromLatin1(GetParam().line)).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BenchCommands,
    ::testing::Values(ControlCase{"pressure 0.25", "pressure 0.2500 of range"},
                      ControlCase{"pressure", "pressure 0.0000 of range"},
                      ControlCase{"pressure half", "usage: pressure"}, ControlCase{"pressure 3", "usage: pressure"},
                      ControlCase{"temp -20", "temperature -20.00 C"}, ControlCase{"temp 400", "usage: temp"},
                      ControlCase{"bridge short", "bridge short"}, ControlCase{"bridge sideways", "usage: bridge"},
                      ControlCase{"chip silent", "chip silent"}, ControlCase{"chip maybe", "usage: chip"},
                      ControlCase{"burn stuck", "burn stuck"}, ControlCase{"burn", "burn ok"},
                      ControlCase{"eeprom", "usage: eeprom"},
                      ControlCase{"stage current 0.5 0.05", "current gain 0.500 % offset 0.0500 mA"},
                      ControlCase{"stage current 0.5", "usage: stage"}, ControlCase{"output", "output 0 (no power)"}));

// A bench line with a bad number is refused whole: the faults in force stay
// exactly as they were.
class BadFaultLine : public ChipBench, public ::testing::WithParamInterface<const char *> {};

// Installs six faults of different kinds first, so a wrongly accepted bad line would show up as a
// change in the described list.
TEST_P(BadFaultLine, IsRefusedAndLeavesTheActiveFaults)
{
    for (const char *line : {"fault noreply 5", "fault late 300 always", "fault split 3 7 2", "fault badcheck 4",
                             "fault short 2 at C4", "fault refuse 6A 1"})
        ASSERT_TRUE(bench.control(QString::fromLatin1(line)).startsWith(QStringLiteral("faults:"))) << line;
    // Snapshot of the fault list, compared after the bad line to prove nothing was added, removed
    // or altered.
    const QString before = bench.adapter().faults().describe();

    EXPECT_TRUE(bench.control(QString::fromLatin1(GetParam())).startsWith(QStringLiteral("bad fault command")));
    EXPECT_EQ(bench.adapter().faults().describe(), before);
}

INSTANTIATE_TEST_SUITE_P(Lines, BadFaultLine,
                         ::testing::Values("fault noreply abc", "fault noreply -2", "fault badcheck 2x",
                                           "fault late -5", "fault late abc 2", "fault late 300 -2", "fault split 3 -1",
                                           "fault split x 5", "fault split 1 5", "fault short x", "fault short 2 at",
                                           "fault short at ZZ", "fault refuse GG", "fault refuse 30 z",
                                           "fault refuse 100", "fault late 300 2 9", "fault sideways"));

// A one-shot refusal fails exactly one write to its register and is then spent; an "always"
// refusal keeps failing, and a block write that covers the register fails as a whole.
TEST_F(ChipBench, RefusedWriteAnswersErrAndLeavesTheRegister)
{
    powerAndActivate();
    // Puts 0x30 at a known 0 so the refused write can be shown to have left it unchanged.
    write(0x30, {0});
    // The count 1 in "refuse 30 1" is echoed as "30(1)" in the fault list.
    ASSERT_EQ(bench.control(QStringLiteral("fault refuse 30 1")), QStringLiteral("faults: refuse 30(1)"));

    // A write to a neighbouring register does not use up the fault.
    EXPECT_EQ(write(0x31, {5}), QStringLiteral("OK")) << "other registers are written";
    EXPECT_EQ(write(0x30, {3}), QStringLiteral("Err"));
    EXPECT_EQ(readByte(0x30), 0);
    EXPECT_EQ(write(0x30, {3}), QStringLiteral("OK")) << "the fault was used up";
    EXPECT_EQ(readByte(0x30), 3);

    bench.control(QStringLiteral("fault refuse C6 always"));
    // The four bytes written from 0xC5 cover 0xC5 to 0xC8, which includes the refused 0xC6.
    EXPECT_EQ(write(0xC5, {1, 2, 3, 4}), QStringLiteral("Err")) << "a block that holds the register";
    EXPECT_EQ(write(0xC5, {1, 2, 3, 4}), QStringLiteral("Err"));
}

// "at C4" limits the fault to reads that start at 0xC4; "short 1" hits the next read at any
// address once and then is used up.
TEST_F(ChipBench, ShortReadDropsTheLastValueOfTheChosenReads)
{
    powerAndActivate();
    bench.control(QStringLiteral("fault short always at C4"));
    EXPECT_EQ(read(0xC4, 4).split(QLatin1Char(' ')).size(), 3);
    EXPECT_EQ(read(0xC0, 4).split(QLatin1Char(' ')).size(), 4);
    bench.control(QStringLiteral("fault short 1"));
    EXPECT_EQ(read(0xC0, 4).split(QLatin1Char(' ')).size(), 3);
    EXPECT_EQ(read(0xC0, 4).split(QLatin1Char(' ')).size(), 4);
}

TEST_F(ChipBench, CommandsChangeTheBench)
{
    bench.control(QStringLiteral("pressure 0.25"));
    bench.control(QStringLiteral("temp 85"));
    bench.control(QStringLiteral("bridge open"));
    bench.control(QStringLiteral("burn stuck"));
    bench.control(QStringLiteral("stage voltage -0.3 0.01"));
    EXPECT_DOUBLE_EQ(bench.sensor().pressure(), 0.25);
    EXPECT_DOUBLE_EQ(bench.sensor().temperature(), 85.0);
    EXPECT_EQ(bench.sensor().bridge(), BridgeState::Open);
    EXPECT_TRUE(chip().burnStuck());
    // The gain is given on the line as -0.3 and stored as -0.003, one hundredth of the typed
    // value.
    EXPECT_DOUBLE_EQ(chip().outputStage().errors(SimOutputStage::Kind::Voltage).gain, -0.003);
    EXPECT_DOUBLE_EQ(chip().outputStage().errors(SimOutputStage::Kind::Voltage).offset, 0.01);
}

TEST_F(ChipBench, OutputAndRegsShowTheChipNow)
{
    // Zeroes the current stage's errors so the reported output is exactly the ideal 12 mA for the
    // DAC word.
    bench.control(QStringLiteral("stage current 0 0"));
    powerAndActivate();
    // 0x80 0x00 at 0x12 makes the DAC word 32768, which the output line reports in direct mode.
    write(0x12, {0x80, 0x00});
    EXPECT_EQ(bench.control(QStringLiteral("output")), QStringLiteral("output 12.00000 mA (DAC 32768, direct)"));
    const QStringList lines = bench.control(QStringLiteral("regs")).split(QLatin1Char('\n'));
    // The register dump has sixteen rows, each labelled by the address of its first register.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("00: 81 00 02"))) << lines[0].toStdString();
    // The row for 0x10 shows the two bytes just written at 0x12.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("10: 00 00 80 00"))) << lines[1].toStdString();
}

// A board that only counts what happens to it.
class CountingBoard : public SimBoard {
public:
    // Counts the calls the bench makes, so a test can prove the socket powered the replacement.
    int powerOns = 0;
    int powerOffs = 0;
    void powerOn(OutputMode, qint64) override { ++powerOns; }
    void powerOff(qint64) override { ++powerOffs; }
    bool activate(const QByteArray &, qint64) override { return true; }
    // Answers any read with count bytes of 42, so a read through the adapter can be recognised as
    // served by this board.
    std::optional<std::vector<std::uint8_t>> readRegisters(int, int count, qint64) override
    {
        return std::vector<std::uint8_t>(count, 42);
    }
    bool writeRegisters(int, const std::vector<std::uint8_t> &, qint64) override { return true; }
    double output(qint64) override { return 7.5; }
};

// useBoard powers the new board when the socket is powered and takes power from the chip; useChip
// restores the chip, which then needs activation again.
TEST_F(ChipBench, AnotherBoardTakesTheSocketAndGivesItBack)
{
    powerAndActivate();
    auto owned = std::make_unique<CountingBoard>();
    CountingBoard *other = owned.get();
    bench.useBoard(std::move(owned));
    EXPECT_EQ(other->powerOns, 1) << "the socket was powered";
    EXPECT_FALSE(chip().powered());
    EXPECT_EQ(read(0x00, 2), QStringLiteral("42 42"));
    EXPECT_DOUBLE_EQ(bench.adapter().trueOutput(now()), 7.5);
    EXPECT_EQ(bench.board(), other);

    bench.useChip();
    EXPECT_TRUE(chip().powered());
    EXPECT_EQ(bench.board(), &chip());
    EXPECT_EQ(read(0x00), QStringLiteral("Err")) << "a freshly powered chip waits for activation";
}

// With a board of its own on the socket, or nothing, the chip's commands
// must not act on the chip that is not there; the sensor's still do.
struct AbsentChipCase {
    const char *what;
    void (*place)(SimBench &);
};

class WithoutTheChip : public ChipBench, public ::testing::WithParamInterface<AbsentChipCase> {};

TEST_P(WithoutTheChip, ChipCommandsSayThereIsNone)
{
    // Stage errors taken before the swap, to prove the refused "stage" line changed nothing.
    const auto stage = chip().outputStage().errors(SimOutputStage::Kind::Current);
    GetParam().place(bench);
    ASSERT_TRUE(bench.chipOffSocket());
    for (const char *line : {"chip silent", "chip preset calibrated", "chip", "burn stuck", "eeprom corrupt", "output",
                             "stage current 1 0.1", "stage", "regs"})
        EXPECT_EQ(bench.control(QString::fromLatin1(line)), QStringLiteral("no chip on the socket")) << line;
    EXPECT_FALSE(chip().silent());
    EXPECT_FALSE(chip().burnStuck());
    EXPECT_EQ(chip().outputStage().errors(SimOutputStage::Kind::Current).gain, stage.gain);

    // Sensor commands still apply, because the sensor stays with the bench whatever sits on the
    // socket.
    EXPECT_TRUE(bench.control(QStringLiteral("pressure 0.5")).startsWith(QStringLiteral("pressure 0.5000")));
    EXPECT_EQ(bench.sensor().pressure(), 0.5);

    bench.useChip();
    EXPECT_EQ(bench.control(QStringLiteral("chip silent")), QStringLiteral("chip silent"));
    EXPECT_TRUE(chip().silent());
}

INSTANTIATE_TEST_SUITE_P(
    Sockets, WithoutTheChip,
    ::testing::Values(
        AbsentChipCase{"RX-40M board", [](SimBench &b) { b.useBoard(std::make_unique<SimRx40m>(b.sensor())); }},
        AbsentChipCase{"RX-9K board", [](SimBench &b) { b.useBoard(std::make_unique<SimRx9k>(b.sensor())); }},
        AbsentChipCase{"empty socket", [](SimBench &b) { b.emptySocket(); }}),
    [](const ::testing::TestParamInfo<AbsentChipCase> &info) {
        // Builds a test name from the label: "empty socket" starts with 'e' and gives "Empty";
        // "RX-40M board" has '4' at index 3 and gives "Rx40m"; anything else gives "Rx9k".
        return std::string(info.param.what[0] == 'e' ? "Empty" : info.param.what[3] == '4' ? "Rx40m" : "Rx9k");
    });

// Tests put stand-ins on the socket, some wrapping the chip: only a board
// with firmware of its own takes the chip commands away.
TEST_F(ChipBench, AStandInWithoutFirmwareKeepsTheChipCommands)
{
    // CountingBoard has no firmware, so the bench still counts the chip as on the socket and its
    // commands reach the chip.
    bench.useBoard(std::make_unique<CountingBoard>());
    EXPECT_FALSE(bench.chipOffSocket());
    EXPECT_EQ(bench.control(QStringLiteral("burn stuck")), QStringLiteral("burn stuck"));
}

TEST_F(ChipBench, AnEmptySocketAnswersNothing)
{
    // With no board, the power command is still answered OK, while reads fail and the measured
    // output is 0.
    bench.emptySocket();
    EXPECT_EQ(bench.board(), nullptr);
    EXPECT_EQ(ask(QStringLiteral("AVS_MA1")), QStringLiteral("OK"));
    EXPECT_EQ(read(0x00), QStringLiteral("Err"));
    EXPECT_EQ(bench.adapter().trueOutput(now()), 0.0);
}

TEST(SimBenchClock, RunsOnAnOutsideClockWhenGivenOne)
{
    VirtualClock outside;
    // Given an outside clock, the bench keeps no virtual clock of its own and times the chip by
    // the clock it was given.
    SimBench bench(outside, 3);
    EXPECT_EQ(bench.virtualClock(), nullptr);
    bench.answer(QStringLiteral("AVS_MA1"));
    bench.answer(QStringLiteral("SEND_ACT!"));
    bench.answer(QStringLiteral("OWIWA=98N=0D=2"));  // 0x62 = 2
    bench.answer(QStringLiteral("OWIWA=97N=0D=93")); // 0x61 = 0x5D
    // 99 ms after the writes the read at address 0 still fails; one more millisecond lets it
    // answer 129.
    outside.sleepMs(99);
    EXPECT_EQ(bench.answer(QStringLiteral("OWIRA=0N=0")), QStringLiteral("Err"));
    outside.sleepMs(1);
    EXPECT_EQ(bench.answer(QStringLiteral("OWIRA=0N=0")), QStringLiteral("129"));
}

} // namespace
} // namespace rx::sim::testing
