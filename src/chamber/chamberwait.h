#pragma once

#include "chamber/temperaturechamber.h"
#include "common/clock.h"
#include "controller/stablepoll.h"

#include <QString>

#include <functional>
#include <optional>

namespace rx::chamber {

// How a wait for a stable chamber temperature ended.
struct ChamberWaitResult {
    // Stable: the chamber reported in limits; `temperature` is its measured temperature then.
    // BadReply includes a reading out of range.
    using Outcome = controller::StableOutcome;
    Outcome outcome = Outcome::TimedOut;
    // The chamber's measured temperature once stable, °C.
    std::optional<double> temperature;
    qint64 elapsedMs = 0;
    // The chamber's own failure text for the last two outcomes.
    QString error;

    bool stable() const { return outcome == Outcome::Stable; }
    // One line for the operator (English, for the command line and logs).
    QString describe() const;
};

// Polls the chamber's in-limits query every pollMs until it reports stable,
// then reads the measured temperature. Ends at the first reply that is
// missing or no answer, and when timeoutMs of the clock have passed; every
// wait goes through the clock, so it ends on virtual time too. onPoll, when
// given, hears the time waited so far after each not-yet-stable answer.
ChamberWaitResult waitUntilChamberStable(TemperatureChamber &chamber, Clock &clock, int timeoutMs, int pollMs,
                                         const std::function<void(qint64 elapsedMs)> &onPoll = {});

} // namespace rx::chamber
