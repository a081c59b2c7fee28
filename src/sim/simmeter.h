#pragma once

#include <QString>

namespace rx::sim {

// One of the adapter's meters: a converter whose raw reading is linear in
// the true value with its own small gain and offset error, shown through four
// stored points: shown = DSL + (raw - ADL) * (DSH - DSL) / (ADH - ADL).
class SimMeter {
public:
    struct Points {
        double adl, adh, dsl, dsh;
    };

    SimMeter(double countsPerUnit, double gainError, double offsetCounts, double spanTop);

    int raw(double trueValue) const;
    double shown(double trueValue) const;

    // Points that make the meter read true: the raw readings at 0 and spanTop.
    Points truePoints() const;
    Points &points() { return points_; }
    const Points &points() const { return points_; }

private:
    double countsPerUnit_;
    double gainError_;
    double offsetCounts_;
    double spanTop_;
    Points points_;
};

} // namespace rx::sim
