#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace rx::chamber {

// A temperature chamber's command set as data, so another chamber family is
// a new profile, not new code. Commands are written without their line
// ending; the transport ends each with "\n". Queries answer one line.
// Temperatures are in degrees Celsius.
struct ChamberProfile {
    QString name;
    // Template with %1 for the value: the set point in °C.
    QString setPoint;
    // Starts the run toward the set point.
    QString start;
    // Optional: ends the run. Empty when absent.
    QString stop;
    // Query: the measured temperature, a number in °C.
    QString measuredTemperature;
    // Query: 1 while the temperature is within the chamber's limits of the set point (stable), 0 otherwise.
    QString inLimits;
    // Optional: the error query, answering 0,"No error" or the oldest error. With it every command is
    // followed by the query, so a refused command (a set point beyond the chamber's range) is a failure.
    QString errorQuery;

    // The common SCPI form: ":SOUR:TEMP %1", ":OUTP:STAT ON", ":OUTP:STAT OFF", ":SENS:TEMP?",
    // ":SENS:TEMP:INL?" and ":SYST:ERR?".
    static ChamberProfile common();

    // The set-point command for a value; nothing for a value that is no finite number.
    std::optional<QByteArray> setPointCommand(double celsius) const;
    // Every required command is there and the template holds its %1.
    bool isComplete() const;
};

} // namespace rx::chamber
