/*
 * Polls a reading function until enough steady values arrive in a row or time runs out, and
 * returns their mean. A sliding window holds at most `count` of the newest values and drops the
 * oldest until their spread fits the band. The clock sets the deadline once at the start and paces
 * each pause between reads.
 */
#include "verification/stablereading.h"

#include "common/clock.h"

#include <algorithm>
#include <numeric>

namespace rx::verification {

StableReading waitForStableReading(const Stability &rule, Clock &clock,
                                   const std::function<std::optional<double>()> &read)
{
    StableReading result;
    std::vector<double> run;
    const qint64 deadline = clock.nowMs() + rule.timeoutMs;
    // A count of zero or less is treated as one reading.
    const int needed = std::max(1, rule.count);
    while (true) {
        const std::optional<double> v = read();
        ++result.readingsTaken;
        if (!v) {
            // A missing reading restarts the run from nothing.
            run.clear();
        } else {
            run.push_back(*v);
            if (static_cast<int>(run.size()) > needed)
                run.erase(run.begin());
            // The newest readings in a row that stay within the band.
            while (run.size() > 1) {
                // With count 3 and band 0.005, the readings 4.00, 4.02, 4.021, 4.022 first drop
                // 4.00 because the spread 0.02 is too wide, then end as 4.02, 4.021, 4.022 with
                // mean 4.021.
                const auto [lo, hi] = std::minmax_element(run.begin(), run.end());
                if (*hi - *lo <= rule.band)
                    break;
                run.erase(run.begin());
            }
            if (static_cast<int>(run.size()) == needed) {
                result.value = std::accumulate(run.begin(), run.end(), 0.0) / needed;
                return result;
            }
        }
        // The first read always happens; the loop stops before a pause that would pass the
        // deadline, rather than after it.
        if (clock.nowMs() + rule.intervalMs > deadline) {
            result.timedOut = true;
            return result;
        }
        clock.sleepMs(rule.intervalMs);
    }
}

} // namespace rx::verification
