#include "sim/simpressurecontroller.h"

#include "sim/simcontrol.h"
#include "sim/simnoise.h"

#include <QRegularExpression>

#include <cmath>

namespace rx::sim {

namespace {

QByteArray decimalText(double value)
{
    return QByteArray::number(value, 'f', 5);
}

} // namespace

SimPressureController::SimPressureController(SimSensor &sensor, const Clock &clock, std::uint32_t seed)
    : sensor_(sensor), clock_(clock), seed_(seed), updatedAtMs_(clock.nowMs()), lastWritten_(sensor.pressure())
{
}

void SimPressureController::restartSettling()
{
    const double p = sensor_.pressure() * 100.0;
    if (output_ && std::fabs(p - setPoint_) <= band_)
        inBandSinceMs_ = double(clock_.nowMs());
    else
        inBandSinceMs_.reset();
}

void SimPressureController::update()
{
    const qint64 now = clock_.nowMs();
    if (sensor_.pressure() != lastWritten_) {
        // Moved on the bench since the controller last set it: a disturbance, now.
        lastWritten_ = sensor_.pressure();
        updatedAtMs_ = now;
        restartSettling();
    }
    if (now <= updatedAtMs_)
        return;
    const double t0 = double(updatedAtMs_);
    updatedAtMs_ = now;
    if (!output_)
        return;
    double p = sensor_.pressure() * 100.0;
    const double distance = setPoint_ - p;
    const double reach = std::fabs(distance);
    const double step = slew_ * (double(now) - t0) / 1000.0;
    if (!inBandSinceMs_) {
        if (reach <= band_)
            inBandSinceMs_ = t0;
        else if (reach - step <= band_)
            inBandSinceMs_ = t0 + (reach - band_) / slew_ * 1000.0; // the moment it crossed into the band
    }
    p = step >= reach ? setPoint_ : p + (distance > 0 ? step : -step);
    lastWritten_ = p / 100.0;
    sensor_.setPressure(lastWritten_);
}

double SimPressureController::pressure()
{
    update();
    return sensor_.pressure() * 100.0;
}

bool SimPressureController::inLimits()
{
    update();
    return fault_ != Fault::NeverStable && output_ && inBandSinceMs_
           && double(clock_.nowMs()) - *inBandSinceMs_ >= settlingMs_;
}

void SimPressureController::pushError(int code, const char *text)
{
    errors_.push(code, text);
}

std::optional<QByteArray> SimPressureController::answer(const QByteArray &line)
{
    update();
    if (fault_ == Fault::Silent)
        return std::nullopt;
    const QString text = QString::fromLatin1(line).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype blank = text.indexOf(QRegularExpression(QStringLiteral("\\s")));
    const QString header = scpiShortHeader(blank < 0 ? text : text.left(blank));
    const QString argument = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    if (header.endsWith(QLatin1Char('?'))) {
        if (!argument.isEmpty()) {
            pushError(-108, "Parameter not allowed");
            return std::nullopt;
        }
        return query(header.chopped(1));
    }
    command(header, argument);
    return std::nullopt;
}

std::optional<QByteArray> SimPressureController::query(const QString &header)
{
    if (header == QLatin1String("SENS:PRES")) {
        const double reported = pressure() + (noise_ > 0.0 ? noise_ * normalSample(seed_, readings_++) : 0.0);
        return decimalText(reported);
    }
    if (header == QLatin1String("SENS:PRES:INL"))
        return QByteArray(inLimits() ? "1" : "0");
    if (header == QLatin1String("SOUR:PRES"))
        return decimalText(setPoint_);
    if (header == QLatin1String("OUTP:STAT") || header == QLatin1String("OUTP"))
        return QByteArray(output_ ? "1" : "0");
    if (header == QLatin1String("UNIT:PRES"))
        return QByteArray("PCT");
    if (header == QLatin1String("*IDN"))
        return QByteArray("RX500,SIMULATED PRESSURE CONTROLLER,0,1.0");
    if (header == QLatin1String("SYST:ERR"))
        return errors_.take();
    pushError(-113, "Undefined header");
    return std::nullopt;
}

void SimPressureController::command(const QString &header, const QString &argument)
{
    const bool known = header == QLatin1String("SOUR:PRES") || header == QLatin1String("OUTP:STAT")
                       || header == QLatin1String("OUTP") || header == QLatin1String("UNIT:PRES")
                       || header == QLatin1String("*CLS") || header == QLatin1String("*RST");
    if (!known) {
        pushError(-113, "Undefined header");
        return;
    }
    if (header.startsWith(QLatin1Char('*'))) {
        if (!argument.isEmpty()) {
            pushError(-108, "Parameter not allowed");
            return;
        }
        errors_.clear();
        if (header == QLatin1String("*RST")) {
            setPoint_ = 0.0;
            output_ = false;
            restartSettling();
        }
        return;
    }
    if (argument.isEmpty()) {
        pushError(-109, "Missing parameter");
        return;
    }
    if (header == QLatin1String("SOUR:PRES")) {
        const auto value = scpiDecimal(argument);
        if (!value) {
            pushError(-104, "Data type error");
            return;
        }
        if (*value < minSetPoint || *value > maxSetPoint) {
            pushError(-222, "Data out of range");
            return;
        }
        setPoint_ = *value;
        restartSettling();
        return;
    }
    if (header == QLatin1String("UNIT:PRES")) {
        if (argument.toUpper() != QLatin1String("PCT"))
            pushError(-224, "Illegal parameter value");
        return;
    }
    // OUTP:STAT
    const QString state = argument.toUpper();
    if (state == QLatin1String("ON") || state == QLatin1String("1"))
        output_ = true;
    else if (state == QLatin1String("OFF") || state == QLatin1String("0"))
        output_ = false;
    else {
        pushError(-224, "Illegal parameter value");
        return;
    }
    restartSettling();
}

QString SimPressureController::faultName(Fault fault)
{
    switch (fault) {
    case Fault::None: return QStringLiteral("off");
    case Fault::NeverStable: return QStringLiteral("never-stable");
    case Fault::Silent: return QStringLiteral("silent");
    }
    return {};
}

std::optional<SimPressureController::Fault> SimPressureController::faultFromName(const QString &name)
{
    for (Fault f : {Fault::None, Fault::NeverStable, Fault::Silent})
        if (name.compare(faultName(f), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

QString SimPressureController::describe()
{
    const bool stable = inLimits();
    return QStringLiteral("controller: set point %1 %, output %2, pressure %3 %, in limits %4, slew %5 %/s, "
                          "settle %6 ms, band %7 %, noise %8 %, fault %9")
        .arg(setPoint_, 0, 'f', 5)
        .arg(output_ ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(pressure(), 0, 'f', 5)
        .arg(stable ? 1 : 0)
        .arg(slew_)
        .arg(settlingMs_)
        .arg(band_)
        .arg(noise_)
        .arg(faultName(fault_));
}

void registerControllerControls(SimControl &control, SimPressureController &controller)
{
    // A finite number of at least `lo` (above it when `open`), alone on the line.
    auto value = [](const QStringList &a, double lo, bool open) -> std::optional<double> {
        bool ok = false;
        const double v = a.value(0).toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < lo || (open && v == lo) || a.size() > 1)
            return std::nullopt;
        return v;
    };
    // One setting command: shows the state, or sets and then shows it.
    auto setting = [&control, &controller, value](const QString &verb, const QString &usage, double lo, bool open,
                                                  std::function<void(double)> set) {
        control.add(verb, usage, [&controller, value, usage, lo, open, set](const QStringList &a) {
            if (!a.isEmpty()) {
                const auto v = value(a, lo, open);
                if (!v)
                    return QStringLiteral("usage: ") + usage;
                set(*v);
            }
            return controller.describe();
        });
    };
    control.add(
        QStringLiteral("controller"),
        QStringLiteral("controller  (the pressure controller: set point, output, pressure, in limits, settings; "
                       "pressures in % of range)"),
        [&controller](const QStringList &) { return controller.describe(); });
    setting(QStringLiteral("controller-slew"),
            QStringLiteral("controller-slew PCT_PER_S  (how fast the controller moves the pressure, % of range a "
                           "second, above 0)"),
            0.0, true, [&controller](double v) { controller.setSlew(v); });
    setting(QStringLiteral("controller-settle"),
            QStringLiteral("controller-settle MS  (how long the pressure must stay within the band before the "
                           "controller reports in limits)"),
            0.0, false, [&controller](double v) { controller.setSettlingMs(v); });
    setting(
        QStringLiteral("controller-band"),
        QStringLiteral("controller-band PCT  (the in-limits band either side of the set point, % of range, above 0)"),
        0.0, true, [&controller](double v) { controller.setBand(v); });
    setting(QStringLiteral("controller-noise"),
            QStringLiteral("controller-noise PCT  (noise of the reported pressure, standard deviation in % of range)"),
            0.0, false, [&controller](double v) { controller.setNoise(v); });
    const QString faultUsage = QStringLiteral(
        "controller-fault off|never-stable|silent  (never-stable: in limits stays 0; silent: no reply to anything)");
    control.add(QStringLiteral("controller-fault"), faultUsage, [&controller, faultUsage](const QStringList &a) {
        if (!a.isEmpty()) {
            const auto fault = SimPressureController::faultFromName(a[0]);
            if (!fault || a.size() > 1)
                return QStringLiteral("usage: ") + faultUsage;
            controller.setFault(*fault);
        }
        return controller.describe();
    });
}

} // namespace rx::sim
