#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace rx {
class Clock;
}

namespace rx::verification {

// How long and how closely a reading must hold still before it counts.
struct Stability {
    int count = 5;         // this many readings in a row ...
    double band = 0.002;   // ... within this band (max - min), in output units
    int intervalMs = 300;  // between readings
    int timeoutMs = 30000; // then give up
};

struct StableReading {
    std::optional<double> value; // the mean of the steady readings; nothing when none held still
    int readingsTaken = 0;
    bool timedOut = false;
};

// Reads until `count` readings in a row lie within the band, or until the
// time-out. A reading that is no number (nothing) breaks the run of steady
// readings. `read` takes one reading; the clock paces them.
StableReading waitForStableReading(const Stability &rule, Clock &clock,
                                   const std::function<std::optional<double>()> &read);

} // namespace rx::verification
