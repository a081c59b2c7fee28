/*
 * Counts down the adapter's fault counters one reply at a time and lists the faults that are on,
 * with their settings, in one line for the bench.
 */
#include "sim/simfaults.h"

#include <QStringList>

namespace rx::sim {

// Always is never used up and 0 never applies. A count of 2 gives true, true, then false from then
// on.
bool AdapterFaults::take(int &counter)
{
    if (counter == Always)
        return true;
    if (counter > 0) {
        --counter;
        return true;
    }
    return false;
}

QString AdapterFaults::describe() const
{
    QStringList on;
    // Any non-zero count is listed, Always included, as name, extra and count. For example, late 3
    // with lateMs 40 gives "late 40ms(3)".
    auto add = [&](const char *name, int count, const QString &extra = {}) {
        if (count != 0)
            on << QStringLiteral("%1%2(%3)")
                      .arg(QLatin1String(name), extra,
                           count == Always ? QStringLiteral("always") : QString::number(count));
    };
    add("noreply", noReply);
    add("late", late, QStringLiteral(" %1ms").arg(lateMs));
    add("badcheck", wrongCheck);
    add("lowercase", lowerCaseCheck);
    add("nobrace", missingBrace);
    add("split", split, QStringLiteral(" %1x%2ms").arg(splitPieces).arg(splitGapMs));
    add("trailing", trailingBytes);
    // toUpper applies to the whole extra text. A shortAddress of 10 gives "short AT 0A(1)", and -1
    // adds nothing.
    add("short", shortRead,
        shortAddress < 0 ? QString() : QStringLiteral(" at %1").arg(shortAddress, 2, 16, QLatin1Char('0')).toUpper());
    add("refuse", refusedWrite, QStringLiteral(" %1").arg(refuseAddress, 2, 16, QLatin1Char('0')).toUpper());
    // With no fault on, the text is "none".
    return on.isEmpty() ? QStringLiteral("none") : on.join(QLatin1Char(' '));
}

} // namespace rx::sim
