/*
 * Checks the image checksum against a bit-by-bit reference run over the bytes in a fixed order:
 * 0xA1..0xD9 first, then 0x80..0x84. The tests also check that no other address affects the result
 * and that the 256- and 259-byte images give the same value. They also check that the string,
 * numeric and buffer forms of the result agree with each other.
 */
#include "chip/imagecrc.h"
#include "chip/ramimage.h"
#include "common/programprofile.h"

#include "qstringprint.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rx::chip;

namespace {

// The check as documented, written out independently of the codec: shift,
// apply the generator when the top bit was set, then again when the data bit is.
QString referenceCrc(const std::vector<std::uint8_t> &data)
{
    // The register starts at 0, so zero bytes at the front leave it at 0 and do not change the
    // result.
    unsigned reg = 0;
    for (std::uint8_t byte : data) {
        for (int bit = 7; bit >= 0; --bit) {
            if (reg & 0x8000)
                reg = ((reg << 1) & 0xFFFF) ^ 0xC003;
            else
                reg = (reg << 1) & 0xFFFF;
            if ((byte >> bit) & 1)
                reg ^= 0xC003;
        }
    }
    // Formats as four zero-padded upper-case hex digits, so 0x81B6 gives "81B6" and 0 gives
    // "0000".
    return QStringLiteral("%1").arg(reg, 4, 16, QLatin1Char('0')).toUpper();
}

std::vector<std::uint8_t> documentedOrder(const RamImage &image)
{
    std::vector<std::uint8_t> out;
    // Gives 57 bytes from 0xA1..0xD9, then 5 bytes from 0x80..0x84, 62 in all.
    for (int a = 0xA1; a <= 0xD9; ++a)
        out.push_back(image.at(a));
    for (int a = 0x80; a <= 0x84; ++a)
        out.push_back(image.at(a));
    return out;
}

RamImage noisyImage(int size)
{
    RamImage image(size);
    // A fixed seed makes every run build the same image, so the expected values can be repeated.
    std::uint32_t x = 2024;
    for (int a = 0; a < size; ++a) {
        x = x * 1103515245u + 12345u;
        // Keeps bits 16..23 of each linear congruential step, not the weak low bits.
        image.set(a, static_cast<std::uint8_t>(x >> 16));
    }
    return image;
}

} // namespace

TEST(ImageCrc, ZeroImageGivesZero)
{
    // Every checked byte is zero, so the register never leaves 0.
    const RamImage image;
    EXPECT_EQ(image_crc(image), QStringLiteral("0000"));
    EXPECT_EQ(imageCrcMessage(image), QStringLiteral("CRC:0000"));
}

TEST(ImageCrc, LowEepromBytesComeLast)
{
    // Leading zeros leave this check at 0, so a byte placed last must give the
    // check of that byte alone.
    RamImage image;
    image.set(0x84, 0xFF);
    EXPECT_EQ(image_crc(image), QStringLiteral("81B6"));

    RamImage digits;
    // The first four bytes fill 0xD6..0xD9, the last addresses of the first range. The other five
    // fill 0x80..0x84. Together they make one run of nine bytes at the very end of the checked
    // order, after zeros only.
    const std::uint8_t text[] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39};
    for (int k = 0; k < 4; ++k)
        digits.set(0xD6 + k, text[k]);
    for (int k = 0; k < 5; ++k)
        digits.set(0x80 + k, text[4 + k]);
    EXPECT_EQ(image_crc(digits), QStringLiteral("D5F8"));
}

TEST(ImageCrc, MatchesTheDocumentedOrderOnAFullImage)
{
    const RamImage image = noisyImage(259);
    const auto expected = referenceCrc(documentedOrder(image));
    EXPECT_EQ(image_crc(image), expected);
    // The numeric form must equal the string form read as hex.
    EXPECT_EQ(imageCrcValue(image), expected.toUInt(nullptr, 16));
    const auto buffer = imageChecksumBuffer(image);
    // The buffer must hold exactly the 62 bytes, in the same order the reference uses.
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.end()), documentedOrder(image));
}

TEST(ImageCrc, OnlyEepromBackedBytesCount)
{
    const RamImage base = noisyImage(256);
    const QString crc = image_crc(base);
    for (int a = 0; a <= 0xFF; ++a) {
        RamImage changed = base;
        // Flips only the lowest bit of one address at a time, starting each time from the
        // unchanged base.
        changed.set(a, static_cast<std::uint8_t>(base.at(a) ^ 0x01));
        const bool backed = (a >= 0x80 && a <= 0x84) || (a >= 0xA1 && a <= 0xD9);
        // A change is required at the 62 checked addresses and forbidden at every other address.
        EXPECT_EQ(image_crc(changed) != crc, backed) << "address " << a;
    }
}

TEST(ImageCrc, SameForBothImageSizes)
{
    const RamImage small = noisyImage(256);
    RamImage large(rx::ProgramProfile::rx40m());
    for (int a = 0; a < 256; ++a)
        large.set(a, small.at(a));
    // 0x100 exists only in the larger image, and changing it must not move the checksum.
    large.set(0x100, 0xAA);
    EXPECT_EQ(image_crc(large), image_crc(small));
}
