#pragma once

#include <QString>

namespace rx::sim {

// Faults the bench can inject into the adapter's replies. Each count says how
// many of the next replies it spoils; Always spoils every reply until cleared.
struct AdapterFaults {
    static constexpr int Always = -1;

    int noReply = 0;
    int late = 0;
    int lateMs = 0;
    int wrongCheck = 0;
    int lowerCaseCheck = 0;
    int missingBrace = 0;
    int split = 0;
    int splitPieces = 3;
    int splitGapMs = 5;
    int trailingBytes = 0;
    // A register read's reply without its last value (the check still right);
    // only reads starting at shortAddress when it is not -1.
    int shortRead = 0;
    int shortAddress = -1;
    // "Err" to a register write that includes refuseAddress; the write is not made.
    int refusedWrite = 0;
    int refuseAddress = 0;

    void clear() { *this = AdapterFaults{}; }
    // Consumes one use of a fault counter; true when the fault applies now.
    static bool take(int &counter);
    QString describe() const;
};

} // namespace rx::sim
