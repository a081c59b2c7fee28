/*
 * Turns a saved point-table text into a PointTableFile and a file's table into a setup record.
 * parsePointTableFile reads the text line by line, keeping each value twice: as written, for the
 * record's text columns, and as a number, in the PointTable that compute-and-write uses. Once
 * every line is read, it checks the entries that are required and that the counts agree.
 * setupRecordFromFile then joins the parsed file with the chip's option page and clamp bytes from
 * a RamImage.
 */
#include "coefficients/operations/pointtablefile.h"

#include "chip/fieldpacking.h"
#include "chip/ramimage.h"
#include "chip/registermap.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace rx::coefficients {

using records::OutputType;

namespace {

// Pairs a lower-case keyword of the "target" line with the output type it selects.
struct TargetName {
    const char *name;
    OutputType type;
};
constexpr TargetName kTargets[] = {
    {"current", OutputType::Current},
    {"5v-absolute", OutputType::Absolute5V},
    {"5v-ratiometric", OutputType::Ratiometric5V},
    {"10v", OutputType::Voltage10V},
};

// Parses a whole token as a number; text that is not fully numeric, and infinities or NaN, give
// nothing, so every numeric entry goes through the same rule.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

PointTableParse failure(int line, const QString &why)
{
    PointTableParse p;
    p.error = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(why) : why;
    return p;
}

} // namespace

QString pointTableFileFormat()
{
    return QStringLiteral("FILE is a saved point table, one entry per line, '#' starts a comment:\n"
                          "  target current|5v-absolute|5v-ratiometric|10v\n"
                          "                   the output the board is calibrated for\n"
                          "  range LOW HIGH   output range ends, mA (current) or V; the standard\n"
                          "                   outputs are spread evenly over it\n"
                          "  standards V...   optional: the standard output of each pressure point\n"
                          "                   instead of the even spread, one per reading\n"
                          "  dac-high V       meter reading at the high point of the board's DAC\n"
                          "                   calibration; voltage targets need it\n"
                          "  row TEMP R...    one line per temperature point (1-3 lines): the\n"
                          "                   temperature in degC, then the raw 24-bit pressure\n"
                          "                   reading (register 0x06-0x08 in raw mode) at each\n"
                          "                   pressure point from low to high, 2-4, equally many\n"
                          "                   on every line\n"
                          "Example:\n"
                          "  target current\n"
                          "  range 4 20\n"
                          "  row 25 -2915012 -1070338 795437 2630055");
}

// Always fills all four slots: slot k below N gets low + k·(high − low)/(N − 1) with three
// decimals, and the rest get "0". With (4, 20, 4) this gives "4.000", "9.333", "14.667", "20.000".
// With N = 3 it gives "4.000", "12.000", "20.000", "0". The parser only calls it with N of 2 to 4,
// so the division never sees N − 1 = 0.
std::array<QString, 4> evenlySpacedStandards(double low, double high, int N)
{
    std::array<QString, 4> texts;
    for (int k = 0; k < 4; ++k)
        texts[k] = k < N ? QString::number(low + k * (high - low) / (N - 1), 'f', 3) : QStringLiteral("0");
    return texts;
}

// Parses in one pass, stopping at the first fault, so the error names only that fault. Entries may
// come in any order, but each key may appear only once, except that "row" may appear up to three
// times.
PointTableParse parsePointTableFile(const QString &text)
{
    PointTableFile file;
    std::optional<OutputType> target;
    std::optional<std::pair<double, double>> range;
    QStringList standards;
    int rows = 0;
    int perRow = 0;

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        // Drops everything from the first '#', then trims: "row 25 1 2 # warm" is read as "row 25
        // 1 2", and a line that is only a comment is skipped.
        const QString line = lines[i].section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
        // Keywords and target names are matched without regard to case; the numbers keep their
        // text as written.
        const QString key = words.first().toLower();
        const QStringList values = words.mid(1);

        if (key == QLatin1String("target")) {
            if (target)
                return failure(lineNo, QStringLiteral("target given twice"));
            // A target line with anything other than exactly one word matches nothing and is
            // refused.
            for (const TargetName &t : kTargets) {
                if (values.size() == 1 && values[0].toLower() == QLatin1String(t.name))
                    target = t.type;
            }
            if (!target)
                return failure(lineNo, QStringLiteral("target is one of current, 5v-absolute, 5v-ratiometric, 10v"));
        } else if (key == QLatin1String("range")) {
            if (range)
                return failure(lineNo, QStringLiteral("range given twice"));
            const auto low = number(values.value(0));
            const auto high = number(values.value(1));
            // Equal ends are refused because the even spread and the range would then cover no
            // span. LOW above HIGH is accepted.
            if (values.size() != 2 || !low || !high || *low == *high)
                return failure(lineNo, QStringLiteral("range takes two different numbers, LOW and HIGH"));
            range = std::make_pair(*low, *high);
            file.rangeLow = values[0];
            file.rangeHigh = values[1];
        } else if (key == QLatin1String("standards")) {
            // The emptiness test can serve as the "already given" flag because a stored standards
            // list always holds at least two values.
            if (!standards.isEmpty())
                return failure(lineNo, QStringLiteral("standards given twice"));
            if (values.size() < 2 || values.size() > 4)
                return failure(lineNo, QStringLiteral("standards takes 2 to 4 numbers"));
            for (const QString &v : values) {
                if (!number(v))
                    return failure(lineNo, QStringLiteral("%1 is not a number").arg(v));
            }
            standards = values;
        } else if (key == QLatin1String("dac-high")) {
            if (file.dacHigh)
                return failure(lineNo, QStringLiteral("dac-high given twice"));
            const auto v = number(values.value(0));
            if (values.size() != 1 || !v || *v <= 0)
                return failure(lineNo, QStringLiteral("dac-high takes one number above 0"));
            file.dacHigh = *v;
        } else if (key == QLatin1String("row")) {
            if (rows == 3)
                return failure(lineNo, QStringLiteral("at most 3 rows (temperature points)"));
            // The first word after "row" is the temperature, so a row of four readings has five
            // values.
            const int readings = static_cast<int>(values.size()) - 1;
            if (readings < 2 || readings > 4)
                return failure(lineNo, QStringLiteral("row takes a temperature and 2 to 4 readings"));
            // The first row fixes the readings per row; every later row must match it, and the
            // standards line is checked against it at the end.
            if (rows > 0 && readings != perRow)
                return failure(lineNo,
                               QStringLiteral("every row needs as many readings as the first (%1)").arg(perRow));
            for (const QString &v : values) {
                if (!number(v))
                    return failure(lineNo, QStringLiteral("%1 is not a number").arg(v));
            }
            perRow = readings;
            file.temperatureTexts[rows] = values[0];
            // The temperature is checked as a number just above, so dereferencing the optional
            // here cannot fail.
            file.table.temp[rows] = *number(values[0]);
            for (int k = 0; k < readings; ++k) {
                file.readingTexts[rows][k] = values[k + 1];
                file.table.adc[rows][k] = *number(values[k + 1]);
            }
            ++rows;
        } else {
            return failure(lineNo, QStringLiteral("unknown entry %1").arg(words.first()));
        }
    }

    if (!target)
        return failure(0, QStringLiteral("no target line"));
    if (!range)
        return failure(0, QStringLiteral("no range line"));
    if (rows == 0)
        return failure(0, QStringLiteral("no row line"));
    // Standards are optional. When given, they must have as many values as each row has readings:
    // 4 standards against 3 readings per row is refused.
    if (!standards.isEmpty() && standards.size() != perRow)
        return failure(
            0, QStringLiteral("standards gives %1 values for %2 readings per row").arg(standards.size()).arg(perRow));

    file.target = *target;
    file.table.T = rows;
    file.table.N = perRow;
    // Starts from the even spread and lets written standards overwrite the first N slots, so the
    // slots beyond N keep "0".
    file.standardTexts = evenlySpacedStandards(range->first, range->second, perRow);
    for (int k = 0; k < standards.size(); ++k)
        file.standardTexts[k] = standards[k];
    // The targets are the numbers the boxes show, as the window reads them.
    for (int k = 0; k < 4; ++k)
        file.table.target[k] = number(file.standardTexts[k]).value_or(0);

    PointTableParse parsed;
    parsed.file = file;
    return parsed;
}

// Starts from the default setup record and clears its id, so the record has no identity until the
// caller gives it one.
records::CalibrationRecord setupRecordFromFile(const PointTableFile &file, const chip::RamImage &image)
{
    records::CalibrationRecord r = records::defaultSetupRecord();
    r.id.clear();
    r.outputType = file.target;
    // Only one pair of range columns is filled: the current columns for the current target, and
    // the voltage columns for the three voltage targets.
    if (file.target == OutputType::Current) {
        r.currentLow = file.rangeLow;
        r.currentHigh = file.rangeHigh;
    } else {
        r.voltageLow = file.rangeLow;
        r.voltageHigh = file.rangeHigh;
    }
    // The record stores list positions rather than counts: T = 3 temperature points becomes
    // position 2, and N = 4 pressure points becomes position 2, since the pressure list starts at
    // 2 points.
    r.temperaturePointsPosition = file.table.T - 1;
    r.pressurePointsPosition = file.table.N - 2;
    r.pressureStandards = file.standardTexts;
    for (int t = 0; t < file.table.T; ++t) {
        r.temperatureStandards[t] = file.temperatureTexts[t];
        for (int k = 0; k < file.table.N; ++k)
            r.pressureReadings[t][k] = file.readingTexts[t][k];
    }

    // The channel settings come from the image's option page, so the image must already hold the
    // chip's configuration when this is called.
    const chip::OptionPageValues options = chip::unpackOptionPage(image);
    // Any excitation current switched on means constant-current excitation.
    r.constantCurrent = options.Combo_IEXC1 != 0;
    // The two excitation flags are always opposite here, whatever the option page holds.
    r.constantVoltage = !r.constantCurrent;
    r.referencePosition = options.Combo_ref_select;
    r.excitation1Position = options.Combo_IEXC1;
    r.excitation2Position = options.Combo_IEXC2;
    r.pressureGainPosition = options.Combo_GAIN_P;
    r.pressureRatePosition = options.Combo_odr_p;
    r.temperatureSourcePosition = options.Combo_EXT_TEMP;
    r.temperatureGainPosition = options.Combo_GAIN_T;
    r.temperatureRatePosition = options.Combo_ODR_T;
    // The clamp positions are the raw image bytes at the clamp registers.
    r.highClampPosition = image.at(chip::reg::ClampHigh);
    r.lowClampPosition = image.at(chip::reg::ClampLow);
    return r;
}

} // namespace rx::coefficients
