/*
 * Tests POLY_FIT, a least-squares polynomial fit over float samples. It returns m coefficients a
 * in ascending powers, an ok flag, and error figures dt and z. The fit uses at most as many
 * coefficients as there are points and zero-fills the rest. Too few distinct abscissae or bad
 * arguments give ok false with m zero coefficients.
 */
#include "coefficients/polyfit.h"

#include <gtest/gtest.h>

#include <vector>

namespace rx::coefficients {
namespace {

TEST(PolyFit, ParabolaThroughThreePoints)
{
    const std::vector<float> x{-1.0f, 0.5f, 2.0f};
    std::vector<float> y;
    for (float v : x)
        y.push_back(1 + 2 * v + 3 * v * v);
    // Three points and three coefficients fit exactly, so the largest residual, dt[2], is near
    // zero.
    const PolyFitResult fit = POLY_FIT(x, y, 3);
    ASSERT_TRUE(fit.ok);
    ASSERT_EQ(fit.a.size(), 3u);
    EXPECT_NEAR(fit.a[0], 1.0f, 1e-5f);
    EXPECT_NEAR(fit.a[1], 2.0f, 1e-5f);
    EXPECT_NEAR(fit.a[2], 3.0f, 1e-5f);
    EXPECT_EQ(fit.z, 0.0f);
    EXPECT_NEAR(fit.dt[2], 0.0f, 1e-5f);
}

TEST(PolyFit, QuarticThroughFivePointsUsesTheFullRecurrence)
{
    const std::vector<float> x{-2, -1, 0, 1, 2};
    std::vector<float> y;
    for (float v : x)
        y.push_back(1 - v + 0.5f * v * v * v + 0.25f * v * v * v * v);
    const PolyFitResult fit = POLY_FIT(x, y, 5);
    ASSERT_TRUE(fit.ok);
    const float expected[5] = {1, -1, 0, 0.5f, 0.25f};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(fit.a[k], expected[k], 1e-4f) << "a(" << k << ")";
    EXPECT_LT(fit.dt[2], 1e-4f);
}

TEST(PolyFit, LeastSquaresLineReportsItsErrors)
{
    // Best line through (0,0), (1,1), (2,0) is y = 1/3; residuals 1/3, −2/3, 1/3.
    const std::vector<float> x{0, 1, 2};
    const std::vector<float> y{0, 1, 0};
    const PolyFitResult fit = POLY_FIT(x, y, 2);
    ASSERT_TRUE(fit.ok);
    EXPECT_NEAR(fit.a[0], 1.0f / 3, 1e-6f);
    EXPECT_NEAR(fit.a[1], 0.0f, 1e-6f);
    // For residuals 1/3, −2/3 and 1/3, dt[0] is the sum of squares 2/3, dt[1] the sum of absolute
    // values 4/3, and dt[2] the largest absolute residual 2/3.
    EXPECT_NEAR(fit.dt[0], 2.0f / 3, 1e-6f);
    EXPECT_NEAR(fit.dt[1], 4.0f / 3, 1e-6f);
    EXPECT_NEAR(fit.dt[2], 2.0f / 3, 1e-6f);
}

TEST(PolyFit, MoreCoefficientsThanPointsAreCutToThePoints)
{
    const std::vector<float> x{-1, 0, 1};
    const std::vector<float> y{2, 1, 2}; // 1 + x²
    const PolyFitResult fit = POLY_FIT(x, y, 5);
    ASSERT_TRUE(fit.ok);
    // The result still has m entries; the ones past the three points are exactly zero.
    ASSERT_EQ(fit.a.size(), 5u);
    EXPECT_NEAR(fit.a[0], 1.0f, 1e-6f);
    EXPECT_NEAR(fit.a[1], 0.0f, 1e-6f);
    EXPECT_NEAR(fit.a[2], 1.0f, 1e-6f);
    EXPECT_EQ(fit.a[3], 0.0f);
    EXPECT_EQ(fit.a[4], 0.0f);
}

TEST(PolyFit, OneCoefficientIsTheMean)
{
    const std::vector<float> x{3, 3, 7, 9}; // equal abscissae do not matter here
    const std::vector<float> y{1, 2, 3, 6};
    const PolyFitResult fit = POLY_FIT(x, y, 1);
    ASSERT_TRUE(fit.ok);
    ASSERT_EQ(fit.a.size(), 1u);
    // (1 + 2 + 3 + 6) / 4 = 3.
    EXPECT_FLOAT_EQ(fit.a[0], 3.0f);
}

TEST(PolyFit, TooFewDistinctAbscissaeIsAFailedFit)
{
    struct Case {
        std::vector<float> x;
        int m;
    };
    // Each case has fewer distinct x values than m: one for m = 2, two for m = 3.
    for (const Case &c : {Case{{0.1f, 0.1f, 0.1f}, 2}, Case{{1, 1, 2}, 3}, Case{{5, 5, 5, 6}, 3}}) {
        const std::vector<float> y(c.x.size(), 1.0f);
        const PolyFitResult fit = POLY_FIT(c.x, y, c.m);
        EXPECT_FALSE(fit.ok);
        ASSERT_EQ(fit.a.size(), std::size_t(c.m));
        for (float v : fit.a)
            EXPECT_EQ(v, 0.0f);
    }
    // The same abscissae with a lower degree still fit.
    const std::vector<float> x{1, 1, 2};
    const std::vector<float> y{1, 3, 4};
    const PolyFitResult line = POLY_FIT(x, y, 2);
    ASSERT_TRUE(line.ok);
    // The best line through (1,1), (1,3) and (2,4) passes through the mean 2 at x = 1 and through
    // 4 at x = 2, so y = 2x.
    EXPECT_NEAR(line.a[0], 0.0f, 1e-5f);
    EXPECT_NEAR(line.a[1], 2.0f, 1e-5f);
}

TEST(PolyFit, BadArgumentsAreAFailedFit)
{
    const std::vector<float> x{1, 2};
    const std::vector<float> y{1};
    // Mismatched lengths, no points, or m = 0 each fail.
    EXPECT_FALSE(POLY_FIT(x, y, 2).ok);
    EXPECT_FALSE(POLY_FIT({}, {}, 1).ok);
    EXPECT_FALSE(POLY_FIT(x, x, 0).ok);
}

} // namespace
} // namespace rx::coefficients
