/*
 * Holds the common SCPI command set and builds command lines from templates, writing numbers as
 * plain decimals and refusing values or units that no command can be made of.
 */
#include "controller/scpiprofile.h"

#include <cmath>

namespace rx::controller {

ScpiProfile ScpiProfile::common()
{
    ScpiProfile p;
    p.name = QStringLiteral("common");
    p.setPoint = QStringLiteral(":SOUR:PRES %1");
    p.outputOn = QStringLiteral(":OUTP:STAT ON");
    p.measuredPressure = QStringLiteral(":SENS:PRES?");
    p.inLimits = QStringLiteral(":SENS:PRES:INL?");
    return p;
}

QByteArray ScpiProfile::formatValue(double value)
{
    // Fixed notation with six decimals, then trimmed: 12.5 gives "12.500000" and then "12.5"; 100
    // gives "100"; -0.0000001 gives "-0.000000", trimmed to "-0", then "0".
    QByteArray text = QByteArray::number(value, 'f', 6);
    // Trailing zeros say nothing; "-0" would read as a sign error to a person.
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    if (text == "-0")
        text = "0";
    return text;
}

std::optional<QByteArray> ScpiProfile::valueCommand(const QString &pattern, double value)
{
    // A pattern without %1 would leave the value out of the line, so it is refused.
    if (!std::isfinite(value) || !pattern.contains(QLatin1String("%1")))
        return std::nullopt;
    return pattern.arg(QString::fromLatin1(formatValue(value))).toLatin1();
}

std::optional<QByteArray> ScpiProfile::setPointCommand(double value) const
{
    return valueCommand(setPoint, value);
}

std::optional<QByteArray> ScpiProfile::unitsCommandFor(const QString &unit) const
{
    const QString word = unit.trimmed();
    // The unit is checked after trimming, so " bar " becomes "bar"; an inner space or newline
    // would split or end the line.
    if (unitsCommand.isEmpty() || word.isEmpty() || word.contains(QLatin1Char(' ')) || word.contains(QLatin1Char('\n')))
        return std::nullopt;
    return unitsCommand.arg(word).toLatin1();
}

bool ScpiProfile::isComplete() const
{
    // The units command is optional, but when it is present it must hold its %1.
    return setPoint.contains(QLatin1String("%1")) && !outputOn.isEmpty() && !measuredPressure.isEmpty()
           && !inLimits.isEmpty() && (unitsCommand.isEmpty() || unitsCommand.contains(QLatin1String("%1")));
}

} // namespace rx::controller
