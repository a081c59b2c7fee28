#include "chamber/chamberprofile.h"

#include "controller/scpiprofile.h"

namespace rx::chamber {

ChamberProfile ChamberProfile::common()
{
    ChamberProfile p;
    p.name = QStringLiteral("common");
    p.setPoint = QStringLiteral(":SOUR:TEMP %1");
    p.start = QStringLiteral(":OUTP:STAT ON");
    p.stop = QStringLiteral(":OUTP:STAT OFF");
    p.measuredTemperature = QStringLiteral(":SENS:TEMP?");
    p.inLimits = QStringLiteral(":SENS:TEMP:INL?");
    // A chamber left unattended for hours must not take a refused set point for a running one.
    p.errorQuery = QStringLiteral(":SYST:ERR?");
    return p;
}

std::optional<QByteArray> ChamberProfile::setPointCommand(double celsius) const
{
    // Plain decimal as the pressure controllers take it: at most six decimals, no exponent.
    return controller::ScpiProfile::valueCommand(setPoint, celsius);
}

bool ChamberProfile::isComplete() const
{
    return setPoint.contains(QLatin1String("%1")) && !start.isEmpty() && !measuredTemperature.isEmpty()
           && !inLimits.isEmpty();
}

} // namespace rx::chamber
