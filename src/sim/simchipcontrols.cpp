/*
 * Registers the bench's text commands for the simulated sensor and chip with a SimControl. Each
 * command is a verb, a usage line and a handler that parses its words and returns a one-line
 * answer. Sensor commands (pressure, temp, bridge) act on the SimSensor directly. Chip commands go
 * through a wrapper that first asks chipOnSocket and answers noChipText when it says no. Handlers
 * read the time from the Clock when they run, so each chip query sees the chip at that instant,
 * and a command given no words only reports the current setting.
 */
#include "sim/simchipcontrols.h"

#include "common/clock.h"
#include "sim/simchip.h"
#include "sim/simcontrol.h"
#include "sim/simsensor.h"

#include <cmath>
#include <optional>

namespace rx::sim {

namespace {

std::optional<double> number(const QString &text, double lo, double hi)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < lo || v > hi)
        return std::nullopt;
    return v;
}

QString usage(const QString &text)
{
    return QStringLiteral("usage: ") + text;
}

const QString noChipText = QStringLiteral("no chip on the socket");

// Only Current is labelled mA; every other mode, Off included, is labelled V.
QString unitOf(OutputMode mode)
{
    return mode == OutputMode::Current ? QStringLiteral("mA") : QStringLiteral("V");
}

} // namespace

void registerChipControls(SimControl &control, SimChip &chip, SimSensor &sensor, const Clock &clock,
                          std::function<bool()> chipOnSocket)
{
    // The chip's own commands act on the chip only while it sits on the socket.
    auto chipCommand = [&control, chipOnSocket](const QString &verb, const QString &usageText,
                                                SimControl::Handler handler) {
        // chipOnSocket and the handler are captured by value because the registered lambda
        // outlives this function; control is captured by reference and is only used while
        // registering.
        control.add(verb, usageText, [chipOnSocket, handler = std::move(handler)](const QStringList &a) {
            if (chipOnSocket && !chipOnSocket())
                return noChipText;
            return handler(a);
        });
    };

    const QString pressureUsage =
        QStringLiteral("pressure FRACTION  (applied pressure, 0-1 of the range; -1..2 allowed)");
    control.add(QStringLiteral("pressure"), pressureUsage, [&sensor, pressureUsage](const QStringList &a) {
        // A value is applied only when it parses and is the only word, so "pressure 0.5 1" is
        // rejected without touching the sensor.
        if (!a.isEmpty()) {
            const auto v = number(a[0], -1.0, 2.0);
            if (!v || a.size() > 1)
                return usage(pressureUsage);
            sensor.setPressure(*v);
        }
        // The reply reads back what the sensor now holds, so setting and querying answer in the
        // same form.
        return QStringLiteral("pressure %1 of range, bridge %2 mV")
            .arg(sensor.pressure(), 0, 'f', 4)
            .arg(sensor.bridgeMillivolts(), 0, 'f', 4);
    });

    const QString tempUsage = QStringLiteral("temp CELSIUS  (sensor and chip temperature, -55..150)");
    control.add(QStringLiteral("temp"), tempUsage, [&sensor, tempUsage](const QStringList &a) {
        if (!a.isEmpty()) {
            const auto v = number(a[0], -55.0, 150.0);
            if (!v || a.size() > 1)
                return usage(tempUsage);
            sensor.setTemperature(*v);
        }
        return QStringLiteral("temperature %1 C").arg(sensor.temperature(), 0, 'f', 2);
    });

    const QString bridgeUsage = QStringLiteral("bridge ok|open|short  (sensor wiring)");
    control.add(QStringLiteral("bridge"), bridgeUsage, [&sensor, bridgeUsage](const QStringList &a) {
        if (!a.isEmpty()) {
            const auto state = SimSensor::bridgeFromName(a[0]);
            if (!state || a.size() > 1)
                return usage(bridgeUsage);
            sensor.setBridge(*state);
        }
        return QStringLiteral("bridge ") + SimSensor::bridgeName(sensor.bridge());
    });

    const QString chipUsage = QStringLiteral(
        "chip ok|silent|preset factory|calibrated  (silent: the chip answers nothing on the one-wire link; "
        "preset: the EEPROM of a fresh chip or of a board calibrated before, loaded at once)");
    chipCommand(QStringLiteral("chip"), chipUsage, [&chip, &clock, chipUsage](const QStringList &a) {
        // The preset form is tested first because it is the only two-word form; any other two-word
        // line falls through to the usage answer.
        if (a.size() == 2 && a[0] == QLatin1String("preset")) {
            const auto preset = SimChip::presetFromName(a[1]);
            if (!preset)
                return usage(chipUsage);
            // Per SimChip's header, a powered chip loads the preset at once and leaves command
            // mode. That is why the reply asks for a new activation only when the chip is powered.
            chip.loadPreset(*preset, clock.nowMs());
            return QStringLiteral("chip preset ") + a[1] + QStringLiteral(" loaded")
                   + (chip.powered() ? QStringLiteral("; activate it again") : QString());
        }
        if (a.size() == 1 && (a[0] == QLatin1String("ok") || a[0] == QLatin1String("silent")))
            chip.setSilent(a[0] == QLatin1String("silent"));
        else if (!a.isEmpty())
            return usage(chipUsage);
        return QStringLiteral("chip ") + (chip.silent() ? QStringLiteral("silent") : QStringLiteral("ok"));
    });

    const QString burnUsage =
        QStringLiteral("burn ok|stuck  (stuck: EEPROM programming started from now on never finishes until power-off)");
    chipCommand(QStringLiteral("burn"), burnUsage, [&chip, burnUsage](const QStringList &a) {
        if (a.size() == 1 && (a[0] == QLatin1String("ok") || a[0] == QLatin1String("stuck")))
            chip.setBurnStuck(a[0] == QLatin1String("stuck"));
        else if (!a.isEmpty())
            return usage(burnUsage);
        return QStringLiteral("burn ") + (chip.burnStuck() ? QStringLiteral("stuck") : QStringLiteral("ok"));
    });

    const QString eepromUsage =
        QStringLiteral("eeprom corrupt  (damage the stored checksum; STATUS bit 2 at the next power-up)");
    chipCommand(QStringLiteral("eeprom"), eepromUsage, [&chip, eepromUsage](const QStringList &a) {
        // Only the single word "corrupt" is accepted; a bare "eeprom" is a usage error, not a
        // query.
        if (a.size() != 1 || a[0] != QLatin1String("corrupt"))
            return usage(eepromUsage);
        chip.corruptEepromCrc();
        return QStringLiteral("eeprom checksum damaged; power the board off and on to see it");
    });

    chipCommand(QStringLiteral("output"), QStringLiteral("output  (the board's true output now)"),
                [&chip, &clock](const QStringList &) {
                    // One timestamp serves both the DAC code and the output, so the reply
                    // describes a single instant.
                    const qint64 now = clock.nowMs();
                    // Without power the chip is not queried at all and the answer is a fixed zero.
                    if (!chip.powered())
                        return QStringLiteral("output 0 (no power)");
                    const int code = chip.outputDacCode(now);
                    return QStringLiteral("output %1 %2 (DAC %3%4)")
                        .arg(chip.output(now), 0, 'f', 5)
                        .arg(unitOf(chip.outputMode()))
                        .arg(code)
                        .arg(chip.directDac() ? QStringLiteral(", direct") : QString());
                });

    const QString stageUsage =
        QStringLiteral("stage [current|voltage GAIN_PERCENT OFFSET]  (output-stage errors; offset in mA or V)");
    chipCommand(QStringLiteral("stage"), stageUsage, [&chip, stageUsage](const QStringList &a) {
        using Kind = SimOutputStage::Kind;
        if (!a.isEmpty()) {
            // a.value gives an empty string for a missing word, which number rejects. A short line
            // such as "stage current 2" therefore fails the check below without indexing past the
            // list.
            const auto gain = number(a.value(1), -50.0, 50.0);
            const auto offset = number(a.value(2), -5.0, 5.0);
            const bool current = a[0] == QLatin1String("current");
            if (a.size() != 3 || !(current || a[0] == QLatin1String("voltage")) || !gain || !offset)
                return usage(stageUsage);
            // The gain is typed in percent and stored as a fraction: "stage voltage 1.5 -0.02"
            // sets gain 0.015 and offset -0.02 V. Only the named kind changes, but the reply shows
            // both kinds.
            chip.outputStage().setErrors(current ? Kind::Current : Kind::Voltage, {*gain / 100.0, *offset});
        }
        const auto &c = chip.outputStage().errors(Kind::Current);
        const auto &v = chip.outputStage().errors(Kind::Voltage);
        return QStringLiteral("current gain %1 % offset %2 mA; voltage gain %3 % offset %4 V")
            .arg(c.gain * 100.0, 0, 'f', 3)
            .arg(c.offset, 0, 'f', 4)
            .arg(v.gain * 100.0, 0, 'f', 3)
            .arg(v.offset, 0, 'f', 4);
    });

    chipCommand(QStringLiteral("regs"), QStringLiteral("regs  (chip register dump, hexadecimal)"),
                [&chip, &clock](const QStringList &) { return chip.dump(clock.nowMs()); });
}

} // namespace rx::sim
