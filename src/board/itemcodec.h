#pragma once

#include "common/programprofile.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Board data items as bytes: the type texts, decoding a relay reply into a
// decimal text and encoding a decimal text into the bytes to write.
namespace rx::board {

enum class ValueType {
    U8,          // "U8"
    U16,         // "U16": signed 16-bit
    U16Signed,   // "U16-": read as "U16", never written
    U16Unsigned, // "U16+": unsigned 16-bit, never written
    UF           // "UF": IEEE 754 single
};

// The exact type texts; anything else is not a type.
std::optional<ValueType> valueTypeFromText(const QString &tpe);
QString valueTypeText(ValueType type);
int itemSize(ValueType type);

// A relay reply ("0 128") as the item's decimal text. "Err" when the reply is
// "Err", holds fewer byte values than the item has bytes, or holds a piece
// that is not a byte 0-255. The first byte is the one at the item's address.
QString decodeItem(const QString &reply, ValueType type, ByteOrder order);

// The leading number of a text, as the board windows' text boxes are read:
// blanks, sign, digits, fraction, exponent; a text without one is 0. An
// exponent too large gives an infinite value (which the encoder refuses).
double leadingNumber(const QString &text);

// Rounded to an integer with halves to even; nothing when the result does
// not fit a 32-bit two's-complement integer.
std::optional<std::int32_t> roundToInt32(double value);

enum class EncodeStatus {
    Ok,
    NotWritable, // "U16-" and "U16+": nothing is written
    OutOfRange   // no 32-bit integer (U8, U16) or no finite single (UF)
};

struct EncodedItem {
    EncodeStatus status = EncodeStatus::NotWritable;
    std::vector<std::uint8_t> bytes; // in address order, first at the item's address
};

// The value text's leading number as the item's bytes: U8 and U16 keep the
// low bits of the rounded value, UF its single-precision bits.
EncodedItem encodeItem(const QString &datr, ValueType type, ByteOrder order);

// A board data address as an operator types it: decimal ("77"), or
// hexadecimal with "0x" ("0x4D"); 0-255. Nothing for anything else.
std::optional<int> parseBoardAddress(const QString &text);

// A 16-bit word's two bytes in address order.
std::vector<std::uint8_t> wordBytes(std::uint16_t word, ByteOrder order);

} // namespace rx::board
