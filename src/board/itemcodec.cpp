/*
 * Maps type texts to value types and sizes, decodes relay replies into decimal text and encodes
 * decimal text into bytes to write, in either byte order. Decoding assembles the value most
 * significant byte first and then reinterprets it by type, while encoding produces bytes in
 * address order.
 */
#include "board/itemcodec.h"

#include "codecs/codecs.h"

#include "chip/owiaccess.h"
#include "link/commands.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace rx::board {

std::optional<ValueType> valueTypeFromText(const QString &tpe)
{
    if (tpe == QLatin1String("U8"))
        return ValueType::U8;
    if (tpe == QLatin1String("U16"))
        return ValueType::U16;
    if (tpe == QLatin1String("U16-"))
        return ValueType::U16Signed;
    if (tpe == QLatin1String("U16+"))
        return ValueType::U16Unsigned;
    if (tpe == QLatin1String("UF"))
        return ValueType::UF;
    return std::nullopt;
}

QString valueTypeText(ValueType type)
{
    switch (type) {
    case ValueType::U8: return QStringLiteral("U8");
    case ValueType::U16: return QStringLiteral("U16");
    case ValueType::U16Signed: return QStringLiteral("U16-");
    case ValueType::U16Unsigned: return QStringLiteral("U16+");
    case ValueType::UF: return QStringLiteral("UF");
    }
    return {};
}

int itemSize(ValueType type)
{
    switch (type) {
    case ValueType::U8: return 1;
    case ValueType::UF: return 4;
    // U16, U16- and U16+ all take two bytes.
    default: return 2;
    }
}

QString decodeItem(const QString &reply, ValueType type, ByteOrder order)
{
    if (reply == cmd::Err)
        return cmd::Err;
    const auto pieces = chip::OwiAccess::parseBytes(reply);
    const int size = itemSize(type);
    // Pieces beyond the item's size are ignored, but a bad piece anywhere in the reply still gives
    // Err.
    if (static_cast<int>(pieces.size()) < size)
        return cmd::Err;
    for (const auto &piece : pieces) {
        if (!piece)
            return cmd::Err;
    }

    // Most significant byte first, whatever the order in the data space.
    std::uint32_t raw = 0;
    for (int k = 0; k < size; ++k) {
        // For "0 128" as a two-byte item, big-endian gives 0x0080 = 128, and little-endian, taking
        // index 1 first, gives 0x8000.
        const int index = order == ByteOrder::LittleEndian ? size - 1 - k : k;
        raw = (raw << 8) | static_cast<std::uint32_t>(*pieces[index]);
    }

    switch (type) {
    case ValueType::U8:
    case ValueType::U16Unsigned: return QString::number(raw);
    case ValueType::U16:
    // The low 16 bits are read as signed, so 0x8000 prints as -32768, whereas U16+ above prints
    // 32768.
    case ValueType::U16Signed: return QString::number(static_cast<std::int16_t>(raw));
    // The 32 bits are read as a float and printed with at most 7 significant digits.
    case ValueType::UF: return QString::number(static_cast<double>(std::bit_cast<float>(raw)), 'g', 7);
    }
    return cmd::Err;
}

double leadingNumber(const QString &text)
{
    return codecs::leadingNumber(text);
}

std::optional<std::int32_t> roundToInt32(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // the default mode: halves to even
    // Checked after rounding, so 2147483647.4 still fits.
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

std::optional<int> parseBoardAddress(const QString &text)
{
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString digits = hex ? text.mid(2) : text;
    bool ok = false;
    const int value = digits.toInt(&ok, hex ? 16 : 10);
    // The first-character check turns away a sign such as "+5" or "-0" that toInt would accept;
    // "0x" alone leaves no digits and fails.
    if (!ok || digits.isEmpty() || !digits[0].isLetterOrNumber() || value < 0 || value > 0xFF)
        return std::nullopt;
    return value;
}

std::vector<std::uint8_t> wordBytes(std::uint16_t word, ByteOrder order)
{
    const auto high = static_cast<std::uint8_t>(word >> 8);
    const auto low = static_cast<std::uint8_t>(word & 0xFF);
    return order == ByteOrder::LittleEndian ? std::vector<std::uint8_t>{low, high}
                                            : std::vector<std::uint8_t>{high, low};
}

EncodedItem encodeItem(const QString &datr, ValueType type, ByteOrder order)
{
    const double value = leadingNumber(datr);
    switch (type) {
    case ValueType::U16Signed:
    case ValueType::U16Unsigned: return {EncodeStatus::NotWritable, {}};
    case ValueType::U8:
    case ValueType::U16: {
        const auto whole = roundToInt32(value);
        if (!whole)
            return {EncodeStatus::OutOfRange, {}};
        // Rounded, then truncated as two's-complement bits: 300 as U8 writes 44, -1 as U16 writes
        // 0xFFFF, and 2.5 rounds to 2.
        const auto bits = static_cast<std::uint32_t>(*whole);
        if (type == ValueType::U8)
            return {EncodeStatus::Ok, {static_cast<std::uint8_t>(bits & 0xFF)}};
        return {EncodeStatus::Ok, wordBytes(static_cast<std::uint16_t>(bits & 0xFFFF), order)};
    }
    case ValueType::UF: {
        // Values past the largest finite float are refused rather than becoming infinity; smaller
        // ones are rounded to single precision.
        if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max())
            return {EncodeStatus::OutOfRange, {}};
        const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
        std::vector<std::uint8_t> bytes(4);
        for (int k = 0; k < 4; ++k) {
            // k counts from the least significant byte.
            const int position = order == ByteOrder::LittleEndian ? k : 3 - k;
            // 1.0f, with bits 0x3F800000, becomes 00 00 80 3F little-endian and 3F 80 00 00
            // big-endian.
            bytes[position] = static_cast<std::uint8_t>((bits >> (8 * k)) & 0xFF);
        }
        return {EncodeStatus::Ok, bytes};
    }
    }
    return {EncodeStatus::NotWritable, {}};
}

} // namespace rx::board
