#pragma once

#include "common/clock.h"
#include "controller/scpiinstrument.h"

#include <QString>

#include <functional>
#include <optional>

namespace rx::controller {

// How a wait for an instrument to report stable ended.
enum class StableOutcome {
    Stable,           // the instrument reported in limits; the value is its measured value then
    TimedOut,         // still not in limits when the time was up
    StoppedAnswering, // a query got no reply (or the line failed)
    BadReply,         // a reply that was no answer ("Err", garbage)
};

// What a wait found, whatever the instrument measures.
struct StablePoll {
    StableOutcome outcome = StableOutcome::TimedOut;
    // The measured value once stable.
    std::optional<double> value;
    qint64 elapsedMs = 0;
    // The instrument's own failure text for the last two outcomes.
    QString error;
};

// Polls `isStable` every pollMs until it answers true, then reads `measured`.
// Ends at the first answer that is missing (the instrument's last failure
// says why) and when timeoutMs of the clock have passed; every wait goes
// through the clock, so it ends on virtual time too. onPoll, when given,
// hears the time waited so far after each not-yet-stable answer.
StablePoll pollUntilStable(const ScpiInstrument &instrument, Clock &clock, int timeoutMs, int pollMs,
                           const std::function<std::optional<bool>()> &isStable,
                           const std::function<std::optional<double>()> &measured,
                           const std::function<void(qint64 elapsedMs)> &onPoll);

// The words a wait is told in: "the controller did not report a stable pressure ...".
struct StableWording {
    QString instrument; // "controller"
    QString quantity;   // "pressure"
    QString unit;       // after the value, with its space; empty for none
    int decimals;       // of the value
};

// One line for the operator (English, for the command line and logs).
QString describeStablePoll(StableOutcome outcome, const std::optional<double> &value, qint64 elapsedMs,
                           const QString &error, const StableWording &wording);

} // namespace rx::controller
