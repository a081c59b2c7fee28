/*
 * A simulated set-point instrument that moves the sensed quantity toward its set point over
 * virtual time and answers SCPI lines. Each answer, value or inLimits call first runs update.
 * update takes any bench change to the sensed value as a disturbance, moves the value by the
 * travel due for the elapsed time and writes it back through drive. Settling is kept as the moment
 * the value entered the band around the set point, and the instrument is in limits once that
 * moment is settlingMs old. Faults can keep it from ever settling or stop all replies; the free
 * functions register bench commands for its settings and faults.
 */
#include "sim/simsetpointinstrument.h"

#include "sim/simcontrol.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace rx::sim {

SimSetPointInstrument::SimSetPointInstrument(const Clock &clock, SimInstrumentModel model, double settlingMs,
                                             double band, double sensed)
    : clock_(clock), model_(std::move(model)), sourceHeader_(QStringLiteral("SOUR:") + model_.quantity),
      measureHeader_(QStringLiteral("SENS:") + model_.quantity),
      inLimitsHeader_(measureHeader_ + QStringLiteral(":INL")), setPoint_(model_.resetSetPoint),
      settlingMs_(settlingMs), band_(band), updatedAtMs_(clock.nowMs()), lastWritten_(sensed)
{
}

QByteArray SimSetPointInstrument::decimalText(double value) const
{
    // Fixed-point text with the model's decimal count; with two decimals, 101.5 reads "101.50".
    return QByteArray::number(value, 'f', model_.decimals);
}

void SimSetPointInstrument::restartSettling()
{
    // The band is in instrument units: the sensed value times unitsPerSensorUnit. If the output is
    // on and the value is already within the band, settling restarts now; otherwise there is no
    // in-band moment until update finds one.
    if (output_ && std::fabs(sensed() * model_.unitsPerSensorUnit - setPoint_) <= band_)
        inBandSinceMs_ = double(clock_.nowMs());
    else
        inBandSinceMs_.reset();
}

void SimSetPointInstrument::update()
{
    const qint64 now = clock_.nowMs();
    // Comparing with the value the instrument itself last drove shows a change made on the bench.
    // The change restarts the clock base and settling from now.
    if (sensed() != lastWritten_) {
        // Changed on the bench since the instrument last set it: a disturbance, now.
        lastWritten_ = sensed();
        updatedAtMs_ = now;
        restartSettling();
    }
    // With no time elapsed there is nothing to move, which also covers several calls at the same
    // virtual moment.
    if (now <= updatedAtMs_)
        return;
    const double t0 = double(updatedAtMs_);
    updatedAtMs_ = now;
    // updatedAtMs_ moves on even with the output off, so switching the output on later does not
    // make up for the time it was off.
    if (!output_)
        return;
    const double v = sensed() * model_.unitsPerSensorUnit;
    const double distance = setPoint_ - v;
    const double reach = std::fabs(distance);
    const double step = travel(double(now) - t0);
    // Example: set point 100, value 90, band 0.5 and a step of 12 give reach 10 and reach - step =
    // -2, which is within the band. The in-band moment is t0 plus the time travelTime gives for
    // 9.5 units, not the end of the interval.
    if (!inBandSinceMs_) {
        if (reach <= band_)
            inBandSinceMs_ = t0;
        else if (reach - step <= band_)
            inBandSinceMs_ = t0 + travelTime(reach - band_); // the moment it crossed into the band
    }
    // A step that covers the distance lands exactly on the set point, so the value never
    // overshoots. The result goes back to sensor units before drive.
    const double next = step >= reach ? setPoint_ : v + (distance > 0 ? step : -step);
    lastWritten_ = next / model_.unitsPerSensorUnit;
    drive(lastWritten_);
}

double SimSetPointInstrument::value()
{
    update();
    return sensed() * model_.unitsPerSensorUnit;
}

bool SimSetPointInstrument::inLimits()
{
    update();
    // NeverStable keeps this false. Otherwise the output must be on and the value in the band for
    // at least settlingMs.
    return fault_ != Fault::NeverStable && output_ && inBandSinceMs_
           && double(clock_.nowMs()) - *inBandSinceMs_ >= settlingMs_;
}

std::optional<QByteArray> SimSetPointInstrument::answer(const QByteArray &line)
{
    update();
    // A silent instrument drops every line, but update has already run, so the simulated process
    // keeps moving.
    if (fault_ == Fault::Silent)
        return std::nullopt;
    const QString text = QString::fromLatin1(line).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The header ends at the first whitespace: "SOUR:PRES 100" gives header "SOUR:PRES" and
    // argument "100".
    const qsizetype blank = text.indexOf(QRegularExpression(QStringLiteral("\\s")));
    const QString header = scpiShortHeader(blank < 0 ? text : text.left(blank));
    const QString argument = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    // A query with an argument only records -108 and gets no reply.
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

std::optional<QByteArray> SimSetPointInstrument::otherQuery(const QString &)
{
    return std::nullopt;
}

bool SimSetPointInstrument::otherCommand(const QString &, const QString &)
{
    return false;
}

std::optional<QByteArray> SimSetPointInstrument::query(const QString &header)
{
    if (header == measureHeader_)
        return decimalText(reading());
    if (header == inLimitsHeader_)
        return QByteArray(inLimits() ? "1" : "0");
    if (header == sourceHeader_)
        return decimalText(setPoint_);
    if (header == QLatin1String("OUTP:STAT") || header == QLatin1String("OUTP"))
        return QByteArray(output_ ? "1" : "0");
    // The extension query is asked after the built-in headers but before *IDN and SYST:ERR, so its
    // reply for those two takes precedence.
    if (auto reply = otherQuery(header))
        return reply;
    if (header == QLatin1String("*IDN"))
        return model_.identity;
    if (header == QLatin1String("SYST:ERR"))
        return errors_.take();
    pushError(-113, "Undefined header");
    return std::nullopt;
}

void SimSetPointInstrument::command(const QString &header, const QString &argument)
{
    // Unknown headers go to otherCommand, and -113 is recorded only when it declines them.
    const bool known = header == sourceHeader_ || header == QLatin1String("OUTP:STAT")
                       || header == QLatin1String("OUTP") || header == QLatin1String("*CLS")
                       || header == QLatin1String("*RST");
    if (!known) {
        if (!otherCommand(header, argument))
            pushError(-113, "Undefined header");
        return;
    }
    // *CLS and *RST both clear the error queue; *RST also restores the reset set point and turns
    // the output off.
    if (header.startsWith(QLatin1Char('*'))) {
        if (!argument.isEmpty()) {
            pushError(-108, "Parameter not allowed");
            return;
        }
        errors_.clear();
        if (header == QLatin1String("*RST")) {
            setPoint_ = model_.resetSetPoint;
            output_ = false;
            restartSettling();
        }
        return;
    }
    if (argument.isEmpty()) {
        pushError(-109, "Missing parameter");
        return;
    }
    if (header == sourceHeader_) {
        const auto value = scpiDecimal(argument);
        if (!value) {
            pushError(-104, "Data type error");
            return;
        }
        // The range is inclusive: minSetPoint and maxSetPoint themselves are accepted.
        if (*value < model_.minSetPoint || *value > model_.maxSetPoint) {
            pushError(-222, "Data out of range");
            return;
        }
        setPoint_ = *value;
        restartSettling();
        return;
    }
    // OUTP:STAT
    const QString state = argument.toUpper();
    // Words are compared upper-cased, so "on" and "Off" work; any other value records -224 and
    // leaves the state unchanged.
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

QString SimSetPointInstrument::faultName(Fault fault)
{
    switch (fault) {
    case Fault::None: return QStringLiteral("off");
    case Fault::NeverStable: return QStringLiteral("never-stable");
    case Fault::Silent: return QStringLiteral("silent");
    }
    return {};
}

std::optional<SimSetPointInstrument::Fault> SimSetPointInstrument::faultFromName(const QString &name)
{
    for (Fault f : {Fault::None, Fault::NeverStable, Fault::Silent})
        if (name.compare(faultName(f), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

void addInstrumentSetting(SimControl &control, SimSetPointInstrument &instrument, const QString &verb,
                          const QString &usage, double lo, bool open, std::function<void(double)> set)
{
    control.add(verb, usage, [&instrument, usage, lo, open, set = std::move(set)](const QStringList &a) {
        if (!a.isEmpty()) {
            // A finite number of at least `lo` (above it when `open`), alone on the line.
            bool ok = false;
            const double v = a.value(0).toDouble(&ok);
            // With lo 0 and open set, "0" is refused and "0.1" accepted; a non-number or an extra
            // argument also gets the usage text.
            if (!ok || !std::isfinite(v) || v < lo || (open && v == lo) || a.size() > 1)
                return QStringLiteral("usage: ") + usage;
            set(v);
        }
        // The description is returned with or without an argument, so the bare verb reports the
        // present settings.
        return instrument.describe();
    });
}

void addInstrumentFault(SimControl &control, SimSetPointInstrument &instrument, const QString &verb)
{
    const QString usage =
        verb
        + QStringLiteral(" off|never-stable|silent  (never-stable: in limits stays 0; silent: no reply to anything)");
    control.add(verb, usage, [&instrument, usage](const QStringList &a) {
        if (!a.isEmpty()) {
            // Fault names match case-insensitively, and "off" stands for Fault::None.
            const auto fault = SimSetPointInstrument::faultFromName(a[0]);
            if (!fault || a.size() > 1)
                return QStringLiteral("usage: ") + usage;
            instrument.setFault(*fault);
        }
        return instrument.describe();
    });
}

} // namespace rx::sim
