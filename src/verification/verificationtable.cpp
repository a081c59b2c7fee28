/*
 * Plain arithmetic over doubles: the plan's step list, each point's ideal output and error, and
 * the verdict over a set of points.
 */
#include "verification/verificationtable.h"

#include <cmath>

namespace rx::verification {

std::vector<PointPlan::Step> PointPlan::steps() const
{
    std::vector<Step> out;
    if (count < 1)
        return out;
    // Count 5 gives fractions 0, 0.25, 0.5, 0.75, 1; count 1 gives the single point 0 and avoids
    // dividing by zero.
    const auto fractionOf = [this](int k) { return count == 1 ? 0.0 : static_cast<double>(k) / (count - 1); };
    for (int k = 0; k < count; ++k)
        out.push_back({fractionOf(k), Direction::Rising});
    if (hysteresis) {
        // Falling starts at count - 2 so the top point is not taken twice: count 5 with hysteresis
        // gives 9 steps, falling 0.75 down to 0.
        for (int k = count - 2; k >= 0; --k)
            out.push_back({fractionOf(k), Direction::Falling});
    }
    return out;
}

Point measuredPoint(const OutputRange &range, double fraction, Direction direction, double reading)
{
    Point p;
    p.fraction = fraction;
    p.direction = direction;
    p.reading = reading;
    p.ideal = range.idealAt(fraction);
    // A zero span reports 0 % error instead of dividing by zero.
    p.errorPercent = range.span() != 0 ? (reading - p.ideal) / range.span() * 100.0 : 0.0;
    return p;
}

Summary summarise(const std::vector<Point> &points, double tolerancePercent)
{
    Summary s;
    for (const Point &p : points) {
        // Strict comparison keeps the first of two equal magnitudes, with its sign.
        if (std::fabs(p.errorPercent) > std::fabs(s.largestErrorPercent))
            s.largestErrorPercent = p.errorPercent;
    }
    for (const Point &down : points) {
        if (down.direction != Direction::Falling)
            continue;
        for (const Point &up : points) {
            if (up.direction != Direction::Rising || std::fabs(up.fraction - down.fraction) > 1e-9)
                continue;
            const double h = std::fabs(down.errorPercent - up.errorPercent);
            if (!s.hysteresisPercent || h > *s.hysteresisPercent)
                s.hysteresisPercent = h;
        }
    }
    // Error and hysteresis share one inclusive tolerance: tolerance 0.5, largest error -0.4,
    // hysteresis 0.6 fails.
    s.passed = !points.empty() && std::fabs(s.largestErrorPercent) <= tolerancePercent
               && (!s.hysteresisPercent || *s.hysteresisPercent <= tolerancePercent);
    return s;
}

} // namespace rx::verification
