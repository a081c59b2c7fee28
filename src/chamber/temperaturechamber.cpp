/*
 * Maps each chamber call onto one exchange of the SCPI instrument base, with command texts taken
 * from the profile. The base reads the profile's name and error query through the overrides.
 */
#include "chamber/temperaturechamber.h"

namespace rx::chamber {

TemperatureChamber::TemperatureChamber(controller::ScpiTransport &transport, ChamberProfile profile, int replyTimeoutMs)
    : ScpiInstrument(transport, QStringLiteral("chamber"), replyTimeoutMs), profile_(std::move(profile))
{
}

bool TemperatureChamber::setPoint(double celsius)
{
    return command(profile_.setPointCommand(celsius));
}

bool TemperatureChamber::start()
{
    return command(profile_.start.toLatin1());
}

bool TemperatureChamber::stop()
{
    // A profile without a stop command fails through notInProfile instead of sending an empty
    // line.
    if (profile_.stop.isEmpty())
        return notInProfile();
    return command(profile_.stop.toLatin1());
}

std::optional<double> TemperatureChamber::measuredTemperature()
{
    // Replies outside -273.15 to 1000 °C count as bad replies, not readings.
    return askNumber(profile_.measuredTemperature, lowestReading, highestReading);
}

std::optional<bool> TemperatureChamber::isStable()
{
    return askState(profile_.inLimits);
}

} // namespace rx::chamber
