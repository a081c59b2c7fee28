#include "controller/stablewait.h"

#include <algorithm>

namespace rx::controller {

namespace {

StableWaitResult failed(const PressureController &controller, qint64 elapsedMs)
{
    StableWaitResult r;
    r.outcome = controller.lastFailure() == PressureController::Failure::BadReply
                    ? StableWaitResult::Outcome::BadReply
                    : StableWaitResult::Outcome::StoppedAnswering;
    r.elapsedMs = elapsedMs;
    r.error = controller.lastError();
    return r;
}

} // namespace

QString StableWaitResult::describe() const
{
    switch (outcome) {
    case Outcome::Stable:
        return QStringLiteral("stable at %1 after %2 ms").arg(pressure.value_or(0.0), 0, 'f', 4).arg(elapsedMs);
    case Outcome::TimedOut:
        return QStringLiteral("the controller did not report a stable pressure within %1 ms").arg(elapsedMs);
    case Outcome::StoppedAnswering: return QStringLiteral("the controller stopped answering: ") + error;
    case Outcome::BadReply: return QStringLiteral("the controller gave no answer: ") + error;
    }
    return {};
}

StableWaitResult waitUntilStable(PressureController &controller, Clock &clock, int timeoutMs, int pollMs,
                                 const std::function<void(qint64)> &onPoll)
{
    const qint64 start = clock.nowMs();
    const qint64 bound = std::max(0, timeoutMs);
    const int poll = std::max(1, pollMs); // a pause of nothing would never let virtual time move
    for (;;) {
        const auto stable = controller.isStable();
        if (!stable)
            return failed(controller, clock.nowMs() - start);
        if (*stable) {
            const auto pressure = controller.measuredPressure();
            if (!pressure)
                return failed(controller, clock.nowMs() - start);
            StableWaitResult r;
            r.outcome = StableWaitResult::Outcome::Stable;
            r.pressure = pressure;
            r.elapsedMs = clock.nowMs() - start;
            return r;
        }
        const qint64 elapsed = clock.nowMs() - start;
        if (onPoll)
            onPoll(elapsed);
        if (elapsed >= bound) {
            StableWaitResult r;
            r.outcome = StableWaitResult::Outcome::TimedOut;
            r.elapsedMs = elapsed;
            return r;
        }
        clock.sleepMs(static_cast<int>(std::min<qint64>(poll, bound - elapsed)));
    }
}

} // namespace rx::controller
