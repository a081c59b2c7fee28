// RX-9K firmware as the RX-9K window and the test panel drive it: command
// 170, big-endian live floats, the factory contents, the pressure and
// temperature inputs, normalisation, the test panel's two-point DAC
// calibration and the board's own correction driving the output.

#include "boardbench.h"

#include "sim/simcontrol.h"
#include "sim/simrx9k.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <tuple>

namespace rx::sim::test {
namespace {

// Full scale of the signed 24-bit counts; readings saturate at ±(2^23 − 1).
constexpr double twoTo23 = 8388608.0;

class Rx9kTest : public ::testing::Test {
protected:
    BoardBench<SimRx9k> bench;

    QString send(const QString &c) { return bench.send(c); }
    void connect()
    {
        // This board is powered with AVS_MA0 before its one-byte activation, 170.
        ASSERT_EQ(send(QStringLiteral("AVS_MA0")), "OK");
        ASSERT_EQ(send(rx9kActivation), "OK");
    }
    float readFloat(int address)
    {
        // Bytes are big-endian: each one is shifted in below the bytes before it.
        const QStringList b = send(readWire(address, 4)).split(' ');
        std::uint32_t bits = 0;
        for (const QString &t : b)
            bits = bits << 8 | std::uint32_t(t.toInt());
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    int readS16(int address)
    {
        const QStringList b = send(readWire(address, 2)).split(' ');
        // Big-endian signed 16-bit, high byte first.
        const int raw = b.value(0).toInt() * 256 + b.value(1).toInt();
        return raw > 32767 ? raw - 65536 : raw;
    }
    // An item as the window's types read it.
    double readItem(int address, const QString &type)
    {
        // UF is a float, U16 a signed 16-bit value as readS16 gives it, and any other type one
        // byte.
        if (type == QLatin1String("UF"))
            return readFloat(address);
        if (type == QLatin1String("U16"))
            return readS16(address);
        return send(readWire(address, 1)).toInt();
    }
    void writeFloat(int address, float v) { ASSERT_EQ(send(writeWire(address, floatBytesBig(v))), "OK"); }
    // Big-endian writes; the mask stores negative values as two's complement.
    void writeU16(int address, int v) { ASSERT_EQ(send(writeWire(address, u16Big(v & 0xFFFF))), "OK"); }
    void writeU8(int address, int v) { ASSERT_EQ(send(writeWire(address, {v})), "OK"); }
    // Millivolts that make the raw item read counts at the factory's 4.0 V and gain 48.
    static double millivoltsFor(double counts) { return counts / twoTo23 * 4.0 / 48 * 1000; }
    // The bench input at a fraction of the board's range.
    void input(SimRx9k::Kind kind, double fraction)
    {
        // A temperature fraction is scaled by the board's temperature range, while a pressure
        // fraction goes to the sensor as it is.
        if (kind == SimRx9k::Kind::Temperature)
            bench.sensor.setTemperature(fraction * SimRx9k::temperatureRangeCelsius);
        else
            bench.sensor.setPressure(fraction);
    }
};

// The factory contents of each kind: what the window reads and writes back.
struct FactoryCase {
    SimRx9k::Kind kind;
    // The expected type byte, gain and rate settings, decimal point, full range and unit item for
    // one kind.
    int typeByte, pga, rate, decimalPoint, rangeFull, unit;
};

TEST_F(Rx9kTest, FactoryBoardsWereCalibratedBefore)
{
    // A control of its own, so board-kind lines reach this bench's board.
    SimControl control(bench.adapter);
    registerRx9kControls(control, bench.board);
    const FactoryCase cases[] = {
        {SimRx9k::Kind::Pressure, 0x0F, 9, 5, 2, 10000, 1},   // 750 uA, gain 48, 75 Hz, 0.00 kPa
        {SimRx9k::Kind::Temperature, 0x10, 5, 8, 1, 1500, 0}, // source open, gain 12, 10 Hz, 0.0 C
    };
    for (const FactoryCase &c : cases) {
        SCOPED_TRACE(SimRx9k::kindName(c.kind).toStdString());
        // A new kind needs activation before its items answer, hence connect() after each switch.
        control.run(QStringLiteral("board-kind ") + SimRx9k::kindName(c.kind));
        connect();
        struct Item {
            int address;
            const char *type;
            double value;
        };
        const float cutOff = 0.1f;
        // The standards at 16 to 32 sit on quarters of the full range, and item 15 counts the five
        // points.
        const Item items[] = {
            {0, "U8", double(c.typeByte)},
            {1, "U8", 0},
            {2, "U8", double(c.pga)},
            {3, "U8", double(c.rate)},
            {4, "U16", 0},
            {6, "U16", double(c.rangeFull)},
            {8, "U8", double(c.decimalPoint)},
            {15, "U8", 5},
            {16, "UF", 0},
            {20, "UF", 0.25 * c.rangeFull},
            {24, "UF", 0.5 * c.rangeFull},
            {28, "UF", 0.75 * c.rangeFull},
            {32, "UF", double(c.rangeFull)},
            {57, "U16", 0},
            {59, "U16", double(c.rangeFull)},
            {61, "U16", 10000},
            {63, "U16", 20},
            {65, "U16", -20},
            {67, "U8", 0},
            {68, "U16", 3800},
            {70, "U16", 20500},
            {72, "U8", 10},
            {83, "UF", double(cutOff)},
            {87, "U8", 0},
            {88, "U8", double(c.unit)},
            {89, "U8", double(c.unit)},
            {90, "UF", 0},
            {94, "UF", 100000},
            {110, "U16", 0},
            {112, "U16", 0},
        };
        // Every item must equal its factory value exactly, floats included.
        for (const Item &item : items)
            EXPECT_EQ(readItem(item.address, QString::fromLatin1(item.type)), item.value) << item.address;

        // DAC codes from a calibration of this board's own stage.
        for (auto [address, milliamps, nominal] : {std::tuple{9, 4.0, 10922}, {11, 12.0, 32768}, {13, 20.0, 54612}}) {
            // The stored 4, 12 and 20 mA codes carry the board's own stage error, and each is
            // compared byte by byte, high byte first.
            const int code = int(std::lround(bench.board.outputStage().codeForMilliamps(milliamps)));
            EXPECT_EQ(send(readWire(address, 2)), QStringLiteral("%1 %2").arg(code >> 8).arg(code & 0xFF));
            EXPECT_NE(code, nominal) << "the stage's own error shows in the codes";
        }

        // Collected on the sensor's curve, not on a straight line.
        std::array<double, 5> collected{};
        for (int k = 0; k < 5; ++k)
            collected[k] = readFloat(36 + 4 * k);
        // The collected raw ends sit near 0 and exactly at 100000, while the middle point bows
        // more than 500 away from 50000.
        EXPECT_NEAR(collected[0], 0, 3);
        EXPECT_EQ(collected[4], 100000);
        EXPECT_GT(std::fabs(collected[2] - 50000), 500) << "the sensor's bow";

        // The calibration fitted the input as it read half a percent of span
        // lower: then, every point showed its standard.
        auto rawAt = [&](double fraction) {
            input(c.kind, fraction);
            return bench.board.rawAdc();
        };
        // Half a percent of today's raw span: the amount by which the inputs read higher now than
        // at calibration.
        const double drift = 0.005 * (rawAt(1.0) - rawAt(0.0));
        EXPECT_NEAR(readFloat(98), rawAt(0.0) - drift, 1.0);
        // The stored raw zero and full (98 and 102) are today's raw ends less that drift.
        EXPECT_NEAR(readFloat(102), rawAt(1.0) - drift, 1.0);
        for (int k = 0; k < 5; ++k) {
            // With the drift taken back off, every point normalises and corrects to its standard
            // within 0.02 % of range.
            const double then = bench.board.displayValue(bench.board.normalised(rawAt(k / 4.0) - drift));
            EXPECT_NEAR(then, k / 4.0 * c.rangeFull, 0.0002 * c.rangeFull) << "point " << k;
        }
        // Power off before the next kind, so its activation starts afresh.
        send(QStringLiteral("POWER_OFF!"));
    }
}

TEST_F(Rx9kTest, PressureBridgeIsFedByTheCurrentSource)
{
    connect();
    bench.fixMillivolts(10.0); // at 750 uA
    struct Case {
        int position; // low four bits of address 0
        double microamps;
    };
    // The low bits of address 0 select the source, and the bridge signal scales with its current.
    // At 750 µA, 0.01 × 48 / 4 × 2^23 ≈ 1006633 counts; at 500 µA, two thirds of that.
    for (const Case c : {Case{15, 750}, Case{10, 500}, Case{1, 50}, Case{0, 0}}) {
        writeU8(0, c.position);
        EXPECT_EQ(readFloat(77), std::round(10.0 * c.microamps / 750 / 1000 * 48 / 4.0 * twoTo23)) << c.position;
    }
    bench.sensor.setBridge(BridgeState::Open);
    EXPECT_EQ(readFloat(77), twoTo23 - 1) << "open wiring overdrives the input, source or not";
}

TEST_F(Rx9kTest, TemperatureBoardReadsAPt100AtTheBenchTemperature)
{
    SimControl control(bench.adapter);
    registerBoardControls(control, bench.board, bench.clock);
    registerRx9kControls(control, bench.board);
    connect();
    // Switching the kind while powered reports it both saved and in use.
    EXPECT_EQ(control.run(QStringLiteral("board-kind temperature")),
              "temperature board saved (type byte 16), temperature board in use");
    EXPECT_EQ(send(readWire(0, 1)), "Err") << "the new board waits for its activation";
    connect();
    EXPECT_EQ(send(readWire(0, 1)), "16");
    EXPECT_EQ(send(readWire(2, 1)), "5") << "gain 12";

    // Pt100 (IEC 60751) against 100 ohm at 1 mA: 138.5055 ohm at 100 C.
    EXPECT_NEAR(SimRx9k::pt100Millivolts(100.0), 38.5055, 1e-4);
    EXPECT_NEAR(SimRx9k::pt100Millivolts(150.0), 57.3251, 1e-4);
    // Gain 12 and the 4.0 V reference applied to the Pt100 voltage.
    auto counts = [](double celsius) {
        return std::round(SimRx9k::pt100Millivolts(celsius) / 1000 * 12 / 4.0 * twoTo23);
    };
    struct Case {
        double celsius, pressure;
        int typeByte; // current source set or not: the Pt100 has its own excitation
    };
    for (const Case c :
         {Case{0, 0.0, 16}, Case{75, 0.0, 16}, Case{150, 0.7, 16}, Case{-20, 1.0, 31}, Case{75, 1.0, 31}}) {
        writeU8(0, c.typeByte);
        bench.sensor.setTemperature(c.celsius);
        bench.sensor.setPressure(c.pressure);
        EXPECT_EQ(readFloat(77), counts(c.celsius)) << c.celsius << " C, type byte " << c.typeByte;
    }

    // The type byte alone makes the kind: 31 is a temperature board with the
    // 750 uA source, 15 a pressure board.
    bench.sensor.setTemperature(25.0);
    // board-type sets the whole type byte, and the kind follows from it.
    EXPECT_EQ(control.run(QStringLiteral("board-type 15")), "product type 15 saved, 15 in use");
    EXPECT_EQ(bench.board.kind(), SimRx9k::Kind::Pressure);
    EXPECT_EQ(control.run(QStringLiteral("board-type 31")), "product type 31 saved, 31 in use");
    EXPECT_EQ(bench.board.kind(), SimRx9k::Kind::Temperature);
    EXPECT_EQ(readFloat(77), counts(25.0));

    EXPECT_EQ(control.run(QStringLiteral("board-kind")),
              "temperature board saved (type byte 31), temperature board in use");
    EXPECT_TRUE(control.run(QStringLiteral("board-kind humidity")).startsWith("usage: board-kind"));
    EXPECT_TRUE(control.run(QStringLiteral("board-kind pressure now")).startsWith("usage: board-kind"));
    send(QStringLiteral("POWER_OFF!"));
    // Unpowered, the kind is only saved, and the word is matched without regard to case.
    EXPECT_EQ(control.run(QStringLiteral("board-kind PRESSURE")), "pressure board saved (type byte 15)");
    connect();
    // At the next power-up the saved kind is in use, with its own factory gain.
    EXPECT_EQ(bench.board.kind(), SimRx9k::Kind::Pressure);
    EXPECT_EQ(send(readWire(2, 1)), "9") << "gain 48";
}

TEST_F(Rx9kTest, WakesOnCommand170Only)
{
    ASSERT_EQ(send(QStringLiteral("AVS_MA0")), "OK");
    // Before activation every other command is refused, 85 included, so DAC output mode cannot be
    // entered.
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
    // Counts are stored as a float and clip at ±(2^23 − 1), so 9e6 reads 8388607.
    for (const Case c : {Case{4194304, 4194304}, Case{-4194304, -4194304}, Case{123457, 123457}, Case{9e6, twoTo23 - 1},
                         Case{-9e6, -(twoTo23 - 1)}}) {
        bench.fixMillivolts(millivoltsFor(c.counts));
        EXPECT_EQ(readFloat(77), c.expected) << c.counts;
    }
    // 2.5 V and the unbuffered gain 1 (last list position).
    writeU8(1, 1);
    writeU8(2, 15);
    bench.fixMillivolts(100.0);
    // 100 mV at 2.5 V and gain 1 gives 0.04 × 2^23 ≈ 335544.3, so 335544.
    EXPECT_EQ(readFloat(77), std::round(0.1 / 2.5 * twoTo23));
}

TEST_F(Rx9kTest, NormalisedItemMapsTheCollectedRawValuesOntoTheTargets)
{
    connect();
    writeFloat(90, 0.0f);      // zero target
    writeFloat(94, 50000.0f);  // full target
    writeFloat(98, 100000.0f); // raw collected at zero, as the window stores it
    writeFloat(102, 900000.0f);
    // Normalised = (raw − raw zero) × (full target − zero target) / (raw full − raw zero) + zero
    // target. 1300000 gives 62500, past the full target, so the item does not clamp.
    for (double raw : {100000.0, 500000.0, 900000.0, 1300000.0}) {
        bench.fixMillivolts(millivoltsFor(raw));
        EXPECT_NEAR(readFloat(106), (raw - 100000) * 50000 / 800000, 0.01) << raw;
    }
}

TEST_F(Rx9kTest, TestPanelDacCalibrationLeavesFourAndTwentyMilliampsWithinFiveMicroamps)
{
    // Both stage errors run on the same bench; POWER_OFF! at the end lets the next connect() start
    // afresh.
    for (auto [gain, offset] : {std::pair{0.004, -0.07}, std::pair{-0.0035, 0.05}}) {
        SCOPED_TRACE(gain);
        bench.board.setStageErrors(gain, offset);
        connect();
        ASSERT_EQ(send(command(85)), "OK");
        // The panel pauses 1000 ms before each reading.
        ASSERT_EQ(send(writeWire(240, u16Big(10922))), "OK");
        const double i1 = bench.ammeterAfter(1000);
        // Before calibration the error must be more than 30 µA.
        EXPECT_GT(std::fabs(i1 - 4.0), 0.03) << "stage errors visible before calibration";
        ASSERT_EQ(send(writeWire(240, u16Big(54612))), "OK");
        const double i2 = bench.ammeterAfter(1000);
        const double slope = (i2 - i1) / 43690;
        const double zero = i1 - 10922 * slope;
        const int code4 = int(std::lround((4 - zero) / slope));
        const int code20 = int(std::lround((20 - zero) / slope));
        ASSERT_EQ(send(writeWire(240, u16Big(code4))), "OK");
        // The calibrated codes must land within 5 µA.
        EXPECT_NEAR(bench.adapter.trueOutput(bench.now()), 4.0, 0.005);
        ASSERT_EQ(send(writeWire(240, u16Big(code20))), "OK");
        EXPECT_NEAR(bench.adapter.trueOutput(bench.now()), 20.0, 0.005);
        send(QStringLiteral("POWER_OFF!"));
    }
}

class Rx9kOutputTest : public Rx9kTest {
protected:
    // Normalisation is the identity (raw 0 to 1000000 onto 0 to 1000000), so the normalised value
    // equals the input counts.
    void SetUp() override
    {
        bench.board.setStageErrors(0.0, 0.0);
        connect();
        // Normalised value equals the raw counts; display 0 at 4 mA, 10000 at 20 mA (factory).
        writeFloat(90, 0.0f);
        writeFloat(94, 1000000.0f);
        writeFloat(98, 0.0f);
        writeFloat(102, 1000000.0f);
        // With no stage error, 24 × 10923 / 65536 ≈ 4.0001 mA and 24 × 54613 / 65536 ≈ 20.0000 mA.
        writeU16(9, 10923); // nominal 4 mA and 20 mA codes of an ideal stage
        writeU16(13, 54613);
        // No user settings on top (the factory's offset and zero clear cancel, but not here).
        writeU16(63, 0);
        writeU16(65, 0);
        writeFloat(83, 0.0f);
    }
    void normalisedInput(double n) { bench.fixMillivolts(millivoltsFor(n)); }
    // A two-point table that makes every input show the same display value.
    void constantDisplay(float display)
    {
        // Two points with the same standard give a flat line, so every input shows `display`.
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
    // Three points, stored out of order to show they are used sorted by collected value.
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
    // 200000 is halfway along the 0 to 8000 segment and 400000 halfway along 8000 to 10000. 50000
    // extends the first segment: 0.04 a count × −50000 = −2000.
    for (const Case c : {Case{100000, 0}, Case{200000, 4000}, Case{300000, 8000}, Case{400000, 9000},
                         Case{500000, 10000}, Case{50000, -2000}}) {
        normalisedInput(c.n);
        // Display 0 to 10000 maps onto 4 to 20 mA.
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
    // With limiting on, the output clamps at 3.8 and 20.5 mA, the factory values of items 68 and
    // 70. With limiting off, −2000 reaches 4 − 3.2 = 0.8 mA. Square root turns 0.25 of span into
    // 0.5, which is 12 mA. Offset 300 gives 4300 → 10.88 mA, zero clear −300 gives 3700 → 9.92 mA,
    // and gain 1.25 on 4000 with both gives 5000 → 12 mA.
    const Case cases[] = {
        {"mid range", 5000, 0, 0, 10000, 0, 0, 12.0},
        {"below range clamps at the low limit", -2000, 0, 0, 10000, 0, 0, 3.8},
        {"above range clamps at the high limit", 11000, 0, 0, 10000, 0, 0, 20.5},
        {"limiting off", -2000, 1, 0, 10000, 0, 0, 0.8},
        {"square root", 2500, 0, 1, 10000, 0, 0, 12.0},
        {"gain, offset and zero clear", 4000, 0, 0, 12500, 300, -300, 12.0},
        {"offset", 4000, 0, 0, 10000, 300, 0, 10.88},
        {"zero clear", 4000, 0, 0, 10000, 0, -300, 9.92},
    };
    // Each case rewrites every item it uses, so earlier cases leave nothing behind.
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

TEST_F(Rx9kOutputTest, OnePointMovesTheNormalisationsOwnLineThroughIt)
{
    // Normalised 0-1000000 stands for the calibration range at 4 and 6.
    writeU8(15, 1);
    writeFloat(16, 5000.0f);
    writeFloat(36, 500000.0f);
    struct Case {
        int calZero, calFull;
        double n, display;
    };
    // The line passes through (500000, 5000) with a slope of the calibration range per 1000000.
    // 100000 more gives 1000 more over a 10000 range and 2000 more over a 20000 range.
    for (const Case c : {Case{0, 10000, 500000, 5000}, Case{0, 10000, 600000, 6000}, Case{0, 10000, 300000, 3000},
                         Case{-1000, 19000, 600000, 7000}}) {
        writeU16(4, c.calZero);
        writeU16(6, c.calFull);
        normalisedInput(c.n);
        EXPECT_NEAR(output(), 4 + 16 * c.display / 10000, 0.001) << c.n << " over " << c.calFull - c.calZero;
    }
}

TEST_F(Rx9kOutputTest, LoopDriverRunsOutAtTwentyFourMilliamps)
{
    bench.board.setStageErrors(0.005, 0.05);
    writeU8(67, 1); // limiting off
    constantDisplay(13000);
    // Display 13000 lies past the 20 mA end code and saturates the 16-bit code.
    EXPECT_EQ(bench.board.outputCode(bench.now()), 65535);
    // 24 mA is the loop limit, reached exactly whatever the stage error.
    EXPECT_DOUBLE_EQ(output(), 24.0);
    constantDisplay(12000);
    // Code 10923 + 1.2 × 43690 = 63351 gives about 23.20 mA nominal and 23.37 mA with the stage
    // error, still under 24.
    EXPECT_NEAR(output(), 24.0 * (10923 + 1.2 * 43690) / 65536 * 1.005 + 0.05, 0.001) << "below the limit";
}

TEST_F(Rx9kOutputTest, DacTrimsShiftTheEndCodes)
{
    constantDisplay(0);
    // Item 110 trims the 4 mA end code: 10923 + 500 = 11423, about 4.18 mA.
    writeU16(110, 500);
    EXPECT_NEAR(output(), 24.0 * (10923 + 500) / 65536, 0.001);
    constantDisplay(10000);
    // Item 112 trims the 20 mA end code, here down 1000 to 53613, about 19.63 mA.
    writeU16(112, -1000);
    EXPECT_NEAR(output(), 24.0 * (54613 - 1000) / 65536, 0.001);
}

} // namespace
} // namespace rx::sim::test
