/*
 * Text and checksum helpers for register values: hex text to an 8-character binary text, one bit
 * read from such a text, a 16-bit CRC over a byte list with its hex text, and a lenient number
 * reader for text fields. Each function stands alone and keeps no state.
 */
#include "codecs/codecs.h"

#include <charconv>
#include <limits>
#include <string>

namespace rx::codecs {

QString H_To_B(const QString &hex)
{
    QString bits;
    for (QChar c : hex.toUpper()) {
        int v;
        if (c >= u'0' && c <= u'9')
            v = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            v = c.unicode() - u'A' + 10;
        else
            continue;
        // Each digit adds four bits, high bit first, so "A5" gives 10100101. Only the last eight
        // bits survive, so "1FF" gives 11111111.
        for (int b = 3; b >= 0; --b)
            bits += (v >> b) & 1 ? u'1' : u'0';
    }
    // Seven zeros suffice because any digit adds four bits: "F" becomes 00000001111, cut to
    // 00001111.
    const QString padded = QStringLiteral("0000000") + bits;
    return padded.right(8);
}

int B_Bit(const QString &binary, int bit)
{
    const QString last8 = binary.right(8);
    // Bit 0 is the last character. In "10100101", bit 0 is 1 and bit 1 is 0.
    const int index = 7 - bit; // 1-based position 8 - bit
    if (index < 0 || index >= last8.size())
        return 0;
    return last8.at(index) == u'1' ? 1 : 0;
}

std::uint16_t crc16Value(std::span<const std::uint8_t> bytes)
{
    constexpr std::uint16_t generator = 0xC003;
    std::uint16_t reg = 0;
    for (std::uint8_t byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = reg & 0x8000;
            const bool data = (byte >> bit) & 1;
            reg = static_cast<std::uint16_t>(reg << 1);
            // The shifted-out top bit is compared with the data bit, so data enters most
            // significant bit first without appended zero bytes. The single byte 0x01 gives
            // 0xC003, and an empty list gives 0.
            if (top != data)
                reg ^= generator;
        }
    }
    return reg;
}

QString CRC16(std::span<const std::uint8_t> bytes)
{
    // Zero-padded to four digits, so 0x00AB becomes "00AB".
    return QStringLiteral("%1").arg(crc16Value(bytes), 4, 16, QLatin1Char('0')).toUpper();
}

double leadingNumber(const QString &text)
{
    std::string digits;
    int i = 0;
    const int n = text.size();
    auto at = [&](int k) { return k < n ? text[k].unicode() : u'\0'; };
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };

    while (at(i) == u' ' || at(i) == u'\t' || at(i) == u'\r' || at(i) == u'\n')
        ++i;
    bool negative = false;
    if (at(i) == u'+' || at(i) == u'-')
        negative = at(i++) == u'-';
    int mantissaDigits = 0;
    while (isDigit(at(i))) {
        digits += static_cast<char>(at(i++));
        ++mantissaDigits;
    }
    if (at(i) == u'.') {
        digits += '.';
        ++i;
        while (isDigit(at(i))) {
            digits += static_cast<char>(at(i++));
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return 0.0;
    // An exponent counts only when digits follow it.
    const char16_t e = at(i);
    // d and D also mark the exponent, so "1d2" gives 100. "12e" and "12e+" give 12, because no
    // digits follow.
    if (e == u'e' || e == u'E' || e == u'd' || e == u'D') {
        int j = i + 1;
        std::string exponent = "e";
        if (at(j) == u'+' || at(j) == u'-')
            exponent += static_cast<char>(at(j++));
        if (isDigit(at(j))) {
            while (isDigit(at(j)))
                exponent += static_cast<char>(at(j++));
            digits += exponent;
        }
    }

    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too small underflows to 0; too large is infinite.
        const bool tiny = digits.find("e-") != std::string::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

} // namespace rx::codecs
