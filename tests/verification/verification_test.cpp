// The verification arithmetic: points, errors in % of span, hysteresis,
// verdict, and waiting for a steady reading.

#include "common/clock.h"
#include "verification/stablereading.h"
#include "verification/verificationtable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace rx::verification {
namespace {

TEST(PointPlan, EvenFractionsRisingThenFallingWithHysteresis)
{
    // Five rising points split the span evenly: 0, 0.25, 0.5, 0.75, 1.
    const auto rising = PointPlan{5, false}.steps();
    ASSERT_EQ(rising.size(), 5u);
    EXPECT_DOUBLE_EQ(rising[1].fraction, 0.25);
    EXPECT_DOUBLE_EQ(rising[4].fraction, 1.0);
    // With hysteresis, the falling leg repeats the rising fractions in reverse without the top
    // one, so three points give five steps.
    const auto both = PointPlan{3, true}.steps();
    ASSERT_EQ(both.size(), 5u); // 0, 0.5, 1, 0.5, 0
    EXPECT_EQ(both[3].direction, Direction::Falling);
    EXPECT_DOUBLE_EQ(both[3].fraction, 0.5);
    EXPECT_DOUBLE_EQ(both[4].fraction, 0.0);
    // A plan of zero points yields no steps, even with hysteresis.
    EXPECT_TRUE((PointPlan{0, true}.steps().empty()));
}

struct ErrorCase {
    OutputRange range;
    double fraction;
    double reading;
    double errorPercent;
};

TEST(MeasuredPoint, ErrorInPercentOfSpan)
{
    // The error is (reading − ideal) / span × 100. For example, 12.008 against 12 in a span of 16
    // is 0.05 %, and 1.26 against 1.25 in a span of 5 is 0.2 %.
    const ErrorCase cases[] = {
        {{4, 20}, 0.0, 4.0, 0.0},  {{4, 20}, 0.5, 12.008, 0.05}, {{4, 20}, 1.0, 19.984, -0.1},
        {{0, 5}, 0.25, 1.26, 0.2}, {{0.5, 4.5}, 0.75, 3.5, 0.0},
    };
    for (const auto &c : cases) {
        const Point p = measuredPoint(c.range, c.fraction, Direction::Rising, c.reading);
        EXPECT_NEAR(p.errorPercent, c.errorPercent, 1e-9) << c.range.low << "-" << c.range.high << " at " << c.fraction;
        EXPECT_DOUBLE_EQ(p.ideal, c.range.low + c.range.span() * c.fraction);
    }
}

TEST(Summary, VerdictAgainstTheTolerance)
{
    const OutputRange r{4, 20};
    const std::vector<Point> good{measuredPoint(r, 0, Direction::Rising, 4.004),
                                  measuredPoint(r, 1, Direction::Rising, 19.995)};
    // The errors are 0.004/16 = 0.025 % and −0.005/16 = −0.03125 %; the larger magnitude is
    // reported, and both are under 0.05 %.
    const Summary s = summarise(good, 0.05);
    EXPECT_TRUE(s.passed);
    EXPECT_NEAR(s.largestErrorPercent, -0.03125, 1e-9); // the sign is kept
    EXPECT_FALSE(s.hysteresisPercent);

    const std::vector<Point> bad{measuredPoint(r, 0.5, Direction::Rising, 12.009)};
    // 0.009/16 = 0.05625 % exceeds 0.05 %, and an empty point list never passes.
    EXPECT_FALSE(summarise(bad, 0.05).passed);
    EXPECT_FALSE(summarise({}, 0.05).passed);
}

TEST(Summary, HysteresisComparesTheSameFractionBothWays)
{
    const OutputRange r{4, 20};
    const std::vector<Point> points{measuredPoint(r, 0.5, Direction::Rising, 12.000),
                                    measuredPoint(r, 1.0, Direction::Rising, 20.000),
                                    measuredPoint(r, 0.5, Direction::Falling, 12.012)};
    const Summary s = summarise(points, 0.05);
    ASSERT_TRUE(s.hysteresisPercent);
    // Falling 12.012 minus rising 12.000 is 0.012 mA, which is 0.075 % of the 16 mA span.
    EXPECT_NEAR(*s.hysteresisPercent, 0.075, 1e-9);
    EXPECT_FALSE(s.passed); // each point within, the hysteresis not
}

// Readings from a list, the last repeated; none for NaN.
struct Readings {
    std::deque<double> values;
    std::optional<double> operator()()
    {
        // Each call drops the front and returns the new front, so a list's first value is never
        // returned; once one value is left, it repeats.
        const double v = values.size() > 1 ? (values.pop_front(), values.front()) : values.front();
        if (std::isnan(v))
            return std::nullopt;
        return v;
    }
};

TEST(StableReading, CountsReadingsInARowWithinTheBand)
{
    VirtualClock clock;
    // The reads are 4.10, 4.05, 4.02, 4.011, 4.0105 and 4.0102. The run of three within 0.002
    // begins at 4.011, so six reads are taken, five 300 ms waits apart.
    Readings drifting{{0, 4.10, 4.05, 4.02, 4.011, 4.0105, 4.0102, 4.0101}};
    const StableReading r = waitForStableReading({3, 0.002, 300, 30000}, clock, drifting);
    ASSERT_TRUE(r.value);
    EXPECT_NEAR(*r.value, (4.011 + 4.0105 + 4.0102) / 3, 1e-12); // 4.02 is outside the band
    EXPECT_EQ(r.readingsTaken, 6);
    EXPECT_EQ(clock.nowMs(), 5 * 300);
}

TEST(StableReading, AReadingThatNeverSettlesEndsAtTheBound)
{
    VirtualClock clock;
    int k = 0;
    const StableReading r = waitForStableReading({3, 0.002, 300, 3000}, clock,
                                                 [&k]() -> std::optional<double> { return 4.0 + 0.01 * (k++ % 2); });
    EXPECT_FALSE(r.value);
    EXPECT_TRUE(r.timedOut);
    EXPECT_LE(clock.nowMs(), 3000);
    EXPECT_EQ(r.readingsTaken, 11); // at 0, 300 ... 3000
}

TEST(StableReading, AFailedReadingBreaksTheRun)
{
    VirtualClock clock;
    // The reads are 4.0, 4.0, a failure, then 4.0 three times; the failure restarts the run, so it
    // completes on the sixth read.
    Readings withGap{{0, 4.0, 4.0, NAN, 4.0, 4.0, 4.0}};
    const StableReading r = waitForStableReading({3, 0.002, 100, 10000}, clock, withGap);
    ASSERT_TRUE(r.value);
    EXPECT_EQ(r.readingsTaken, 6);
}

} // namespace
} // namespace rx::verification
