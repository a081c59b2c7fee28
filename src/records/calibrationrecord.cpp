/*
 * Provides the default setup record and conversions between record fields and a raw EEPROM image.
 * The image's leading bytes become comma-separated decimal text, output DAC bytes are read back
 * from that text, and a chip identifier is formatted from four image bytes. Short or malformed
 * input yields an empty string or nothing, never partial data.
 */
#include "records/calibrationrecord.h"

#include <QStringList>

namespace rx::records {

CalibrationRecord defaultSetupRecord()
{
    CalibrationRecord record;
    record.id = QString::fromLatin1(kDefaultRecordKey);
    // No target has been chosen yet, so the start-up re-selection does nothing.
    record.outputType = std::nullopt;
    record.voltageLow = QStringLiteral("0");
    record.voltageHigh = QStringLiteral("5");
    record.currentLow = QStringLiteral("4");
    record.currentHigh = QStringLiteral("20");
    record.temperaturePointsPosition = 0; // 1 temperature point
    record.pressurePointsPosition = 0;    // 2 pressure points
    // fill sets every pressure standard and every reading cell to the text 0, whatever array sizes
    // the record declares.
    record.pressureStandards.fill(QStringLiteral("0"));
    for (auto &row : record.pressureReadings)
        row.fill(QStringLiteral("0"));
    record.temperatureStandards = {QStringLiteral("-20"), QStringLiteral("25"), QStringLiteral("85")};
    record.temperatureReadings = {QStringLiteral("25"), QStringLiteral("0"), QStringLiteral("0")};
    // Constant voltage from the 4.0 V reference with both current sources
    // off: the recommended constant-voltage setting, which drives no current
    // into an unknown bridge.
    record.constantCurrent = false;
    record.constantVoltage = true;
    record.referencePosition = 0;
    record.excitation1Position = 0;
    record.excitation2Position = 0;
    record.pressureGainPosition = 0;
    record.pressureRatePosition = 0;
    record.temperatureSourcePosition = 0;
    record.temperatureGainPosition = 0;
    record.temperatureRatePosition = 0;
    record.highClampPosition = 32; // 22.500 mA
    record.lowClampPosition = 75;  // 3.516 mA
    // Nothing has been backed up yet.
    record.eeprom = std::nullopt;
    return record;
}

std::optional<OutputType> outputTypeFromValue(int value)
{
    // Values outside the span from Absolute5V to Voltage10V give nothing; values inside it are
    // cast directly.
    if (value < static_cast<int>(OutputType::Absolute5V) || value > static_cast<int>(OutputType::Voltage10V))
        return std::nullopt;
    return static_cast<OutputType>(value);
}

QString eepromTextFromImage(std::span<const std::uint8_t> image)
{
    // An image shorter than the text byte count yields an empty string rather than partial text.
    if (image.size() < static_cast<std::size_t>(kEepromTextByteCount))
        return {};
    QString text;
    // The reservation allows at most three digits and a comma per byte.
    text.reserve(kEepromTextByteCount * 4);
    // Every number is followed by a comma, including the last one: bytes 12, 0, 255 give
    // "12,0,255,".
    for (int i = 0; i < kEepromTextByteCount; ++i) {
        text += QString::number(image[static_cast<std::size_t>(i)]);
        text += QLatin1Char(',');
    }
    return text;
}

std::optional<std::array<std::uint8_t, kOutputDacByteCount>> outputDacBytesFromEepromText(const QString &eepromText)
{
    const QStringList numbers = eepromText.split(QLatin1Char(','));
    // The trailing comma adds one empty item at the end. The check only needs enough items to
    // reach the last DAC byte.
    if (numbers.size() < kOutputDacFirstByte + kOutputDacByteCount)
        return std::nullopt;
    std::array<std::uint8_t, kOutputDacByteCount> bytes{};
    for (int i = 0; i < kOutputDacByteCount; ++i) {
        bool ok = false;
        const uint value = numbers[kOutputDacFirstByte + i].trimmed().toUInt(&ok);
        // A single entry that is not a number, or is above 255, rejects the whole text; spaces
        // around entries are trimmed first.
        if (!ok || value > 0xFF)
            return std::nullopt;
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
    return bytes;
}

QString chipIdFromImage(std::span<const std::uint8_t> image)
{
    constexpr std::size_t kFirst = 0xD1;
    constexpr std::size_t kCount = 4;
    if (image.size() < kFirst + kCount)
        return {};
    QString id;
    // Each byte becomes two upper-case hex digits, in image order: bytes 0x0A, 0xFF, 0x01, 0x2B
    // give 0AFF012B.
    for (std::size_t i = kFirst; i < kFirst + kCount; ++i)
        id += QStringLiteral("%1").arg(image[i], 2, 16, QLatin1Char('0')).toUpper();
    return id;
}

} // namespace rx::records
