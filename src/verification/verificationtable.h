#pragma once

#include <optional>
#include <vector>

// The arithmetic of a verification after calibration: the reference points
// of a run, the ideal output at each, the error in percent of span, the
// hysteresis between rising and falling points, and the verdict against a
// tolerance. Nothing here talks to the bench.
namespace rx::verification {

enum class Direction { Rising, Falling };

// Where a run takes its points: `count` fractions of the pressure range,
// evenly from 0 to 1, rising; with hysteresis the same points falling again
// after the top one.
struct PointPlan {
    int count = 5;
    bool hysteresis = false;

    struct Step {
        double fraction;
        Direction direction;
    };
    std::vector<Step> steps() const;
};

// The output range of the target being verified (mA or V).
struct OutputRange {
    double low = 4.0;
    double high = 20.0;

    double span() const { return high - low; }
    double idealAt(double fraction) const { return low + span() * fraction; }
};

struct Point {
    double fraction = 0.0; // where the reference pressure stands in the range, 0-1
    Direction direction = Direction::Rising;
    double reading = 0.0;      // the output measured there
    double ideal = 0.0;        // the output a perfect board gives there
    double errorPercent = 0.0; // (reading - ideal) in % of span
};

// A measured point from its reference fraction and reading.
Point measuredPoint(const OutputRange &range, double fraction, Direction direction, double reading);

struct Summary {
    double largestErrorPercent = 0.0; // by magnitude, with its sign
    // Largest |falling - rising| at the same fraction; nothing without falling points.
    std::optional<double> hysteresisPercent;
    bool passed = false;
};

// The verdict: every point (and the hysteresis, where measured) within the
// tolerance in % of span. A run with no points does not pass.
Summary summarise(const std::vector<Point> &points, double tolerancePercent);

} // namespace rx::verification
