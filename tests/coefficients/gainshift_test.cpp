/*
 * Tests searchGainShift, which picks a coarse shift n, a fine gain S and a digital offset OFF so
 * that a span of raw readings maps onto −0.6…+0.6 through normalisedReading. Also tests
 * gainShiftRegisters, which packs that choice into register blocks. normalisationFullScale and
 * buildCalibratePInput are tested as they build the normalised point table for the calibration
 * library. Failures come back as Computed values whose fault names the reason.
 */
#include "coefficients/calibrationinputs.h"
#include "coefficients/gainshift.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rx::coefficients {
namespace {

// A span of this many counts fills −0.6…+0.6 at overall gain 1, so a span of kSpanForUnitGain / G
// needs gain G.
constexpr double kSpanForUnitGain = 1.2 * 8388608.0; // G = 1

// Requested overall gain G and the shift n and fine gain S expected for it, with G = 2^n·(1 + S).
struct ShiftCase {
    double G;
    int n;
    double S;
};

class GainShiftSearch : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(GainShiftSearch, TakesTheFirstShiftThatFits)
{
    const ShiftCase c = GetParam();
    // The span is centred on −1000, so the ends landing on ±0.6 also checks that OFF recentres it.
    const double first = -1000.0 - kSpanForUnitGain / c.G / 2;
    const double last = first + kSpanForUnitGain / c.G;
    const Computed<GainShift> shift = searchGainShift(first, last);
    ASSERT_TRUE(shift.ok());
    EXPECT_EQ(shift->n, c.n);
    EXPECT_NEAR(shift->S, c.S, 1e-12);
    // Row 0 spreads over −0.6 … +0.6.
    EXPECT_NEAR(normalisedReading(shift->n, shift->S, shift->OFF, first), -0.6, 1e-12);
    EXPECT_NEAR(normalisedReading(shift->n, shift->S, shift->OFF, last), 0.6, 1e-12);
}

// Lower shifts are tried first. For example, 1.49 stays at n = 0 with S = 0.49, while 2.9 needs n
// = 1 with S = 0.45, and 11.9 needs n = 3.
INSTANTIATE_TEST_SUITE_P(Table, GainShiftSearch,
                         ::testing::Values(ShiftCase{1.0, 0, 0.0}, ShiftCase{1.5, 1, -0.25}, ShiftCase{0.51, 0, -0.49},
                                           ShiftCase{1.49, 0, 0.49}, ShiftCase{2.9, 1, 0.45}, ShiftCase{4.0, 2, 0.0},
                                           ShiftCase{11.9, 3, 11.9 / 8 - 1}));

// G = 0.5 would need S = −0.5 at n = 0, and G = 12 would need S = 0.5 at n = 3. Both are refused,
// as are smaller, larger and negative gains.
TEST(GainShift, SpansNoShiftFitsAreRefused)
{
    const double first = 5000.0;
    for (double G : {0.5, 0.3, 12.0, 20.0, -1.0}) {
        SCOPED_TRACE(G);
        const auto shift = searchGainShift(first, first + kSpanForUnitGain / G);
        EXPECT_FALSE(shift.ok());
        EXPECT_EQ(shift.fault, CoefficientFault::GainSetting);
    }
    // An empty span is refused with the same fault.
    EXPECT_EQ(searchGainShift(first, first).fault, CoefficientFault::GainSetting);
    EXPECT_EQ(faultMessage(CoefficientFault::GainSetting),
              QStringLiteral("压力增益设置不合理，太小或者太大，请重新设定"));
}

TEST(GainShift, FineGainThatWouldWrapItsRegisterMovesToTheNextShift)
{
    // G/1 − 1 = 0.499995 rounds to 0x8000, which the chip reads as −0.5.
    const double G = 1.499995;
    const auto shift = searchGainShift(0, kSpanForUnitGain / G);
    ASSERT_TRUE(shift.ok());
    EXPECT_EQ(shift->n, 1);
    // With n = 1, S = G/2 − 1, about −0.25, stays inside the register.
    EXPECT_NEAR(shift->S, G / 2 - 1, 1e-12);
}

// Unit gain alone would fit, so this fault comes from where the readings lie, not from the gain.
TEST(GainShift, ReadingsBeyondTheConverterAreRefused)
{
    const auto shift = searchGainShift(9e6, 9e6 + kSpanForUnitGain);
    EXPECT_EQ(shift.fault, CoefficientFault::ReadingOutOfRange);
}

TEST(GainShift, RegisterBytes)
{
    // The shift byte puts n in the top two bits and keeps the low six of the passed byte: n = 1
    // with 0xFF gives 0x7F, and n = 3 with 0x15 gives 0xD5.
    const GainShiftRegisters r = gainShiftRegisters(GainShift{1, -0.25, -1.0}, 0xFF);
    EXPECT_EQ(r.shift, (RegisterBlock{0xD7, {0x7F}}));
    EXPECT_EQ(r.digitalOffset, (RegisterBlock{0xC9, {0xFF, 0xFF, 0xFF}}));
    EXPECT_EQ(r.fineGain, (RegisterBlock{0xCC, {0xC0, 0x00}}));

    const GainShiftRegisters s = gainShiftRegisters(GainShift{3, 0.0, 1234567.4}, 0x15);
    EXPECT_EQ(s.shift, (RegisterBlock{0xD7, {0xD5}}));
    // 1234567.4 rounds to 1234567 = 0x12D687; S = −0.25 earlier was −16384 over 2^16, written as
    // C0 00.
    EXPECT_EQ(s.digitalOffset, (RegisterBlock{0xC9, {0x12, 0xD6, 0x87}}));
    EXPECT_EQ(s.fineGain, (RegisterBlock{0xCC, {0x00, 0x00}}));
}

// With the first argument true, the value passes straight through. Otherwise a zero third argument
// needs factory initialisation to pass the value through. A nonzero third argument picks the full
// scale itself: 5.0 gives 5.03 and 5.001 gives 11.0.
TEST(CalibrationInputs, FullScaleByOutputMode)
{
    EXPECT_EQ(*normalisationFullScale(true, 24.0, 0, false), 24.0);
    EXPECT_EQ(normalisationFullScale(false, 5.03, 0, false).fault, CoefficientFault::NoDacCalibration);
    EXPECT_EQ(*normalisationFullScale(false, 5.03, 0, true), 5.03); // after factory initialisation
    EXPECT_EQ(*normalisationFullScale(false, 11.0, 0, true), 11.0); // a 10 V board, no DAC calibration since
    EXPECT_EQ(*normalisationFullScale(false, 11.0, 5.0, false), 5.03);
    EXPECT_EQ(*normalisationFullScale(false, 5.03, 5.001, false), 11.0);
}

// Y is target over full scale, for example 4/24. X is each reading normalised with the shift
// searched for exactly this span, hence ±0.6.
TEST(CalibrationInputs, TwoPointsFillTwoEntries)
{
    PointTable table;
    table.T = 1;
    table.N = 2;
    table.target = {4, 20, 0, 0};
    table.adc[0] = {-2000000, 2000000, 0, 0};
    table.temp = {-20, 25, 85, 85};
    const GainShift shift = *searchGainShift(-2000000, 2000000);
    const auto in = buildCalibratePInput(table, shift, 24.0);
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(in->MODE, 1);
    EXPECT_EQ(in->NP, 2);
    EXPECT_DOUBLE_EQ(in->Y[0], 4.0 / 24);
    EXPECT_DOUBLE_EQ(in->Y[1], 20.0 / 24);
    EXPECT_NEAR(in->X[0], -0.6, 1e-12);
    EXPECT_NEAR(in->X[1], 0.6, 1e-12);
    EXPECT_EQ(in->TP[0], -20);
    EXPECT_EQ(in->TP[1], 25);
    // Entries beyond NP = T·N stay zero.
    for (int i = 2; i < 12; ++i) {
        EXPECT_EQ(in->X[i], 0);
        EXPECT_EQ(in->Y[i], 0);
        EXPECT_EQ(in->TP[i], 0);
    }
    EXPECT_EQ(in->OS, 0);
    EXPECT_EQ(in->Tref, 25.0);
}

TEST(CalibrationInputs, ModesAndTemperatureLayout)
{
    PointTable table;
    table.temp = {10, 20, 30, 40};
    const GainShift shift{0, 0, 0};
    for (int T = 1; T <= 3; ++T) {
        for (int N = 2; N <= 4; ++N) {
            table.T = T;
            table.N = N;
            const auto in = buildCalibratePInput(table, shift, 24.0);
            ASSERT_TRUE(in.ok());
            // For example, T = 3 and N = 4 give MODE 9 and NP 12.
            EXPECT_EQ(in->MODE, 3 * (T - 1) + (N - 1));
            EXPECT_EQ(in->NP, T * N);
            for (int t = 0; t < T; ++t)
                EXPECT_EQ(in->TP[t], table.temp[t]) << "row " << t << " T" << T << "N" << N;
        }
    }
    table.T = 3;
    table.N = 4;
    const auto full = *buildCalibratePInput(table, shift, 24.0);
    for (int i = 4; i < 12; ++i)
        EXPECT_EQ(full.TP[i], table.temp[i % 4]); // each group repeats temp(0…3)

    // Three rows of two points: the third row's temperature still reaches index 2.
    table.N = 2;
    const auto narrow = *buildCalibratePInput(table, shift, 24.0);
    EXPECT_EQ(narrow.TP[2], 30);
}

// Only T in 1…3 and N in 2…4 are accepted.
TEST(CalibrationInputs, CountsOutsideTheListsAreRefused)
{
    PointTable table;
    for (auto [T, N] : {std::pair{0, 2}, {4, 2}, {1, 1}, {1, 5}}) {
        table.T = T;
        table.N = N;
        EXPECT_EQ(buildCalibratePInput(table, GainShift{}, 24.0).fault, CoefficientFault::PointCount);
    }
}

} // namespace
} // namespace rx::coefficients
