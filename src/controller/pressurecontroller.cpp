/*
 * Maps the controller's operations onto the profile's command strings and hands them to the shared
 * SCPI exchange of ScpiInstrument, which records any failure.
 */
#include "controller/pressurecontroller.h"

namespace rx::controller {

PressureController::PressureController(ScpiTransport &transport, ScpiProfile profile, int replyTimeoutMs)
    : ScpiInstrument(transport, QStringLiteral("controller"), replyTimeoutMs), profile_(std::move(profile))
{
}

bool PressureController::setPoint(double value)
{
    return command(profile_.setPointCommand(value));
}

bool PressureController::outputOn()
{
    // The ON command takes no value, so it goes straight to Latin-1 bytes and can never fail as a
    // bad value.
    return command(profile_.outputOn.toLatin1());
}

bool PressureController::setUnits(const QString &unit)
{
    // Without a units command nothing is sent and the failure is NotInProfile.
    if (profile_.unitsCommand.isEmpty())
        return notInProfile();
    return command(profile_.unitsCommandFor(unit));
}

std::optional<double> PressureController::measuredPressure()
{
    return askNumber(profile_.measuredPressure);
}

std::optional<bool> PressureController::isStable()
{
    return askState(profile_.inLimits);
}

std::optional<QString> PressureController::units()
{
    const auto reply = ask(profile_.unitsQuery);
    if (!reply)
        return std::nullopt;
    const QString unit = QString::fromLatin1(reply->trimmed());
    // A unit is one word; an empty line or a sentence is no answer.
    if (unit.isEmpty() || unit.contains(QLatin1Char(' '))) {
        fail(Failure::BadReply, *reply);
        return std::nullopt;
    }
    return unit;
}

} // namespace rx::controller
