#include "simchip_fixture.h"

#include "sim/simsensor.h"

namespace rx::sim::testing {
namespace {

struct ControlCase {
    const char *line;
    const char *replyStart;
};

class BenchCommands : public ChipBench, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(BenchCommands, AnswerOrExplainTheirUsage)
{
    EXPECT_TRUE(bench.control(QString::fromLatin1(GetParam().line)).startsWith(QString::fromLatin1(GetParam().replyStart)))
        << bench.control(QString::fromLatin1(GetParam().line)).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lines, BenchCommands, ::testing::Values(
    ControlCase{"pressure 0.25", "pressure 0.2500 of range"},
    ControlCase{"pressure", "pressure 0.0000 of range"},
    ControlCase{"pressure half", "usage: pressure"},
    ControlCase{"pressure 3", "usage: pressure"},
    ControlCase{"temp -20", "temperature -20.00 C"},
    ControlCase{"temp 400", "usage: temp"},
    ControlCase{"bridge short", "bridge short"},
    ControlCase{"bridge sideways", "usage: bridge"},
    ControlCase{"chip silent", "chip silent"},
    ControlCase{"chip maybe", "usage: chip"},
    ControlCase{"burn stuck", "burn stuck"},
    ControlCase{"burn", "burn ok"},
    ControlCase{"eeprom", "usage: eeprom"},
    ControlCase{"stage current 0.5 0.05", "current gain 0.500 % offset 0.0500 mA"},
    ControlCase{"stage current 0.5", "usage: stage"},
    ControlCase{"output", "output 0 (no power)"}));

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
    EXPECT_DOUBLE_EQ(chip().outputStage().errors(SimOutputStage::Kind::Voltage).gain, -0.003);
    EXPECT_DOUBLE_EQ(chip().outputStage().errors(SimOutputStage::Kind::Voltage).offset, 0.01);
}

TEST_F(ChipBench, OutputAndRegsShowTheChipNow)
{
    bench.control(QStringLiteral("stage current 0 0"));
    powerAndActivate();
    write(0x12, {0x80, 0x00});
    EXPECT_EQ(bench.control(QStringLiteral("output")), QStringLiteral("output 12.00000 mA (DAC 32768, direct)"));
    const QStringList lines = bench.control(QStringLiteral("regs")).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 16);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("00: 81 00 02"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("10: 00 00 80 00"))) << lines[1].toStdString();
}

// A board that only counts what happens to it.
class CountingBoard : public SimBoard {
public:
    int powerOns = 0;
    int powerOffs = 0;
    void powerOn(OutputMode, qint64) override { ++powerOns; }
    void powerOff(qint64) override { ++powerOffs; }
    bool activate(const QByteArray &, qint64) override { return true; }
    std::optional<std::vector<std::uint8_t>> readRegisters(int, int count, qint64) override
    {
        return std::vector<std::uint8_t>(count, 42);
    }
    bool writeRegisters(int, const std::vector<std::uint8_t> &, qint64) override { return true; }
    double output(qint64) override { return 7.5; }
};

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
    EXPECT_EQ(&bench.board(), other);

    bench.useChip();
    EXPECT_TRUE(chip().powered());
    EXPECT_EQ(&bench.board(), &chip());
    EXPECT_EQ(read(0x00), QStringLiteral("Err")) << "a freshly powered chip waits for activation";
}

TEST(SimBenchClock, RunsOnAnOutsideClockWhenGivenOne)
{
    VirtualClock outside;
    SimBench bench(outside, 3);
    EXPECT_EQ(bench.virtualClock(), nullptr);
    bench.answer(QStringLiteral("AVS_MA1"));
    bench.answer(QStringLiteral("SEND_ACT!"));
    bench.answer(QStringLiteral("OWIWA=98N=0D=2"));  // 0x62 = 2
    bench.answer(QStringLiteral("OWIWA=97N=0D=93")); // 0x61 = 0x5D
    outside.sleepMs(99);
    EXPECT_EQ(bench.answer(QStringLiteral("OWIRA=0N=0")), QStringLiteral("Err"));
    outside.sleepMs(1);
    EXPECT_EQ(bench.answer(QStringLiteral("OWIRA=0N=0")), QStringLiteral("129"));
}

} // namespace
} // namespace rx::sim::testing
