/*
 * Sets up the temperature chamber on the common set-point instrument and wires its bench commands.
 * The chamber's model fixes the SCPI quantity, the set-point range and the reply format, while the
 * sensor supplies and receives the temperature. The bench setters go through fromNow, so each
 * change first brings the chamber up to the present time.
 */
#include "sim/simtemperaturechamber.h"

#include "sim/simcontrol.h"

namespace rx::sim {

namespace {

SimInstrumentModel chamberModel()
{
    SimInstrumentModel m;
    m.quantity = QStringLiteral("TEMP");
    m.identity = QByteArray("RX500,SIMULATED TEMPERATURE CHAMBER,0,1.0");
    m.minSetPoint = SimTemperatureChamber::minSetPoint;
    m.maxSetPoint = SimTemperatureChamber::maxSetPoint;
    m.resetSetPoint = 25.0;
    m.decimals = 3;
    m.unitsPerSensorUnit = 1.0; // the sensor's temperature is in °C
    return m;
}

} // namespace

// The seed is unused; the starting temperature is read from the sensor here.
SimTemperatureChamber::SimTemperatureChamber(SimSensor &sensor, const Clock &clock, std::uint32_t)
    : SimSetPointInstrument(clock, chamberModel(), defaultSettlingMs, defaultBand, sensor.temperature()),
      sensor_(sensor)
{
}

QString SimTemperatureChamber::describe()
{
    const bool stable = inLimits();
    return QStringLiteral("chamber: set point %1 C, run %2, temperature %3 C, in limits %4, rate %5 C/min, "
                          "settle %6 ms, band %7 C, fault %8")
        .arg(setPoint(), 0, 'f', 3)
        .arg(running() ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(temperature(), 0, 'f', 3)
        .arg(stable ? 1 : 0)
        .arg(rate_)
        .arg(settlingMs())
        .arg(band())
        .arg(faultName(fault()));
}

void registerChamberControls(SimControl &control, SimTemperatureChamber &chamber)
{
    // A new rate or band holds from now: the time so far ran at the old one.
    auto fromNow = [&chamber](void (SimTemperatureChamber::*set)(double)) {
        return [&chamber, set](double v) {
            // Without this catch-up, the time since the last update would be charged at the new
            // value. For example, 30 s at 120 °C a minute moves the temperature 120 / 60000 ×
            // 30000 = 60 °C, but after a change to 60 °C a minute the same 30 s would count as
            // only 30 °C.
            chamber.update();
            (chamber.*set)(v);
        };
    };
    control.add(QStringLiteral("chamber"),
                QStringLiteral("chamber  (the temperature chamber: set point, run, temperature, in limits, settings)"),
                [&chamber](const QStringList &) { return chamber.describe(); });
    // With lo 0 and open set, the rate must be above 0; travelTime() divides by it.
    addInstrumentSetting(control, chamber, QStringLiteral("chamber-rate"),
                         QStringLiteral("chamber-rate C_PER_MIN  (how fast the chamber moves the temperature, °C a "
                                        "minute, above 0)"),
                         0.0, true, fromNow(&SimTemperatureChamber::setRate));
    // Here open is false, so a settling time of exactly 0 is accepted.
    addInstrumentSetting(control, chamber, QStringLiteral("chamber-settle"),
                         QStringLiteral("chamber-settle MS  (how long the temperature must stay within the band "
                                        "before the chamber reports in limits)"),
                         0.0, false, fromNow(&SimTemperatureChamber::setSettlingMs));
    addInstrumentSetting(
        control, chamber, QStringLiteral("chamber-band"),
        QStringLiteral("chamber-band C  (the in-limits band either side of the set point, °C, above 0)"), 0.0, true,
        fromNow(&SimTemperatureChamber::setBand));
    addInstrumentFault(control, chamber, QStringLiteral("chamber-fault"));
}

} // namespace rx::sim
