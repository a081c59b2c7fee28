/*
 * Fits the shared stable-poll routine to the chamber: its in-limits query decides stability, its
 * temperature query gives the value, and describe words the result in chamber terms.
 */
#include "chamber/chamberwait.h"

namespace rx::chamber {

QString ChamberWaitResult::describe() const
{
    static const controller::StableWording wording{QStringLiteral("chamber"), QStringLiteral("temperature"),
                                                   QStringLiteral(" °C"), 2};
    return controller::describeStablePoll(outcome, temperature, elapsedMs, error, wording);
}

ChamberWaitResult waitUntilChamberStable(TemperatureChamber &chamber, Clock &clock, int timeoutMs, int pollMs,
                                         const std::function<void(qint64)> &onPoll)
{
    // The in-limits lambda is polled until it answers true; only then is the temperature lambda
    // read.
    const controller::StablePoll p = controller::pollUntilStable(
        chamber, clock, timeoutMs, pollMs, [&chamber] { return chamber.isStable(); },
        [&chamber] { return chamber.measuredTemperature(); }, onPoll);
    return {p.outcome, p.value, p.elapsedMs, p.error};
}

} // namespace rx::chamber
