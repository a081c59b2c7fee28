#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace rx::controller {

// A pressure controller's command set as data, so another controller family
// is a new profile, not new code. Commands are written without their line
// ending; the transport ends each with "\n". Queries answer one line.
struct ScpiProfile {
    QString name;
    // Template with %1 for the value: the set point in the controller's unit.
    QString setPoint;
    // Starts controlling toward the set point.
    QString outputOn;
    // Query: the measured pressure, a number.
    QString measuredPressure;
    // Query: 1 while the pressure is within the controller's limits of the set point (stable), 0 otherwise.
    QString inLimits;
    // Optional: query of the pressure unit, and the command that sets it (template with %1). Empty when absent.
    QString unitsQuery;
    QString unitsCommand;
    // Optional: the error query (":SYST:ERR?", answering 0,"No error" or the oldest error). With it,
    // every command is followed by the query, so a refused command is a failure, not a silence.
    QString errorQuery;

    // The common SCPI form: ":SOUR:PRES %1", ":OUTP:STAT ON", ":SENS:PRES?", ":SENS:PRES:INL?".
    static ScpiProfile common();

    // The set-point command for a value; nothing for a value that is no finite number.
    std::optional<QByteArray> setPointCommand(double value) const;
    // The units command for a unit name; nothing when the profile has none or the name is no single word.
    std::optional<QByteArray> unitsCommandFor(const QString &unit) const;
    bool hasUnits() const { return !unitsQuery.isEmpty(); }
    // Every required command is there and the templates hold their %1.
    bool isComplete() const;

    // A value as the controllers read it: plain decimal, at most six decimals, no exponent.
    static QByteArray formatValue(double value);
    // A template with %1 filled with a value so written; nothing for a value that is no finite
    // number or a template without its %1.
    static std::optional<QByteArray> valueCommand(const QString &pattern, double value);
};

} // namespace rx::controller
