/*
 * Pure arithmetic behind step 7, working only on values passed in. It decides which point-table
 * controls are enabled for T and N, spreads the standard values evenly, builds the millivolt and
 * temperature display texts and the fault captions of a status byte, and turns the step-7 texts
 * into the coefficient point table. Texts are read with numericValue and written with fixedText.
 */
#include "workflow/acquisitionmath.h"

#include "chip/registermap.h"
#include "workflow/numerictext.h"

#include <algorithm>

namespace rx::workflow {

PointTableEnabling pointTableEnabling(int T, int N)
{
    PointTableEnabling on;
    for (int i = 0; i < maxTemperatureRows; ++i) {
        // Rows past the temperature count fold onto the last counted row.
        const int t = std::min(i, T - 1);
        for (int k = 0; k < maxPressurePoints && k < N; ++k) {
            on.standard[k] = true;
            if (t >= 0)
                on.cell[t][k] = true;
        }
        on.temperatureButton[i] = i < T;
    }
    return on;
}

std::array<QString, maxPressurePoints> equalSpacing(const QString &lowText, const QString &highText, int N)
{
    const double low = numericValue(lowText);
    const double high = numericValue(highText);
    std::array<QString, maxPressurePoints> out;
    // For example, low 0, high 10 and N = 3 give 0.000, 5.000 and 10.000, then "0" for the fourth
    // point.
    for (int k = 0; k < maxPressurePoints; ++k) {
        if (k >= N)
            out[k] = QStringLiteral("0");
        else if (N < 2)
            out[k] = fixedText(low, 3);
        else
            out[k] = fixedText(low + k * (high - low) / (N - 1), 3);
    }
    return out;
}

std::optional<QString> pressureMillivoltsText(std::int32_t padc, const QString &gainText)
{
    const double gain = numericValue(gainText);
    if (gain == 0.0)
        return std::nullopt;
    return fixedText(padc / 8388608.0 / gain * 4.0 * 1000.0, 4) + QStringLiteral("mV");
}

QString temperatureText(std::int32_t result, bool internalSensor)
{
    if (internalSensor)
        return fixedText(result / 65536.0, 1) + QStringLiteral("℃");
    return fixedText(result / 8388608.0 * 4.0, 4) + QStringLiteral("V");
}

QStringList statusFaults(std::uint8_t status)
{
    QStringList captions;
    // This list sets the caption order, highest fault bit first. A name the register map does not
    // find is skipped.
    for (const char *name : {"Check_ERROR_CODE6", "Check_ERROR_CODE5", "Check_ERROR_CODE4", "Check_ERROR_CODE3"}) {
        const chip::BitField *field = chip::findField(name);
        if (field && (status & field->mask()))
            captions << QString::fromUtf8(field->caption.data(), static_cast<qsizetype>(field->caption.size()));
    }
    return captions;
}

coefficients::PointTable pointTable(const PointTableTexts &texts)
{
    coefficients::PointTable table;
    // T and N are taken as read and are not limited to maxTemperatureRows or maxPressurePoints
    // here.
    table.T = static_cast<int>(numericValue(texts.temperatureCount));
    table.N = static_cast<int>(numericValue(texts.pressureCount));
    for (int k = 0; k < maxPressurePoints; ++k) {
        table.target[k] = numericValue(texts.standard[k]);
        table.temp[k] = numericValue(texts.temperature[k]);
        for (int t = 0; t < maxTemperatureRows; ++t)
            table.adc[t][k] = numericValue(texts.readings[t][k]);
    }
    return table;
}

} // namespace rx::workflow
