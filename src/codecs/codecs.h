#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

// Base conversion helpers: registers are kept as bytes but shown and compared
// as digit texts, and the image checksum is a CRC over a byte list.
namespace rx::codecs {

// Hexadecimal text to an 8-character binary text (the low byte of the digits).
// Non-hex characters are skipped; an empty text gives seven zeros.
QString H_To_B(const QString &hex);

// Bit `bit` (0 = least significant) of the last 8 characters of a binary text.
// A position outside the text, or a character other than '1', reads as 0.
int B_Bit(const QString &binary, int bit);

// CRC with generator 0xC003, start 0, most significant bit first, no
// reflection, no final inversion.
std::uint16_t crc16Value(std::span<const std::uint8_t> bytes);
// The same as exactly four upper-case hexadecimal digits.
QString CRC16(std::span<const std::uint8_t> bytes);

// The leading number of a text, the way the program reads its text fields:
// blanks, sign, digits, fraction, exponent (e or d); a text without one is 0.
// An exponent too large gives an infinite value, so callers can refuse it.
double leadingNumber(const QString &text);

} // namespace rx::codecs
