#include "chamber/chamberwait.h"

#include <algorithm>

namespace rx::chamber {

namespace {

ChamberWaitResult failed(const TemperatureChamber &chamber, qint64 elapsedMs)
{
    ChamberWaitResult r;
    r.outcome = chamber.lastFailure() == TemperatureChamber::Failure::BadReply
                    ? ChamberWaitResult::Outcome::BadReply
                    : ChamberWaitResult::Outcome::StoppedAnswering;
    r.elapsedMs = elapsedMs;
    r.error = chamber.lastError();
    return r;
}

} // namespace

QString ChamberWaitResult::describe() const
{
    switch (outcome) {
    case Outcome::Stable:
        return QStringLiteral("stable at %1 °C after %2 ms").arg(temperature.value_or(0.0), 0, 'f', 2).arg(elapsedMs);
    case Outcome::TimedOut:
        return QStringLiteral("the chamber did not report a stable temperature within %1 ms").arg(elapsedMs);
    case Outcome::StoppedAnswering: return QStringLiteral("the chamber stopped answering: ") + error;
    case Outcome::BadReply: return QStringLiteral("the chamber gave no answer: ") + error;
    }
    return {};
}

ChamberWaitResult waitUntilChamberStable(TemperatureChamber &chamber, Clock &clock, int timeoutMs, int pollMs,
                                         const std::function<void(qint64)> &onPoll)
{
    const qint64 start = clock.nowMs();
    const qint64 bound = std::max(0, timeoutMs);
    const int poll = std::max(1, pollMs); // a pause of nothing would never let virtual time move
    for (;;) {
        const auto stable = chamber.isStable();
        if (!stable)
            return failed(chamber, clock.nowMs() - start);
        if (*stable) {
            const auto temperature = chamber.measuredTemperature();
            if (!temperature)
                return failed(chamber, clock.nowMs() - start);
            ChamberWaitResult r;
            r.outcome = ChamberWaitResult::Outcome::Stable;
            r.temperature = temperature;
            r.elapsedMs = clock.nowMs() - start;
            return r;
        }
        const qint64 elapsed = clock.nowMs() - start;
        if (onPoll)
            onPoll(elapsed);
        if (elapsed >= bound) {
            ChamberWaitResult r;
            r.outcome = ChamberWaitResult::Outcome::TimedOut;
            r.elapsedMs = elapsed;
            return r;
        }
        clock.sleepMs(static_cast<int>(std::min<qint64>(poll, bound - elapsed)));
    }
}

} // namespace rx::chamber
