// RX-40M firmware as the RX-40M window drives it: the four-byte activation,
// product type, live items in both acquisition modes, the window's DAC
// calibration and the normal output from the stored data.

#include "boardbench.h"

#include "sim/simrx40m.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace rx::sim::test {
namespace {

// Each test gets its own bench, so items written by one test do not carry into the next.
class Rx40mTest : public ::testing::Test {
protected:
    BoardBench<SimRx40m> bench;

    QString send(const QString &c) { return bench.send(c); }
    // Current-mode power, then the four-byte activation; each step must answer OK.
    void connect()
    {
        ASSERT_EQ(send(QStringLiteral("AVS_MA1")), "OK");
        ASSERT_EQ(send(rx40Activation), "OK");
    }
    // Replies are space-separated decimal bytes, low byte first; for example "0 128" gives 32768,
    // which reads back as −32768. In a shorter reply such as Err, the missing bytes count as 0.
    int readS16(int address)
    {
        const QStringList b = send(readWire(address, 2)).split(' ');
        const int raw = b.value(1).toInt() * 256 + b.value(0).toInt();
        return raw > 32767 ? raw - 65536 : raw;
    }
    float readFloat(int address)
    {
        // Four little-endian bytes are assembled into IEEE bits and copied into a float.
        const QStringList b = send(readWire(address, 4)).split(' ');
        std::vector<int> bytes;
        for (const QString &t : b)
            bytes.push_back(t.toInt());
        // bytes.at() throws if the reply has fewer than four bytes.
        const std::uint32_t bits =
            std::uint32_t(bytes.at(3)) << 24 | bytes.at(2) << 16 | bytes.at(1) << 8 | bytes.at(0);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    void writeFloat(int address, float v) { ASSERT_EQ(send(writeWire(address, floatBytesLittle(v))), "OK"); }
    // Writes are little-endian to match the reads; the mask lets negative values go in as two's
    // complement.
    void writeU16(int address, int v) { ASSERT_EQ(send(writeWire(address, u16Little(v & 0xFFFF))), "OK"); }
    // The cubic's coefficients a0 to a3 are four-byte floats at 22, 26, 30 and 34; a2 and a3
    // default to 0, which gives a straight line.
    void polynomial(float a0, float a1, float a2 = 0, float a3 = 0)
    {
        writeFloat(22, a0);
        writeFloat(26, a1);
        writeFloat(30, a2);
        writeFloat(34, a3);
    }
};

TEST_F(Rx40mTest, WakesOnlyOnItsFourByteCommandAndReportsItsType)
{
    ASSERT_EQ(send(QStringLiteral("AVS_MA1")), "OK");
    // Power alone is not activation, and the RX-9K's one-byte code is refused.
    EXPECT_EQ(send(rx9kActivation), "Err") << "the one-byte 170 is not this board's activation";
    // The write to 0xFF that later switches the acquisition mode is also refused before
    // activation.
    EXPECT_EQ(send(writeWire(0xFF, {0xAA, 0xBB, 0x11, 0x02})), "Err");
    EXPECT_EQ(send(QStringLiteral("SEND_ACT!")), "Err") << "nor the chip's";
    // No item can be read until the board is activated.
    EXPECT_EQ(send(readWire(0, 1)), "Err");
    ASSERT_EQ(send(rx40Activation), "OK");
    EXPECT_EQ(send(readWire(0, 1)), QString::number(SimRx40m::productType));
}

TEST_F(Rx40mTest, RawAdcItemIsTheSignedPressureSignal)
{
    connect();
    // Gain 64 and 2.4 V at the factory: counts = mV / 1000 * 64 / 2.4 * 32768.
    struct Case {
        double millivolts;
        int counts;
    };
    // For 10 mV, 0.01 × 64 / 2.4 × 32768 ≈ 8738.1 → 8738. 37.5 mV gives exactly 32768 and −50 mV
    // about −43691, so both clip to the signed 16-bit limits.
    for (const Case c : {Case{10.0, 8738}, Case{-10.0, -8738}, Case{0.0, 0}, Case{37.5, 32767}, Case{-50.0, -32768}}) {
        bench.fixMillivolts(c.millivolts);
        EXPECT_EQ(readS16(77), c.counts) << c.millivolts;
    }
    // Another gain and reference take effect as soon as written.
    ASSERT_EQ(send(writeWire(1, {3, 2})), "OK"); // 3.3 V, gain 4
    bench.fixMillivolts(33.0);
    // 33 mV at gain 4 and 3.3 V gives 0.04 × 32768 ≈ 1310.7, so 1311.
    EXPECT_EQ(readS16(77), std::lround(33.0 / 1000 * 4 / 3.3 * 32768));
}

TEST_F(Rx40mTest, SensorFollowsTheBenchAndNoiseStaysSmall)
{
    connect();
    // One count of noise; the checks below allow five.
    bench.board.setNoiseCounts(1.0);
    bench.sensor.setPressure(0.0);
    const int zero = readS16(77);
    bench.sensor.setPressure(1.0);
    // The board's exact value for the same input, used as the reference for each live reading.
    const long exact = std::lround(bench.board.rawPressure());
    EXPECT_GT(exact - zero, 10000) << "tens of mV of span at gain 64";
    int spread = 0;
    for (int k = 0; k < 20; ++k) {
        const int reading = readS16(77);
        EXPECT_NEAR(reading, exact, 5);
        // spread keeps the largest deviation seen, to show that noise is present at all.
        spread = std::max<int>(spread, std::abs(reading - exact));
    }
    EXPECT_GT(spread, 0) << "live readings carry converter noise";
    bench.sensor.setTemperature(70);
    // 70 °C shifts the reading by more than noise alone could.
    EXPECT_GT(std::abs(readS16(77) - exact), 20) << "the sensor drifts with temperature";

    bench.sensor.setBridge(BridgeState::Open);
    EXPECT_EQ(readS16(77), 32767) << "an open bridge overdrives the input";
    bench.sensor.setBridge(BridgeState::Short);
    // A shorted bridge gives no signal, only noise around 0.
    EXPECT_NEAR(readS16(77), 0, 5);
}

TEST_F(Rx40mTest, BridgeModeReportsTheCommonModeVoltageThatTheWindowChecks)
{
    connect();
    bench.sensor.setPressure(0.5);
    const int pressure = readS16(77);
    // This write selects bridge-voltage acquisition. The pressure reading taken just before is
    // kept to compare with after switching back.
    ASSERT_EQ(send(writeWire(0xFF, {0x12, 0x34, 0x56, 0x78})), "OK");
    EXPECT_EQ(bench.board.acquisition(), SimRx40m::Acquisition::BridgeVoltage);

    // The window's check: V = adc / 32768 * Vref + I / 4095 * Vref, normal within Vref/2 +- 0.2.
    auto windowVolts = [&](int sourceSetting) { return readS16(77) / 32768.0 * 2.4 + sourceSetting / 4095.0 * 2.4; };
    const double atFactorySource = windowVolts(750);
    EXPECT_GT(atFactorySource, 1.0);
    EXPECT_LT(atFactorySource, 1.4);
    // Item 4 holds the source selection, so the byte written here and the value passed to
    // windowVolts must change together.
    ASSERT_EQ(send(writeWire(4, {0})), "OK"); // 50
    EXPECT_LT(windowVolts(50), 1.0) << "too little source current shows as too small";
    ASSERT_EQ(send(writeWire(4, {21})), "OK"); // 1100
    EXPECT_GT(windowVolts(1100), 1.4);

    // The reversed sequence selects pressure mode, and the item then reads the same pressure as
    // before the switch.
    ASSERT_EQ(send(writeWire(0xFF, {0x78, 0x56, 0x34, 0x12})), "OK");
    EXPECT_EQ(readS16(77), pressure);
    // Re-activation returns to pressure mode, which is why the window selects bridge mode again.
    send(writeWire(0xFF, {0x12, 0x34, 0x56, 0x78}));
    send(rx40Activation);
    EXPECT_EQ(bench.board.acquisition(), SimRx40m::Acquisition::Pressure);
}

TEST_F(Rx40mTest, OutputValueItemAppliesPolynomialGainOffsetZeroClearAndCutOff)
{
    connect();
    bench.fixMillivolts(10.0); // 8738 counts
    const double x = 8738;
    polynomial(100.0f, 0.5f, 0.001f, -1e-8f);
    // The expected value uses the coefficients as stored floats. With x = 8738 it comes to about
    // 100 + 4369 + 76353 − 6672 ≈ 74150.
    const double poly = 100.0 + double(0.5f) * x + double(0.001f) * x * x + double(-1e-8f) * x * x * x;
    EXPECT_NEAR(readFloat(90), poly, 0.01);

    // Gain is scaled by 10000, so 15000 is 1.5. Offset and zero clear add in display units, and
    // −12 goes in as two's complement.
    writeU16(60, 15000); // gain 1.5
    writeU16(62, 7);     // offset
    writeU16(48, -12);   // zero clear
    // 1.5 × poly + 7 − 12; the tolerance allows for float rounding of a value near 111 200.
    EXPECT_NEAR(readFloat(90), 1.5 * poly + 7 - 12, 0.02);

    // Cut-off: values within it of the 4 mA display value show as that value.
    polynomial(4008.0f, 0.0f);
    // Gain back to 1, with no offset or zero clear, so the polynomial alone sets the value.
    writeU16(60, 10000);
    writeU16(62, 0);
    writeU16(48, 0);
    // Item 44 is the display value at 4 mA and item 38 the cut-off. 4008 is within 10 of 4000 and
    // shows as 4000; 4011 is outside and shows as it is.
    writeU16(44, 4000);
    writeU16(38, 10);
    EXPECT_EQ(readFloat(90), 4000.0f);
    polynomial(4011.0f, 0.0f);
    EXPECT_EQ(readFloat(90), 4011.0f);
}

// The window's DAC calibration: command 85, codes 4000 and 16200
// little-endian, the ammeter read 1500 ms after each to three decimals.
struct WindowDacCalibration {
    // Ammeter readings after codes 4000 and 16200.
    double i1, i2;
    // The codes that put the fitted line at 4 and 20 mA.
    int low, high;
};

WindowDacCalibration calibrateLikeTheWindow(BoardBench<SimRx40m> &bench)
{
    WindowDacCalibration c{};
    // Command 85 puts the board in DAC output mode, where address 240 takes a raw code.
    EXPECT_EQ(bench.send(command(85)), "OK");
    EXPECT_EQ(bench.send(writeWire(240, u16Little(4000))), "OK");
    c.i1 = bench.ammeterAfter(1500);
    EXPECT_EQ(bench.send(writeWire(240, u16Little(16200))), "OK");
    c.i2 = bench.ammeterAfter(1500);
    // A straight line runs through both readings over the 12200 codes between them, and low and
    // high are where it crosses 4 and 20 mA. For example, 4.5 and 18.5 mA give a slope of 14/12200
    // ≈ 0.0011475 and an offset of about −0.0902, so low ≈ 3564.3 → 3564 and high ≈ 17507.1 →
    // 17507.
    const double slope = (c.i2 - c.i1) / 12200;
    const double offset = c.i1 - 4000 * slope;
    c.low = int(std::lround((4 - offset) / slope));
    c.high = int(std::lround((20 - offset) / slope));
    return c;
}

TEST_F(Rx40mTest, OutputStageDrivesAboutOnePointOneFiveMicroampsACodeUpToItsLoopLimit)
{
    // With no stage error, codes map exactly onto the nominal scale.
    bench.board.setStageErrors(0.0, 0.0);
    connect();
    ASSERT_EQ(send(command(85)), "OK");
    auto at = [&](int code) {
        EXPECT_EQ(send(writeWire(240, u16Little(code))), "OK");
        // trueOutput is the exact loop current, free of the ammeter's settling and rounding.
        return bench.adapter.trueOutput(bench.now());
    };
    struct Case {
        int code;
        double milliamps;
    };
    // Between 3560 (4 mA) and 17500 (20 mA) the scale is 16/13940 mA a code. The loop is held
    // between 0 and 24 mA, so code 0 gives 0, and 21000, nominally about 24.02, gives 24.
    for (const Case c : {Case{0, 0.0}, Case{3560, 4.0}, Case{10000, 4.0 + 6440 * 16.0 / 13940}, Case{17500, 20.0},
                         Case{21000, 24.0}, Case{65535, 24.0}})
        EXPECT_NEAR(at(c.code), c.milliamps, 1e-9) << c.code;
    // 16/13940 ≈ 0.0011478 mA.
    EXPECT_NEAR(at(10001) - at(10000), 0.00115, 0.000005) << "about 1.15 uA a code";

    // The loop driver limits the current whatever the stage's own errors.
    bench.board.setStageErrors(0.005, 0.05);
    // Code 20985 is nominally exactly 24 mA (17425 × 16/13940 = 20). The stage errors would raise
    // it to about 24.17, but the limit holds it at 24.
    EXPECT_DOUBLE_EQ(at(20985), 24.0);
    // Below the limit the stage error shows: 20 × 1.005 + 0.05.
    EXPECT_NEAR(at(17500), 20.0 * 1.005 + 0.05, 1e-9);
}

TEST_F(Rx40mTest, WorkedExampleBoardGivesTheWindowsCodes)
{
    // A stage error that makes code 4000 drive 4.5 mA and 16200 drive 18.5 mA.
    const auto &scale = SimRx40m::currentScale;
    // The gain that stretches 12200 codes to exactly 14 mA, then the offset that puts code 4000 at
    // 4.5 mA.
    const double gain = 14.0 / (12200 * scale.milliampsPerCode) - 1.0;
    const double offset = 4.5 - scale.nominal(4000) * (1.0 + gain);
    EXPECT_LT(std::fabs(gain), 0.001) << "a small error";
    EXPECT_LT(std::fabs(offset), 0.01);
    bench.board.setStageErrors(gain, offset);
    connect();

    const WindowDacCalibration c = calibrateLikeTheWindow(bench);
    // The exact compares work because the stage is set to land on values the ammeter shows to
    // three decimals.
    EXPECT_EQ(c.i1, 4.5);
    EXPECT_EQ(c.i2, 18.5);
    // These are the codes traced beside the line fit in calibrateLikeTheWindow.
    EXPECT_EQ(c.low, 3564);
    EXPECT_EQ(c.high, 17507);
    ASSERT_EQ(send(writeWire(240, u16Little(c.low))), "OK");
    // The calibrated codes put the true current within 1 µA of 4 and 20 mA.
    EXPECT_NEAR(bench.adapter.trueOutput(bench.now()), 4.0, 0.001);
    ASSERT_EQ(send(writeWire(240, u16Little(c.high))), "OK");
    EXPECT_NEAR(bench.adapter.trueOutput(bench.now()), 20.0, 0.001);
}

TEST(Rx40mDacCalibration, WindowCodesMakeTheNormalOutputHitFourAndTwentyMilliamps)
{
    struct Case {
        double gain, offset;
    };
    // Three stage errors, each on a fresh bench, so nothing stored in one case is seen by the
    // next.
    for (const Case stage : {Case{0.004, 0.06}, Case{0.005, 0.05}, Case{-0.005, -0.05}}) {
        SCOPED_TRACE(stage.gain);
        BoardBench<SimRx40m> bench;
        auto send = [&](const QString &c) { return bench.send(c); };
        auto polynomial = [&](float a0) {
            EXPECT_EQ(send(writeWire(22, floatBytesLittle(a0))), "OK");
            EXPECT_EQ(send(writeWire(26, floatBytesLittle(0.0f))), "OK");
            EXPECT_EQ(send(writeWire(30, floatBytesLittle(0.0f))), "OK");
            EXPECT_EQ(send(writeWire(34, floatBytesLittle(0.0f))), "OK");
        };
        ASSERT_EQ(send(QStringLiteral("AVS_MA1")), "OK");
        ASSERT_EQ(send(rx40Activation), "OK");
        bench.board.setStageErrors(stage.gain, stage.offset);
        const WindowDacCalibration c = calibrateLikeTheWindow(bench);
        // 3560 is the ideal stage's 4 mA code.
        EXPECT_GT(std::abs(c.low - 3560), 20) << "the stage error must be worth calibrating";
        // The fixed outputs drive the codes in DAC output mode.
        for (auto [code, milliamps] : {std::pair{c.low, 4.0}, std::pair{c.high, 20.0}}) {
            ASSERT_EQ(send(writeWire(240, u16Little(code))), "OK");
            EXPECT_NEAR(bench.ammeterAfter(300), milliamps, 0.002);
        }
        // Activating again leaves DAC output mode, so the next writes go to the stored items 40
        // and 42.
        ASSERT_EQ(send(rx40Activation), "OK");
        ASSERT_EQ(send(writeWire(40, u16Little(c.low))), "OK");
        ASSERT_EQ(send(writeWire(42, u16Little(c.high))), "OK");
        ASSERT_EQ(send(command(51)), "OK");

        // After a power cycle the board drives the output from its data:
        // display -1000 at 4 mA, 10000 at 20 mA (factory 44 and 46).
        send(QStringLiteral("POWER_OFF!"));
        ASSERT_EQ(send(QStringLiteral("AVS_MA1")), "OK");
        ASSERT_EQ(send(rx40Activation), "OK");
        struct Point {
            float display;
            double milliamps;
        };
        // Constant display values: −1000 and 10000 are the 4 and 20 mA points, and 4500, halfway
        // across the 11000 span, gives 12 mA.
        for (const Point p : {Point{-1000, 4.0}, Point{4500, 12.0}, Point{10000, 20.0}}) {
            polynomial(p.display);
            EXPECT_NEAR(bench.adapter.trueOutput(bench.now()), p.milliamps, 0.002) << p.display;
        }
        // Swapped 44 and 46 (output inversion) turn the output round.
        ASSERT_EQ(send(writeWire(44, u16Little(10000))), "OK");
        ASSERT_EQ(send(writeWire(46, u16Little(-1000 & 0xFFFF))), "OK");
        // Display 10000 now maps to the 4 mA end.
        polynomial(10000.0f);
        EXPECT_NEAR(bench.adapter.trueOutput(bench.now()), 4.0, 0.002);
    }
}

TEST_F(Rx40mTest, ZeroClearFromTheAmmeterTakesTheOutputBackToFourMilliamps)
{
    // The window's zero clear: item 48 = item 51 - I * 1000 with display units of uA.
    bench.board.setStageErrors(0.0, 0.0);
    connect();
    // Ideal codes and a display in µA: 4000 at 4 mA and 20000 at 20 mA, with item 51 at 4000.
    writeU16(40, 3560); // the codes of an ideal stage
    writeU16(42, 17500);
    writeU16(44, 4000);
    writeU16(46, 20000);
    writeU16(51, 4000);
    polynomial(4012.0f, 0.0f);
    const double before = bench.ammeterAfter(300); // the current display's tick
    EXPECT_NEAR(before, 4.012, 0.002);
    // A reading of 4.012 mA gives 4000 − 4012 = −12, which brings the display back to 4000 and the
    // output to 4 mA.
    writeU16(48, int(std::lround(4000 - before * 1000)));
    EXPECT_NEAR(bench.adapter.trueOutput(bench.now()), 4.0, 0.002);
}

TEST_F(Rx40mTest, FactoryBoardWasCalibratedBefore)
{
    connect();
    // Four calibration points: collected raw values at 6 to 12, standards at 14 to 20, and the
    // fitted cubic at 22 to 34.
    EXPECT_EQ(send(readWire(5, 1)), "4") << "point count";
    const std::array<int, 4> collected{readS16(6), readS16(8), readS16(10), readS16(12)};
    const std::array<int, 4> standards{readS16(14), readS16(16), readS16(18), readS16(20)};
    const std::array<double, 4> a{readFloat(22), readFloat(26), readFloat(30), readFloat(34)};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(collected[k], 0);
        EXPECT_NE(standards[k], 0);
        EXPECT_NE(a[k], 0.0);
        // The stored cubic passes through the stored points, as the window's fit would.
        const double x = collected[k];
        // Each point is evaluated through the stored cubic in double, using the float
        // coefficients.
        EXPECT_NEAR(a[0] + a[1] * x + a[2] * x * x + a[3] * x * x * x, standards[k], 0.5);
    }
    // Items 44 and 46 (the 4 and 20 mA display values) and items 51 and 53 hold −1000 and 10000.
    EXPECT_EQ(readS16(44), -1000);
    EXPECT_EQ(readS16(46), 10000);
    EXPECT_EQ(readS16(51), -1000);
    EXPECT_EQ(readS16(53), 10000);
    EXPECT_EQ(readS16(60), 10000) << "gain 1.0000";
    EXPECT_NE(readS16(38), 0) << "a small-signal cut-off";
    EXPECT_EQ(readS16(48), 0);
    EXPECT_EQ(readS16(62), 0);

    // DAC codes from a calibration of this board's own stage.
    const int low = readS16(40), high = readS16(42);
    // Near the ideal 3560 and 17500, but not required to equal them.
    EXPECT_NEAR(low, 3560, 60);
    EXPECT_NEAR(high, 17500, 150);
    // With the stored codes, the −1000 and 10000 display ends drive 4 and 20 mA.
    polynomial(-1000.0f, 0.0f);
    EXPECT_NEAR(bench.adapter.trueOutput(bench.now()), 4.0, 0.002);
    polynomial(10000.0f, 0.0f);
    EXPECT_NEAR(bench.adapter.trueOutput(bench.now()), 20.0, 0.002);
}

TEST_F(Rx40mTest, FactoryCalibrationHasDriftedEnoughToBeWorthRedoing)
{
    // On today's sensor the old correction is close, but not within a fresh
    // calibration's 0.02 % of span.
    connect();
    for (double p : {0.0, 0.5, 1.0}) {
        bench.sensor.setPressure(p);
        // The output value the stored correction gives for today's exact raw reading.
        const double exact = bench.board.outputValue(std::lround(bench.board.rawPressure()));
        const double standard = -1000 + 11000 * p; // the straight line the standards lie on
        // The error as a fraction of the 11000 display span must exceed 0.1 % and stay under 2 %.
        const double error = std::fabs(exact - standard) / 11000;
        EXPECT_GT(error, 0.001) << p;
        EXPECT_LT(error, 0.02) << p;
    }
}

} // namespace
} // namespace rx::sim::test
