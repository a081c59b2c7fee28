/*
 * Configures the generic set-point instrument as a pressure controller working in % of the
 * sensor's range. The model, default settling time and band go to the base, which starts from the
 * sensor's present pressure. This class adds seeded noise to reported readings and answers
 * UNIT:PRES. It also produces the "controller" state line and registers the bench commands that
 * change its settings.
 */
#include "sim/simpressurecontroller.h"

#include "sim/simcontrol.h"
#include "sim/simnoise.h"

namespace rx::sim {

namespace {

// The limits, reset value, decimals and unit scale given here are what the base instrument works
// with.
SimInstrumentModel controllerModel()
{
    SimInstrumentModel m;
    m.quantity = QStringLiteral("PRES");
    m.identity = QByteArray("RX500,SIMULATED PRESSURE CONTROLLER,0,1.0");
    m.minSetPoint = SimPressureController::minSetPoint;
    m.maxSetPoint = SimPressureController::maxSetPoint;
    m.resetSetPoint = 0.0;
    m.decimals = 5;
    m.unitsPerSensorUnit = 100.0; // % of range of the sensor's fraction
    return m;
}

// These defaults apply until the bench commands controller-settle and controller-band change them.
constexpr double defaultSettlingMs = 1000.0;
constexpr double defaultBand = 0.02; // % of range either side of the set point

} // namespace

SimPressureController::SimPressureController(SimSensor &sensor, const Clock &clock, std::uint32_t seed)
    : SimSetPointInstrument(clock, controllerModel(), defaultSettlingMs, defaultBand, sensor.pressure()),
      sensor_(sensor), seed_(seed)
{
}

// Noise is added only to the reported reading. A sample index is used only while noise is on, so
// turning noise on starts from the next unused index.
double SimPressureController::reading()
{
    return pressure() + (noise_ > 0.0 ? noise_ * normalSample(seed_, readings_++) : 0.0);
}

std::optional<QByteArray> SimPressureController::otherQuery(const QString &header)
{
    // Other headers return nullopt, so this class does not answer them here.
    if (header == QLatin1String("UNIT:PRES"))
        return QByteArray("PCT");
    return std::nullopt;
}

bool SimPressureController::otherCommand(const QString &header, const QString &argument)
{
    // Returning false leaves any other header unhandled here.
    if (header != QLatin1String("UNIT:PRES"))
        return false;
    // The unit is % of range, and nothing else.
    if (argument.isEmpty())
        pushError(-109, "Missing parameter");
    else if (argument.toUpper() != QLatin1String("PCT"))
        pushError(-224, "Illegal parameter value");
    // The header is handled even when an error was pushed. The unit stays % of range, and "pct" is
    // accepted because the comparison is done in upper case.
    return true;
}

QString SimPressureController::describe()
{
    // inLimits is called once, and its answer is printed as 1 or 0.
    const bool stable = inLimits();
    return QStringLiteral("controller: set point %1 %, output %2, pressure %3 %, in limits %4, slew %5 %/s, "
                          "settle %6 ms, band %7 %, noise %8 %, fault %9")
        .arg(setPoint(), 0, 'f', 5)
        .arg(outputOn() ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(pressure(), 0, 'f', 5)
        .arg(stable ? 1 : 0)
        .arg(slew_)
        .arg(settlingMs())
        .arg(band())
        .arg(noise_)
        .arg(faultName(fault()));
}

// Every handler keeps a reference to the controller, so the controller must outlive the commands
// in control.
void registerControllerControls(SimControl &control, SimPressureController &controller)
{
    control.add(
        QStringLiteral("controller"),
        QStringLiteral("controller  (the pressure controller: set point, output, pressure, in limits, settings; "
                       "pressures in % of range)"),
        [&controller](const QStringList &) { return controller.describe(); });
    // The usage asks for a slew above 0, and travelTime divides by the slew.
    addInstrumentSetting(control, controller, QStringLiteral("controller-slew"),
                         QStringLiteral("controller-slew PCT_PER_S  (how fast the controller moves the pressure, % "
                                        "of range a second, above 0)"),
                         0.0, true, [&controller](double v) { controller.setSlew(v); });
    // The settling time's usage sets no "above 0" rule, unlike slew and band.
    addInstrumentSetting(control, controller, QStringLiteral("controller-settle"),
                         QStringLiteral("controller-settle MS  (how long the pressure must stay within the band "
                                        "before the controller reports in limits)"),
                         0.0, false, [&controller](double v) { controller.setSettlingMs(v); });
    addInstrumentSetting(control, controller, QStringLiteral("controller-band"),
                         QStringLiteral("controller-band PCT  (the in-limits band either side of the set point, % "
                                        "of range, above 0)"),
                         0.0, true, [&controller](double v) { controller.setBand(v); });
    addInstrumentSetting(control, controller, QStringLiteral("controller-noise"),
                         QStringLiteral("controller-noise PCT  (noise of the reported pressure, standard deviation "
                                        "in % of range)"),
                         0.0, false, [&controller](double v) { controller.setNoise(v); });
    // This registers the bench command that sets the controller's fault.
    addInstrumentFault(control, controller, QStringLiteral("controller-fault"));
}

} // namespace rx::sim
