#pragma once

#include <QString>

#include <array>
#include <cstdint>

// Checksum over the EEPROM-backed part of the register image.
namespace rx::chip {

class RamImage;

inline constexpr int ImageChecksumLength = 62;

// 0xA1..0xD9 first, then 0x80..0x84: the order the chip checks its EEPROM in.
std::array<std::uint8_t, ImageChecksumLength> imageChecksumBuffer(const RamImage &image);

std::uint16_t imageCrcValue(const RamImage &image);
// Four upper-case hexadecimal digits.
QString image_crc(const RamImage &image);
// The text the checksum message box shows, e.g. "CRC:0000".
QString imageCrcMessage(const RamImage &image);

} // namespace rx::chip
