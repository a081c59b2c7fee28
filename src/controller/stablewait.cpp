/*
 * Runs the generic stable poll on a pressure controller, querying its in-limits state and measured
 * pressure, and copies the result into a StableWaitResult.
 */
#include "controller/stablewait.h"

namespace rx::controller {

QString StableWaitResult::describe() const
{
    // No unit and four decimals: a pressure of 101.325 reads as stable at 101.3250.
    static const StableWording wording{QStringLiteral("controller"), QStringLiteral("pressure"), QString(), 4};
    return describeStablePoll(outcome, pressure, elapsedMs, error, wording);
}

StableWaitResult waitUntilStable(PressureController &controller, Clock &clock, int timeoutMs, int pollMs,
                                 const std::function<void(qint64)> &onPoll)
{
    const StablePoll p = pollUntilStable(
        controller, clock, timeoutMs, pollMs, [&controller] { return controller.isStable(); },
        [&controller] { return controller.measuredPressure(); }, onPoll);
    return {p.outcome, p.value, p.elapsedMs, p.error};
}

} // namespace rx::controller
