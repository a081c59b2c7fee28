#include "coefficients/algorithmtest.h"

#include "coefficients/compensationmodel.h"
#include "coefficients/vexa001/vexa001.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace rx::coefficients {
namespace {

using Points = std::array<double, 3>;

Points onParabola(const Points &x, double a0, double a1, double a2)
{
    Points y;
    for (int i = 0; i < 3; ++i)
        y[i] = a0 + a1 * x[i] + a2 * x[i] * x[i];
    return y;
}

TEST(AlgorithmTest, WorkedExample)
{
    const Points x{-0.6, 0.0, 0.6};
    const Points y = onParabola(x, 0.5, 0.5, 0.05);
    const auto r = computeAlgorithmTest(x, y);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r->a[0], 0.5f, 1e-6f);
    EXPECT_NEAR(r->a[1], 0.5f, 1e-6f);
    EXPECT_NEAR(r->a[2], 0.05f, 1e-6f);
    EXPECT_NEAR(r->K, 0.2, 1e-5);
    EXPECT_NEAR(r->u0, -0.3, 1e-6);
    EXPECT_NEAR(r->u2, 0.3, 1e-6);
    EXPECT_NEAR(r->offset, 0.0, 1e-6);
    EXPECT_NEAR(r->gain, 0.5f, 1e-6f);
    EXPECT_TRUE(r->outputOffsetByte == 64 || r->outputOffsetByte == 63);

    const auto blocks = algorithmTestRegisterBlocks(*r);
    ASSERT_EQ(blocks.size(), 9u);
    EXPECT_EQ(blocks[0], (RegisterBlock{0xA9, {0x00, 0x00}}));
    EXPECT_EQ(blocks[1], (RegisterBlock{0xAB, {0x00, 0x00}}));
    EXPECT_EQ(blocks[2], (RegisterBlock{0xAD, {0x00, 0x00}}));
    EXPECT_EQ(blocks[3], (RegisterBlock{0xAF, {0x40, 0x00}}));
    EXPECT_EQ(blocks[4], (RegisterBlock{0xB1, {0x00, 0x00}}));
    EXPECT_EQ(blocks[5], (RegisterBlock{0xB3, {0x00, 0x00}}));
    EXPECT_EQ(blocks[6], (RegisterBlock{0xB5, {0x19, 0x9A}}));
    EXPECT_EQ(blocks[7], (RegisterBlock{0xB7, {0x00, 0x00}}));
    EXPECT_EQ(blocks[8].address, 0xCE);
    EXPECT_EQ(blocks[8].bytes[0], r->outputOffsetByte);
}

TEST(AlgorithmTest, StraightLineHasNoCurvature)
{
    const Points x{-0.5, 0.25, 0.5};
    const auto r = computeAlgorithmTest(x, onParabola(x, 0.5, 0.5, 0.0));
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r->K, 0.0, 1e-5); // what single-precision rounding leaves of a(2)
    EXPECT_NEAR(r->offset, 0.0, 1e-5);
    EXPECT_NEAR(r->gain, 0.5f, 1e-5f);
}

TEST(AlgorithmTest, PointsWithoutAnAnswerAreAFailedComputation)
{
    struct Case {
        const char *name;
        Points x;
        Points y;
    };
    const Case cases[] = {
        // 1 − 4·K·c < 0 at the third point (K = 100, c = 0.24).
        {"NegativeDiscriminant", {-0.6, 0.0, 0.2}, onParabola({-0.6, 0.0, 0.2}, 0.2, 0.1, 1.0)},
        {"EqualAbscissae", {0.1, 0.1, 0.5}, {0.2, 0.3, 0.4}},
        // Flat at X = 0: a(1) = 0 leaves K undefined.
        {"NoSlope", {-0.5, 0.0, 0.5}, {0.6, 0.5, 0.6}},
        {"EqualOuterAbscissae", {0.1, 0.3, 0.1}, {0.2, 0.3, 0.4}},
        // Gain 1.6 / 0.8 = 2 does not fit its register.
        {"GainBeyondRegister", {-0.4, 0.0, 0.4}, {-0.3, 0.5, 1.3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = computeAlgorithmTest(c.x, c.y);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.fault, CoefficientFault::AlgorithmTestFailed);
    }
}

// Third point at one half: u2 = 0 puts the offset on X(2); the gain is still
// (u0 − u2) / (X(0) − X(2)), not 0 / 0.
TEST(AlgorithmTest, ThirdPointAtOneHalfStillHasAGain)
{
    const Points x{-0.6, 0.0, 0.6};
    const Points y{0.2, 0.37, 0.5};
    const auto r = computeAlgorithmTest(x, y);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r->u2, 0.0, 1e-7);
    EXPECT_NEAR(r->offset, 0.6, 1e-6);
    EXPECT_NEAR(r->gain, r->u0 / (x[0] - x[2]), 1e-6);
    EXPECT_GT(r->gain, 0.1f);
    // The relation holds at both outer points.
    for (int j : {0, 2}) {
        const double u = r->gain * (x[j] - r->offset);
        EXPECT_NEAR(0.5 + u + r->K * u * u, y[j], 1e-6);
    }
}

// The library, given the same points and the test's output offset of one
// half, finds the coefficients the test computes, to single precision.
TEST(AlgorithmTest, AgreesWithCalibratePOnThreePointsOfOneTemperature)
{
    CompensationCoefficients truth;
    truth.gain = 0.55;
    truth.KS = 0.12;
    const Points x{-0.6, 0.15, 0.6};
    Points y;
    for (int i = 0; i < 3; ++i)
        y[i] = compensatedOutput(truth, 0.5, x[i], kReferenceTemperature);

    const auto test = computeAlgorithmTest(x, y);
    ASSERT_TRUE(test.ok());
    ASSERT_EQ(test->outputOffsetByte, 64);

    double Y[12] = {}, TP[12] = {}, X[12] = {}, r[9];
    for (int i = 0; i < 3; ++i) {
        X[i] = x[i];
        Y[i] = y[i];
        TP[i] = 25;
    }
    const double Tref = 25, OS = test->outputOffsetByte / 128.0;
    const std::int32_t NP = 3, MODE = 2;
    ASSERT_EQ(
        CalibrateP(Y, TP, X, &Tref, &OS, &NP, &MODE, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7], &r[8]),
        VEXA001_OK);
    EXPECT_NEAR(r[1], test->offset, 1e-6);
    EXPECT_NEAR(r[4], test->gain, 1e-6 * r[4]);
    EXPECT_NEAR(r[7], test->K, 5e-5 * std::abs(r[7])); // a(2) carries the float rounding

    // And both write the same register bytes, give or take the last bit.
    CompensationCoefficients library;
    library.offset = r[1];
    library.gain = r[4];
    library.KS = r[7];
    CompensationCoefficients local;
    local.offset = test->offset;
    local.gain = test->gain;
    local.KS = test->K;
    EXPECT_NEAR(library.offset * 32768, local.offset * 32768, 1.0);
    EXPECT_NEAR(library.gain * 32768, local.gain * 32768, 1.0);
    EXPECT_NEAR(library.KS * 32768, local.KS * 32768, 1.0);
}

} // namespace
} // namespace rx::coefficients
