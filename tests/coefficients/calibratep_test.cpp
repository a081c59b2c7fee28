/*
 * Tests the CalibrateP library call on boards built by the fixture, whose chips hold known
 * coefficients. Each test fills a CalibratePInput, passes it through call(), and turns the nine
 * outputs into a CallResult. The checks cover exact recovery for every row/point shape, the
 * reported largest residual, least-squares optimality when there are more points than unknowns,
 * and input arrays left unchanged. Error codes are checked against NaN outputs. rowOf and residual
 * recompute the fit on the test side with compensatedOutput, so the checks do not depend on the
 * library's own residual.
 */
#include "calibrationfixture.h"

#include "coefficients/vexa001/vexa001.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace rx::coefficients {
namespace {

using testing::familyCoefficients;
using testing::ModelBoard;

// code starts at −1, so a CallResult that never went through CalibrateP cannot pass for
// VEXA001_OK.
struct CallResult {
    std::int32_t code = -1;
    double results[9] = {};
    CompensationCoefficients coefficients() const
    {
        // results[0] is the largest residual and is left out here. Slots 1…8 fill the coefficient
        // members in declaration order, which the tests read as offset, CT1, CT2, gain, STC1,
        // STC2, KS, K3 (results[4] is gain, results[7] is KS).
        return {results[1], results[2], results[3], results[4], results[5], results[6], results[7], results[8]};
    }
};

CallResult call(const CalibratePInput &in)
{
    CallResult r;
    r.code = CalibrateP(in.Y.data(), in.TP.data(), in.X.data(), &in.Tref, &in.OS, &in.NP, &in.MODE, &r.results[0],
                        &r.results[1], &r.results[2], &r.results[3], &r.results[4], &r.results[5], &r.results[6],
                        &r.results[7], &r.results[8]);
    return r;
}

int rowOf(const CalibratePInput &in, int i)
{
    // (MODE − 1) / 3 + 1 recovers the row count T from MODE = 3·(T − 1) + (N − 1). NP divided by
    // that is the number of points per row. Example: T = 2, N = 3 gives MODE 4, 2 rows, NP = 6, so
    // point 4 falls in row 4 / 3 = 1.
    return i / (in.NP / ((in.MODE - 1) / 3 + 1));
}

double residual(const CalibratePInput &in, const CompensationCoefficients &c, int i)
{
    // Each point is evaluated at the temperature of its own row, so TP is read at the row index,
    // not the point index.
    return compensatedOutput(c, in.OS, in.X[i], in.TP[rowOf(in, i)], in.Tref) - in.Y[i];
}

double sumOfSquares(const CalibratePInput &in, const CompensationCoefficients &c)
{
    double s = 0;
    for (int i = 0; i < in.NP; ++i)
        s += residual(in, c, i) * residual(in, c, i);
    return s;
}

// The tolerances shrink with each coefficient's typical size. Temperature terms multiply dT or
// dT², so an absolute 1e-9 would be meaningless for them.
void expectCoefficientsNear(const CompensationCoefficients &got, const CompensationCoefficients &want)
{
    EXPECT_NEAR(got.offset, want.offset, 1e-9);
    EXPECT_NEAR(got.gain, want.gain, 1e-9);
    EXPECT_NEAR(got.KS, want.KS, 1e-8);
    EXPECT_NEAR(got.K3, want.K3, 1e-8);
    EXPECT_NEAR(got.CT1, want.CT1, 1e-11);
    EXPECT_NEAR(got.STC1, want.STC1, 1e-11);
    EXPECT_NEAR(got.CT2, want.CT2, 1e-13);
    EXPECT_NEAR(got.STC2, want.STC2, 1e-13);
}

// T is the number of temperature rows and N the number of points per row.
struct Shape {
    int T;
    int N;
};

class CalibratePModes : public ::testing::TestWithParam<Shape> {};

TEST_P(CalibratePModes, RecoversTheCoefficientsTheChipHolds)
{
    const auto [T, N] = GetParam();
    const ModelBoard board(T, N, familyCoefficients(T, N));
    const CalibratePInput in = board.input();
    // The fixture must produce the MODE that encodes this shape. Otherwise the library would be
    // tested on a different model than the board holds.
    ASSERT_EQ(in.MODE, 3 * (T - 1) + (N - 1));

    const CallResult r = call(in);
    ASSERT_EQ(r.code, VEXA001_OK);
    expectCoefficientsNear(r.coefficients(), board.decoded.coefficients);
    // The readings come from inverting the exact model, so a correct fit leaves essentially no
    // residual.
    EXPECT_LT(r.results[0], 1e-12);
    // Coefficients the shape cannot determine stay exactly 0.
    if (N < 4) {
        EXPECT_EQ(r.results[8], 0.0);
    }
    if (T < 3) {
        EXPECT_EQ(r.results[3], 0.0);
        EXPECT_EQ(r.results[6], 0.0);
    }
}

TEST_P(CalibratePModes, ReportsTheLargestResidualOfItsFit)
{
    const auto [T, N] = GetParam();
    const ModelBoard board(T, N, familyCoefficients(T, N));
    CalibratePInput in = board.input();
    // The fixed noise keeps the test repeatable. There are twelve entries, one for each slot a 3×4
    // board can fill.
    const double noise[12] = {3e-4, -2e-4, 1e-4, -4e-4, 2e-4, 5e-4, -1e-4, -3e-4, 4e-4, 1e-4, -2e-4, 3e-4};
    for (int i = 0; i < in.NP; ++i)
        in.Y[i] += noise[i];

    const CallResult r = call(in);
    ASSERT_EQ(r.code, VEXA001_OK);
    double largest = 0;
    for (int i = 0; i < in.NP; ++i)
        largest = std::max(largest, std::abs(residual(in, r.coefficients(), i)));
    EXPECT_NEAR(r.results[0], largest, 1e-12);

    // This counts offset, gain and the N − 2 curvature terms, plus two temperature terms per extra
    // row. With T = 2, N = 2 that is 4 unknowns for 4 points, so the fit is exact. With T = 2, N =
    // 3 it is 5 unknowns for 6 points, so the fit is a least-squares fit.
    const int unknowns = N + 2 * (T - 1);
    if (unknowns == in.NP) {
        // As many unknowns as points: the curve passes through every point.
        EXPECT_LT(largest, 1e-9);
        return;
    }
    // More points: no small change of any fitted coefficient lowers the squared error.
    const CompensationCoefficients fit = r.coefficients();
    const double best = sumOfSquares(in, fit);
    EXPECT_GT(largest, 1e-6);
    // The noisy points are fitted better by the library's answer than by the true coefficients, as
    // a least-squares minimum requires.
    EXPECT_LT(best, sumOfSquares(in, board.decoded.coefficients));
    struct Step {
        double CompensationCoefficients::*member;
        double size;
        bool fitted;
    };
    // Step sizes follow each coefficient's scale. CT1/STC1 multiply dT and CT2/STC2 multiply dT²,
    // so a 1e-4 step there would leave the quadratic region. Unfitted members are skipped because
    // they are held at 0.
    const Step steps[] = {
        {&CompensationCoefficients::offset, 1e-4, true}, {&CompensationCoefficients::gain, 1e-4, true},
        {&CompensationCoefficients::KS, 1e-4, N >= 3},   {&CompensationCoefficients::K3, 1e-4, N >= 4},
        {&CompensationCoefficients::CT1, 1e-6, T >= 2},  {&CompensationCoefficients::STC1, 1e-6, T >= 2},
        {&CompensationCoefficients::CT2, 1e-8, T >= 3},  {&CompensationCoefficients::STC2, 1e-8, T >= 3}};
    for (const Step &s : steps) {
        if (!s.fitted)
            continue;
        for (double sign : {-1.0, 1.0}) {
            CompensationCoefficients moved = fit;
            moved.*s.member += sign * s.size;
            EXPECT_GT(sumOfSquares(in, moved), best);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllModes, CalibratePModes,
                         ::testing::Values(Shape{1, 2}, Shape{1, 3}, Shape{1, 4}, Shape{2, 2}, Shape{2, 3}, Shape{2, 4},
                                           Shape{3, 2}, Shape{3, 3}, Shape{3, 4}),
                         [](const auto &info) {
                             // Names come out as, for example, "T2N3".
                             return "T" + std::to_string(info.param.T) + "N" + std::to_string(info.param.N);
                         });

TEST(CalibrateP, LeavesTheInputArraysAlone)
{
    const ModelBoard board(2, 3, familyCoefficients(2, 3));
    const CalibratePInput in = board.input();
    // The library receives the copy's buffers, and the original serves as the reference that they
    // still match afterwards.
    CalibratePInput copy = in;
    call(copy);
    EXPECT_EQ(copy.Y, in.Y);
    EXPECT_EQ(copy.X, in.X);
    EXPECT_EQ(copy.TP, in.TP);
    EXPECT_EQ(copy.OS, in.OS);
    EXPECT_EQ(copy.NP, in.NP);
    EXPECT_EQ(copy.MODE, in.MODE);
}

TEST(CalibrateP, IgnoresEntriesBeyondThePoints)
{
    const ModelBoard board(1, 3, familyCoefficients(1, 3));
    CalibratePInput in = board.input();
    // A 1-row, 3-point board uses only slots 0…2. The NaNs fill slots 3…11, so any read past NP
    // would surface as VEXA001_NOT_FINITE.
    for (int i = in.NP; i < 12; ++i)
        in.X[i] = in.Y[i] = in.TP[i] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(call(in).code, VEXA001_OK);
}

// Whether a curve passes three points depends on OS: for y = a0 + a1·X + a2·X²
// the gain must satisfy gain² = a1² − 4·a2·(a0 − OS). With y = 0.5 + 0.55·X +
// 0.2·X² that is negative at OS = 0 and 0.55² at OS = 0.5.
TEST(CalibrateP, NoCurveThroughThePointsIsNoSolution)
{
    CalibratePInput in;
    const double xs[3] = {-0.6, 0.1, 0.6};
    for (int i = 0; i < 3; ++i) {
        in.X[i] = xs[i];
        in.Y[i] = 0.5 + 0.55 * xs[i] + 0.2 * xs[i] * xs[i];
    }
    in.NP = 3;
    in.MODE = 2;
    in.OS = 0;
    EXPECT_EQ(call(in).code, VEXA001_NO_SOLUTION);

    in.OS = 0.5;
    const CallResult r = call(in);
    ASSERT_EQ(r.code, VEXA001_OK);
    // At OS = 0.5 the constant term equals OS, so gain is simply a1 and the offset is 0.
    EXPECT_NEAR(r.results[4], 0.55, 1e-12);                // gain
    EXPECT_NEAR(r.results[1], 0.0, 1e-12);                 // offset
    EXPECT_NEAR(r.results[7], 0.2 / (0.55 * 0.55), 1e-12); // KS = a2 / gain²
}

// Strong curvature far from the straight line through the points.
TEST(CalibrateP, FindsStronglyCurvedSolutions)
{
    CalibratePInput in;
    const double xs[4] = {-0.6, -0.1, 0.3, 0.6};
    CompensationCoefficients truth;
    truth.offset = -0.35;
    truth.gain = 0.3;
    truth.KS = 0.9;
    truth.K3 = -0.45;
    for (int i = 0; i < 4; ++i) {
        in.X[i] = xs[i];
        in.Y[i] = compensatedOutput(truth, 0.25, xs[i], 25.0);
    }
    in.NP = 4;
    // MODE 3 is T = 1, N = 4, which determines offset, gain, KS and K3 from four points.
    in.MODE = 3;
    in.OS = 0.25;
    const CallResult r = call(in);
    ASSERT_EQ(r.code, VEXA001_OK);
    EXPECT_NEAR(r.results[1], truth.offset, 1e-9);
    EXPECT_NEAR(r.results[4], truth.gain, 1e-9);
    EXPECT_NEAR(r.results[7], truth.KS, 1e-8);
    EXPECT_NEAR(r.results[8], truth.K3, 1e-8);
}

struct FailureCase {
    const char *name;
    void (*spoil)(CalibratePInput &);
    std::int32_t code;
};

class CalibratePFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CalibratePFailures, AreReportedAndLeaveNoUsableResult)
{
    // A 2×2 board has NP = 4 and MODE = 4, with rows of two points. Each spoil function below
    // breaks exactly one of those facts.
    const ModelBoard board(2, 2, familyCoefficients(2, 2));
    CalibratePInput in = board.input();
    GetParam().spoil(in);
    const CallResult r = call(in);
    EXPECT_EQ(r.code, GetParam().code);
    // On failure every output, including the residual, is NaN, so a caller that ignores the code
    // cannot use stale numbers.
    for (double v : r.results)
        EXPECT_TRUE(std::isnan(v));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CalibratePFailures,
    ::testing::Values(
        FailureCase{"ModeZero", [](CalibratePInput &in) { in.MODE = 0; }, VEXA001_BAD_ARGUMENTS},
        FailureCase{"ModeTen", [](CalibratePInput &in) { in.MODE = 10; }, VEXA001_BAD_ARGUMENTS},
        FailureCase{"PointsDisagreeWithMode", [](CalibratePInput &in) { in.NP = 3; }, VEXA001_BAD_ARGUMENTS},
        FailureCase{"NaNReading", [](CalibratePInput &in) { in.X[3] = NAN; }, VEXA001_NOT_FINITE},
        FailureCase{"InfiniteTarget", [](CalibratePInput &in) { in.Y[0] = INFINITY; }, VEXA001_NOT_FINITE},
        FailureCase{"NaNRowTemperature", [](CalibratePInput &in) { in.TP[1] = NAN; }, VEXA001_NOT_FINITE},
        FailureCase{"NaNOutputOffset", [](CalibratePInput &in) { in.OS = NAN; }, VEXA001_NOT_FINITE},
        FailureCase{"EqualReadingsInARow", [](CalibratePInput &in) { in.X[1] = in.X[0]; }, VEXA001_SINGULAR},
        FailureCase{"RowsAtOneTemperature", [](CalibratePInput &in) { in.TP[1] = in.TP[0]; }, VEXA001_SINGULAR},
        FailureCase{"FlatTargets",
                    [](CalibratePInput &in) {
                        // Identical targets across both rows give no slope to divide into a gain.
                        for (int i = 0; i < 4; ++i)
                            in.Y[i] = 0.5;
                    },
                    VEXA001_SINGULAR}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CalibrateP, NullPointersAreBadArguments)
{
    CalibratePInput in;
    // NP = 2 with MODE 1 is the smallest valid shape, so only the null pointer can cause the
    // rejection.
    in.NP = 2;
    in.MODE = 1;
    double r[9];
    EXPECT_EQ(CalibrateP(nullptr, in.TP.data(), in.X.data(), &in.Tref, &in.OS, &in.NP, &in.MODE, &r[0], &r[1], &r[2],
                         &r[3], &r[4], &r[5], &r[6], &r[7], &r[8]),
              VEXA001_BAD_ARGUMENTS);
    // The outputs are still written as NaN when an input pointer is null.
    EXPECT_TRUE(std::isnan(r[4]));
    // Here the gain output pointer is null instead of an input pointer.
    EXPECT_EQ(CalibrateP(in.Y.data(), in.TP.data(), in.X.data(), &in.Tref, &in.OS, &in.NP, &in.MODE, &r[0], &r[1],
                         &r[2], &r[3], nullptr, &r[5], &r[6], &r[7], &r[8]),
              VEXA001_BAD_ARGUMENTS);
}

} // namespace
} // namespace rx::coefficients
