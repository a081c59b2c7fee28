/*
 * Waits for a stable instrument reading by calling the caller's stable and measure queries over
 * and over, sleeping through the shared Clock between polls, and packs how it ended into a
 * StablePoll. A missing answer ends the wait at once, and its outcome and text come from the
 * instrument's last failure. describeStablePoll turns such a result into one operator line.
 */
#include "controller/stablepoll.h"

#include <algorithm>

namespace rx::controller {

namespace {

// Only a BadReply failure keeps its name; any other failure counts as having stopped answering.
StablePoll failed(const ScpiInstrument &instrument, qint64 elapsedMs)
{
    StablePoll r;
    r.outcome = instrument.lastFailure() == ScpiInstrument::Failure::BadReply ? StableOutcome::BadReply
                                                                              : StableOutcome::StoppedAnswering;
    r.elapsedMs = elapsedMs;
    r.error = instrument.lastError();
    return r;
}

} // namespace

StablePoll pollUntilStable(const ScpiInstrument &instrument, Clock &clock, int timeoutMs, int pollMs,
                           const std::function<std::optional<bool>()> &isStable,
                           const std::function<std::optional<double>()> &measured,
                           const std::function<void(qint64)> &onPoll)
{
    const qint64 start = clock.nowMs();
    // A negative timeout counts as zero, so the first not-stable answer already times out.
    const qint64 bound = std::max(0, timeoutMs);
    const int poll = std::max(1, pollMs); // a pause of nothing would never let virtual time move
    for (;;) {
        const auto stable = isStable();
        if (!stable)
            return failed(instrument, clock.nowMs() - start);
        if (*stable) {
            const auto value = measured();
            if (!value)
                return failed(instrument, clock.nowMs() - start);
            StablePoll r;
            r.outcome = StableOutcome::Stable;
            r.value = value;
            r.elapsedMs = clock.nowMs() - start;
            return r;
        }
        const qint64 elapsed = clock.nowMs() - start;
        // onPoll runs before the time check, so it also hears the elapsed time of the final,
        // timed-out poll.
        if (onPoll)
            onPoll(elapsed);
        if (elapsed >= bound) {
            StablePoll r;
            r.outcome = StableOutcome::TimedOut;
            r.elapsedMs = elapsed;
            return r;
        }
        // The last pause is cut to what is left. With a 1000 ms bound, 300 ms polls and a clock
        // that moves by exactly its sleeps, it sleeps 300, 300, 300 and 100 ms, then times out at
        // 1000.
        clock.sleepMs(static_cast<int>(std::min<qint64>(poll, bound - elapsed)));
    }
}

QString describeStablePoll(StableOutcome outcome, const std::optional<double> &value, qint64 elapsedMs,
                           const QString &error, const StableWording &wording)
{
    switch (outcome) {
    case StableOutcome::Stable:
        return QStringLiteral("stable at %1%2 after %3 ms")
            .arg(value.value_or(0.0), 0, 'f', wording.decimals)
            .arg(wording.unit)
            .arg(elapsedMs);
    case StableOutcome::TimedOut:
        return QStringLiteral("the %1 did not report a stable %2 within %3 ms")
            .arg(wording.instrument, wording.quantity)
            .arg(elapsedMs);
    case StableOutcome::StoppedAnswering:
        return QStringLiteral("the %1 stopped answering: ").arg(wording.instrument) + error;
    case StableOutcome::BadReply: return QStringLiteral("the %1 gave no answer: ").arg(wording.instrument) + error;
    }
    return {};
}

} // namespace rx::controller
