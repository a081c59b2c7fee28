#pragma once

#include "common/clock.h"
#include "controller/pressurecontroller.h"
#include "controller/stablepoll.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace rx::controller {

// How a wait for a stable pressure ended.
struct StableWaitResult {
    // Stable: the controller reported in limits; `pressure` is its measured pressure then.
    using Outcome = StableOutcome;
    Outcome outcome = Outcome::TimedOut;
    // The controller's measured pressure once stable: the reference of the point.
    std::optional<double> pressure;
    qint64 elapsedMs = 0;
    // The controller's own failure text for the last two outcomes.
    QString error;

    bool stable() const { return outcome == Outcome::Stable; }
    // One line for the operator (English, for the command line and logs).
    QString describe() const;
};

// Polls the controller's in-limits query every pollMs until it reports
// stable, then reads the measured pressure. Ends at the first reply that is
// missing or no answer, and when timeoutMs of the clock have passed; every
// wait goes through the clock, so it ends on virtual time too. onPoll, when
// given, hears the time waited so far after each not-yet-stable answer.
StableWaitResult waitUntilStable(PressureController &controller, Clock &clock, int timeoutMs, int pollMs,
                                 const std::function<void(qint64 elapsedMs)> &onPoll = {});

} // namespace rx::controller
