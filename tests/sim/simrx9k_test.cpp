// RX-9K firmware as the RX-9K window and the test panel drive it: command
// 170, big-endian live floats, normalisation, the test panel's two-point DAC
// calibration and the board's own correction driving the output.

#include "boardbench.h"

#include "sim/simrx9k.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rx::sim::test {
namespace {

constexpr double twoTo23 = 8388608.0;

class Rx9kTest : public ::testing::Test {
protected:
    BoardBench<SimRx9k> bench;

    QString send(const QString &c) { return bench.send(c); }
    void connect()
    {
        ASSERT_EQ(send(QStringLiteral("AVS_MA0")), "OK");
        ASSERT_EQ(send(rx9kActivation), "OK");
    }
    float readFloat(int address)
    {
        const QStringList b = send(readWire(address, 4)).split(' ');
        std::uint32_t bits = 0;
        for (const QString &t : b)
            bits = bits << 8 | std::uint32_t(t.toInt());
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    void writeFloat(int address, float v) { ASSERT_EQ(send(writeWire(address, floatBytesBig(v))), "OK"); }
    void writeU16(int address, int v) { ASSERT_EQ(send(writeWire(address, u16Big(v & 0xFFFF))), "OK"); }
    void writeU8(int address, int v) { ASSERT_EQ(send(writeWire(address, {v})), "OK"); }
    // Millivolts that make the raw item read counts at the factory's 4.0 V and gain 48.
    static double millivoltsFor(double counts) { return counts / twoTo23 * 4.0 / 48 * 1000; }
};

TEST_F(Rx9kTest, WakesOnCommand170Only)
{
    ASSERT_EQ(send(QStringLiteral("AVS_MA0")), "OK");
    EXPECT_EQ(send(command(93)), "Err");
    EXPECT_EQ(send(command(85)), "Err");
    EXPECT_EQ(send(command(171)), "Err");
    EXPECT_FALSE(bench.board.inDacOutputMode());
    ASSERT_EQ(send(rx9kActivation), "OK");
    EXPECT_EQ(send(readWire(0, 1)), "15") << "factory: pressure board, 750 uA";
}

TEST_F(Rx9kTest, RawAdcItemIsABigEndianFloatOfTwentyFourBitCounts)
{
    connect();
    struct Case {
        double counts;
        double expected;
    };
    for (const Case c : {Case{4194304, 4194304}, Case{-4194304, -4194304}, Case{123457, 123457}, Case{9e6, twoTo23 - 1},
                         Case{-9e6, -(twoTo23 - 1)}}) {
        bench.fixMillivolts(millivoltsFor(c.counts));
        EXPECT_EQ(readFloat(77), c.expected) << c.counts;
    }
    // 2.5 V and the unbuffered gain 1 (last list position).
    writeU8(1, 1);
    writeU8(2, 15);
    bench.fixMillivolts(100.0);
    EXPECT_EQ(readFloat(77), std::round(0.1 / 2.5 * twoTo23));
}

TEST_F(Rx9kTest, NormalisedItemMapsTheCollectedRawValuesOntoTheTargets)
{
    connect();
    writeFloat(90, 0.0f);      // zero target
    writeFloat(94, 50000.0f);  // full target
    writeFloat(98, 100000.0f); // raw collected at zero, as the window stores it
    writeFloat(102, 900000.0f);
    for (double raw : {100000.0, 500000.0, 900000.0, 1300000.0}) {
        bench.fixMillivolts(millivoltsFor(raw));
        EXPECT_NEAR(readFloat(106), (raw - 100000) * 50000 / 800000, 0.01) << raw;
    }
}

TEST_F(Rx9kTest, TestPanelDacCalibrationLeavesFourAndTwentyMilliampsWithinFiveMicroamps)
{
    for (auto [gain, offset] : {std::pair{0.004, -0.07}, std::pair{-0.0035, 0.05}}) {
        SCOPED_TRACE(gain);
        bench.board.setStageErrors(gain, offset);
        connect();
        ASSERT_EQ(send(command(85)), "OK");
        // The panel pauses 1000 ms before each reading.
        ASSERT_EQ(send(writeWire(240, u16Big(10922))), "OK");
        const double i1 = bench.ammeterAfter(1000);
        EXPECT_GT(std::fabs(i1 - 4.0), 0.03) << "stage errors visible before calibration";
        ASSERT_EQ(send(writeWire(240, u16Big(54612))), "OK");
        const double i2 = bench.ammeterAfter(1000);
        const double slope = (i2 - i1) / 43690;
        const double zero = i1 - 10922 * slope;
        const int code4 = int(std::lround((4 - zero) / slope));
        const int code20 = int(std::lround((20 - zero) / slope));
        ASSERT_EQ(send(writeWire(240, u16Big(code4))), "OK");
        EXPECT_NEAR(bench.adapter.trueOutput(bench.now()), 4.0, 0.005);
        ASSERT_EQ(send(writeWire(240, u16Big(code20))), "OK");
        EXPECT_NEAR(bench.adapter.trueOutput(bench.now()), 20.0, 0.005);
        send(QStringLiteral("POWER_OFF!"));
    }
}

class Rx9kOutputTest : public Rx9kTest {
protected:
    void SetUp() override
    {
        bench.board.setStageErrors(0.0, 0.0);
        connect();
        // Normalised value equals the raw counts; display 0 at 4 mA, 10000 at 20 mA (factory).
        writeFloat(90, 0.0f);
        writeFloat(94, 1000000.0f);
        writeFloat(98, 0.0f);
        writeFloat(102, 1000000.0f);
        writeU16(9, 10923); // nominal 4 mA and 20 mA codes of an ideal stage
        writeU16(13, 54613);
    }
    void normalisedInput(double n) { bench.fixMillivolts(millivoltsFor(n)); }
    // A two-point table that makes every input show the same display value.
    void constantDisplay(float display)
    {
        writeU8(15, 2);
        writeFloat(16, display);
        writeFloat(20, display);
        writeFloat(36, 0.0f);
        writeFloat(40, 1000.0f);
    }
    double output() { return bench.adapter.trueOutput(bench.now()); }
};

TEST_F(Rx9kOutputTest, CorrectionIsPiecewiseLinearThroughTheCollectedPoints)
{
    writeU8(15, 3);
    writeU8(67, 1); // limiting off, so the extended lines show
    const float standards[] = {0, 8000, 10000};
    const float collected[] = {100000, 300000, 500000}; // stored out of order below
    writeFloat(16, standards[2]);
    writeFloat(36, collected[2]);
    writeFloat(20, standards[0]);
    writeFloat(40, collected[0]);
    writeFloat(24, standards[1]);
    writeFloat(44, collected[1]);
    struct Case {
        double n, display;
    };
    for (const Case c : {Case{100000, 0}, Case{200000, 4000}, Case{300000, 8000}, Case{400000, 9000},
                         Case{500000, 10000}, Case{50000, -2000}}) {
        normalisedInput(c.n);
        EXPECT_NEAR(output(), 4 + 16 * c.display / 10000, 0.001) << c.n;
    }
}

TEST_F(Rx9kOutputTest, OutputStageRulesFromTheUserItems)
{
    struct Case {
        const char *what;
        float display;
        int limiting;       // 67: 0 on
        int characteristic; // 87: 1 square root
        int gain;           // 61, x 10000
        int offset, zeroClear;
        double milliamps;
    };
    const Case cases[] = {
        {"mid range", 5000, 0, 0, 10000, 0, 0, 12.0},
        {"below range clamps at the low limit", -2000, 0, 0, 10000, 0, 0, 3.8},
        {"above range clamps at the high limit", 11000, 0, 0, 10000, 0, 0, 20.5},
        {"limiting off", -2000, 1, 0, 10000, 0, 0, 0.8},
        {"square root", 2500, 0, 1, 10000, 0, 0, 12.0},
        {"gain, offset and zero clear", 4000, 0, 0, 12500, 300, -300, 12.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        constantDisplay(c.display);
        writeU8(67, c.limiting);
        writeU8(87, c.characteristic);
        writeU16(61, c.gain);
        writeU16(63, c.offset);
        writeU16(65, c.zeroClear);
        EXPECT_NEAR(output(), c.milliamps, 0.001);
    }
}

TEST_F(Rx9kOutputTest, DacTrimsShiftTheEndCodes)
{
    constantDisplay(0);
    writeU16(110, 500);
    EXPECT_NEAR(output(), 24.0 * (10923 + 500) / 65536, 0.001);
    constantDisplay(10000);
    writeU16(112, -1000);
    EXPECT_NEAR(output(), 24.0 * (54613 - 1000) / 65536, 0.001);
}

} // namespace
} // namespace rx::sim::test
