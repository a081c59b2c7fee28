#pragma once

#include "verification/stablereading.h"
#include "verification/verificationtable.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace rx {
class AdapterLink;
class Clock;
} // namespace rx

namespace rx::verification {

// The meter a verification reads: the ammeter ("A_ADP") for a current
// target, the voltmeter ("V_ADP") for a voltage target, and the target's range.
struct MeterTarget {
    QString readCommand;
    OutputRange range;
    int timeoutMs = 400;

    static MeterTarget current(OutputRange range = {4.0, 20.0});
    static MeterTarget voltage(OutputRange range);
};

// Where the reference pressure comes from: the operator (typing it, or
// accepting the nominal point) or a pressure controller. Given a step of the
// plan, it brings the bench there and says where the pressure stands as a
// fraction 0-1 of the range, or nothing when it cannot (the run then ends).
using ReferenceSource = std::function<std::optional<double>(const PointPlan::Step &step)>;

// One verification of a board: the points of a plan taken one after
// another (each a steady meter reading at a reference), a point taken again,
// and the summary against the tolerance. Talks to the adapter's meter only.
class VerificationRun {
public:
    enum class Outcome { Recorded, NoReference, NotSteady };

    VerificationRun(AdapterLink &link, Clock &clock, MeterTarget target, Stability stability, double tolerancePercent);

    // Takes step `index` of the plan (again, when it was taken before).
    Outcome take(const PointPlan &plan, int index, const ReferenceSource &reference);
    // Every step of the plan in order; stops at the first step that fails.
    Outcome takeAll(const PointPlan &plan, const ReferenceSource &reference);

    // The points in plan order (steps not taken are left out).
    std::vector<Point> points() const;
    Summary summary() const { return summarise(points(), tolerancePercent_); }
    double tolerancePercent() const { return tolerancePercent_; }
    const MeterTarget &target() const { return target_; }
    // How the last step that failed failed, for the operator.
    QString lastProblem() const { return lastProblem_; }

private:
    std::optional<double> readMeter();

    AdapterLink &link_;
    Clock &clock_;
    MeterTarget target_;
    Stability stability_;
    double tolerancePercent_;
    std::vector<std::optional<Point>> taken_;
    QString lastProblem_;
};

} // namespace rx::verification
