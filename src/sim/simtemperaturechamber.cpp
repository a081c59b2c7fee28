#include "sim/simtemperaturechamber.h"

#include "sim/simcontrol.h"

#include <QRegularExpression>

#include <cmath>

namespace rx::sim {

namespace {

QByteArray decimalText(double value)
{
    return QByteArray::number(value, 'f', 3);
}

} // namespace

SimTemperatureChamber::SimTemperatureChamber(SimSensor &sensor, const Clock &clock, std::uint32_t)
    : sensor_(sensor), clock_(clock), updatedAtMs_(clock.nowMs()), lastWritten_(sensor.temperature())
{
}

void SimTemperatureChamber::restartSettling()
{
    if (running_ && std::fabs(sensor_.temperature() - setPoint_) <= band_)
        inBandSinceMs_ = double(clock_.nowMs());
    else
        inBandSinceMs_.reset();
}

void SimTemperatureChamber::update()
{
    const qint64 now = clock_.nowMs();
    if (sensor_.temperature() != lastWritten_) {
        // Changed on the bench since the chamber last set it: a disturbance, now.
        lastWritten_ = sensor_.temperature();
        updatedAtMs_ = now;
        restartSettling();
    }
    if (now <= updatedAtMs_)
        return;
    const double t0 = double(updatedAtMs_);
    updatedAtMs_ = now;
    if (!running_)
        return;
    const double t = sensor_.temperature();
    const double distance = setPoint_ - t;
    const double reach = std::fabs(distance);
    const double perMs = rate_ / 60000.0;
    const double step = perMs * (double(now) - t0);
    if (!inBandSinceMs_) {
        if (reach <= band_)
            inBandSinceMs_ = t0;
        else if (reach - step <= band_)
            inBandSinceMs_ = t0 + (reach - band_) / perMs; // the moment it crossed into the band
    }
    lastWritten_ = step >= reach ? setPoint_ : t + (distance > 0 ? step : -step);
    sensor_.setTemperature(lastWritten_);
}

double SimTemperatureChamber::temperature()
{
    update();
    return sensor_.temperature();
}

bool SimTemperatureChamber::inLimits()
{
    update();
    return fault_ != Fault::NeverStable && running_ && inBandSinceMs_
           && double(clock_.nowMs()) - *inBandSinceMs_ >= settlingMs_;
}

std::optional<QByteArray> SimTemperatureChamber::answer(const QByteArray &line)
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
            errors_.push(-108, "Parameter not allowed");
            return std::nullopt;
        }
        return query(header.chopped(1));
    }
    command(header, argument);
    return std::nullopt;
}

std::optional<QByteArray> SimTemperatureChamber::query(const QString &header)
{
    if (header == QLatin1String("SENS:TEMP"))
        return decimalText(temperature());
    if (header == QLatin1String("SENS:TEMP:INL"))
        return QByteArray(inLimits() ? "1" : "0");
    if (header == QLatin1String("SOUR:TEMP"))
        return decimalText(setPoint_);
    if (header == QLatin1String("OUTP:STAT") || header == QLatin1String("OUTP"))
        return QByteArray(running_ ? "1" : "0");
    if (header == QLatin1String("*IDN"))
        return QByteArray("RX500,SIMULATED TEMPERATURE CHAMBER,0,1.0");
    if (header == QLatin1String("SYST:ERR"))
        return errors_.take();
    errors_.push(-113, "Undefined header");
    return std::nullopt;
}

void SimTemperatureChamber::command(const QString &header, const QString &argument)
{
    const bool known = header == QLatin1String("SOUR:TEMP") || header == QLatin1String("OUTP:STAT")
                       || header == QLatin1String("OUTP") || header == QLatin1String("*CLS")
                       || header == QLatin1String("*RST");
    if (!known) {
        errors_.push(-113, "Undefined header");
        return;
    }
    if (header.startsWith(QLatin1Char('*'))) {
        if (!argument.isEmpty()) {
            errors_.push(-108, "Parameter not allowed");
            return;
        }
        errors_.clear();
        if (header == QLatin1String("*RST")) {
            setPoint_ = 25.0;
            running_ = false;
            restartSettling();
        }
        return;
    }
    if (argument.isEmpty()) {
        errors_.push(-109, "Missing parameter");
        return;
    }
    if (header == QLatin1String("SOUR:TEMP")) {
        const auto value = scpiDecimal(argument);
        if (!value) {
            errors_.push(-104, "Data type error");
            return;
        }
        if (*value < minSetPoint || *value > maxSetPoint) {
            errors_.push(-222, "Data out of range");
            return;
        }
        setPoint_ = *value;
        restartSettling();
        return;
    }
    // OUTP:STAT
    const QString state = argument.toUpper();
    if (state == QLatin1String("ON") || state == QLatin1String("1"))
        running_ = true;
    else if (state == QLatin1String("OFF") || state == QLatin1String("0"))
        running_ = false;
    else {
        errors_.push(-224, "Illegal parameter value");
        return;
    }
    restartSettling();
}

QString SimTemperatureChamber::faultName(Fault fault)
{
    switch (fault) {
    case Fault::None: return QStringLiteral("off");
    case Fault::NeverStable: return QStringLiteral("never-stable");
    case Fault::Silent: return QStringLiteral("silent");
    }
    return {};
}

std::optional<SimTemperatureChamber::Fault> SimTemperatureChamber::faultFromName(const QString &name)
{
    for (Fault f : {Fault::None, Fault::NeverStable, Fault::Silent})
        if (name.compare(faultName(f), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

QString SimTemperatureChamber::describe()
{
    const bool stable = inLimits();
    return QStringLiteral("chamber: set point %1 C, run %2, temperature %3 C, in limits %4, rate %5 C/min, "
                          "settle %6 ms, band %7 C, fault %8")
        .arg(setPoint_, 0, 'f', 3)
        .arg(running_ ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(temperature(), 0, 'f', 3)
        .arg(stable ? 1 : 0)
        .arg(rate_)
        .arg(settlingMs_)
        .arg(band_)
        .arg(faultName(fault_));
}

void registerChamberControls(SimControl &control, SimTemperatureChamber &chamber)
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
    auto setting = [&control, &chamber, value](const QString &verb, const QString &usage, double lo, bool open,
                                               std::function<void(double)> set) {
        control.add(verb, usage, [&chamber, value, usage, lo, open, set](const QStringList &a) {
            if (!a.isEmpty()) {
                const auto v = value(a, lo, open);
                if (!v)
                    return QStringLiteral("usage: ") + usage;
                chamber.update(); // the time so far ran at the old setting
                set(*v);
            }
            return chamber.describe();
        });
    };
    control.add(QStringLiteral("chamber"),
                QStringLiteral("chamber  (the temperature chamber: set point, run, temperature, in limits, settings)"),
                [&chamber](const QStringList &) { return chamber.describe(); });
    setting(QStringLiteral("chamber-rate"),
            QStringLiteral("chamber-rate C_PER_MIN  (how fast the chamber moves the temperature, °C a minute, "
                           "above 0)"),
            0.0, true, [&chamber](double v) { chamber.setRate(v); });
    setting(QStringLiteral("chamber-settle"),
            QStringLiteral("chamber-settle MS  (how long the temperature must stay within the band before the "
                           "chamber reports in limits)"),
            0.0, false, [&chamber](double v) { chamber.setSettlingMs(v); });
    setting(QStringLiteral("chamber-band"),
            QStringLiteral("chamber-band C  (the in-limits band either side of the set point, °C, above 0)"), 0.0, true,
            [&chamber](double v) { chamber.setBand(v); });
    const QString faultUsage = QStringLiteral(
        "chamber-fault off|never-stable|silent  (never-stable: in limits stays 0; silent: no reply to anything)");
    control.add(QStringLiteral("chamber-fault"), faultUsage, [&chamber, faultUsage](const QStringList &a) {
        if (!a.isEmpty()) {
            const auto fault = SimTemperatureChamber::faultFromName(a[0]);
            if (!fault || a.size() > 1)
                return QStringLiteral("usage: ") + faultUsage;
            chamber.update();
            chamber.setFault(*fault);
        }
        return chamber.describe();
    });
}

} // namespace rx::sim
