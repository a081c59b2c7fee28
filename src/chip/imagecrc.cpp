/*
 * Builds the checksum input from two image ranges, high block first, and hands it to the CRC16
 * codec as a number or as text.
 */
#include "chip/imagecrc.h"

#include "chip/ramimage.h"
#include "chip/registermap.h"
#include "codecs/codecs.h"

#include <algorithm>

namespace rx::chip {

std::array<std::uint8_t, ImageChecksumLength> imageChecksumBuffer(const RamImage &image)
{
    std::array<std::uint8_t, ImageChecksumLength> buffer{};
    const auto high = image.bytes(EepromHighFirst, EepromHighLast - EepromHighFirst + 1);
    const auto low = image.bytes(EepromLowFirst, EepromLowLast - EepromLowFirst + 1);
    // The inner copy returns the end of the high block, so the low block is appended right after
    // it with no gap.
    std::copy(low.begin(), low.end(), std::copy(high.begin(), high.end(), buffer.begin()));
    return buffer;
}

std::uint16_t imageCrcValue(const RamImage &image)
{
    return codecs::crc16Value(imageChecksumBuffer(image));
}

QString image_crc(const RamImage &image)
{
    return codecs::CRC16(imageChecksumBuffer(image));
}

QString imageCrcMessage(const RamImage &image)
{
    return QStringLiteral("CRC:") + image_crc(image);
}

} // namespace rx::chip
