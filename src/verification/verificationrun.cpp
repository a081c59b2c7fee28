/*
 * Takes verification points one plan step at a time: each step asks the reference source where the
 * pressure stands, waits through waitForStableReading for a steady value from the adapter's meter,
 * and stores the computed point in that step's slot. taken_ holds one optional slot per plan step,
 * so a step taken again overwrites its slot and points() returns the slots in plan order, skipping
 * empty ones. lastProblem_ holds the reason the last failing step gave and is cleared by each
 * recorded step.
 */
#include "verification/verificationrun.h"

#include "link/adapterlink.h"
#include "link/commands.h"

#include <cmath>

namespace rx::verification {

MeterTarget MeterTarget::current(OutputRange range)
{
    return {cmd::AmpMeter, range};
}

MeterTarget MeterTarget::voltage(OutputRange range)
{
    return {cmd::VoltMeter, range};
}

VerificationRun::VerificationRun(AdapterLink &link, Clock &clock, MeterTarget target, Stability stability,
                                 double tolerancePercent)
    : link_(link), clock_(clock), target_(std::move(target)), stability_(stability), tolerancePercent_(tolerancePercent)
{
}

std::optional<double> VerificationRun::readMeter()
{
    bool ok = false;
    // The reply to the target's read command counts as a reading only when it parses as a double
    // and is finite; anything else yields nothing.
    const double v = link_.Comm_Send(target_.readCommand, target_.timeoutMs).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

VerificationRun::Outcome VerificationRun::take(const PointPlan &plan, int index, const ReferenceSource &reference)
{
    const auto steps = plan.steps();
    // An index outside the plan returns NoReference without touching taken_ or lastProblem_, so
    // lastProblem() still shows the earlier message.
    if (index < 0 || index >= static_cast<int>(steps.size()))
        return Outcome::NoReference;
    // Resizing to the plan's step count keeps one slot per step: existing points stay, and new
    // slots start empty.
    taken_.resize(steps.size());
    const PointPlan::Step &step = steps[static_cast<std::size_t>(index)];
    const std::optional<double> fraction = reference(step);
    if (!fraction) {
        lastProblem_ = QStringLiteral("参考压力没有到位，验证中止。");
        return Outcome::NoReference;
    }
    const StableReading reading = waitForStableReading(stability_, clock_, [this] { return readMeter(); });
    if (!reading.value) {
        lastProblem_ = QStringLiteral("输出读数在规定时间内没有稳定，验证中止。");
        return Outcome::NotSteady;
    }
    // Example: range 4-20 mA, fraction 0.25, reading 8.1 gives ideal 8.0 and error 0.625 % of
    // span.
    taken_[static_cast<std::size_t>(index)] = measuredPoint(target_.range, *fraction, step.direction, *reading.value);
    lastProblem_.clear();
    return Outcome::Recorded;
}

VerificationRun::Outcome VerificationRun::takeAll(const PointPlan &plan, const ReferenceSource &reference)
{
    const int count = static_cast<int>(plan.steps().size());
    // Steps recorded before a failing one stay in taken_.
    for (int k = 0; k < count; ++k) {
        const Outcome o = take(plan, k, reference);
        if (o != Outcome::Recorded)
            return o;
    }
    return Outcome::Recorded;
}

std::vector<Point> VerificationRun::points() const
{
    std::vector<Point> out;
    for (const auto &p : taken_) {
        if (p)
            out.push_back(*p);
    }
    return out;
}

} // namespace rx::verification
