#pragma once

#include "controller/scpiinstrument.h"
#include "controller/scpiprofile.h"
#include "controller/scpitransport.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace rx::controller {

// A pressure controller on an SCPI line, spoken to through a profile. Each
// call is one exchange; a query whose reply is missing or holds no answer
// returns nothing, and lastFailure() says which.
class PressureController : public ScpiInstrument {
public:
    explicit PressureController(ScpiTransport &transport, ScpiProfile profile = ScpiProfile::common(),
                                int replyTimeoutMs = defaultReplyTimeoutMs);

    // Commands: true when the line took them and, with the profile's error
    // query, the controller reported no error. SCPI commands have no reply:
    // without an error query a refusal shows only later (it never settles).
    bool setPoint(double value);
    bool outputOn();
    bool setUnits(const QString &unit);

    std::optional<double> measuredPressure();
    // True while the controller reports the pressure within its limits of the set point.
    std::optional<bool> isStable();
    std::optional<QString> units();

    const ScpiProfile &profile() const { return profile_; }

private:
    const QString &profileName() const override { return profile_.name; }
    const QString &errorQuery() const override { return profile_.errorQuery; }

    ScpiProfile profile_;
};

} // namespace rx::controller
