#pragma once

#include "chamber/chamberprofile.h"
#include "controller/scpiinstrument.h"
#include "controller/scpitransport.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace rx::chamber {

// A temperature chamber on an SCPI line (serial or TCP, opened as the
// pressure controller's), spoken to through a profile. Each call is one
// exchange; a query whose reply is missing or holds no answer returns
// nothing, and lastFailure() says which.
class TemperatureChamber : public controller::ScpiInstrument {
public:
    // A reading outside these is no temperature a chamber can measure (SCPI's
    // not-a-number 9.91E37 included): it is a bad reply, not a reading.
    static constexpr double lowestReading = -273.15;
    static constexpr double highestReading = 1000.0;

    explicit TemperatureChamber(controller::ScpiTransport &transport, ChamberProfile profile = ChamberProfile::common(),
                                int replyTimeoutMs = defaultReplyTimeoutMs);

    // Commands: true when the line took them and, with the profile's error
    // query, the chamber reported no error. Without an error query a refusal
    // shows only later (it never settles).
    bool setPoint(double celsius);
    bool start();
    bool stop();

    // The chamber's measured temperature, °C.
    std::optional<double> measuredTemperature();
    // True while the chamber reports the temperature within its limits of the set point.
    std::optional<bool> isStable();

    const ChamberProfile &profile() const { return profile_; }

private:
    const QString &profileName() const override { return profile_.name; }
    const QString &errorQuery() const override { return profile_.errorQuery; }

    ChamberProfile profile_;
};

} // namespace rx::chamber
