/*
 * Tests how a calibration EEPROM image is turned into text and back. eepromTextFromImage writes
 * bytes 0x00 to 0xFE as decimals, each followed by a comma. outputDacBytesFromEepromText reads
 * four bytes back from that text. chipIdFromImage formats four registers as hexadecimal.
 */
#include "records/calibrationrecord.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <numeric>
#include <vector>

using namespace rx::records;

namespace {

// Byte i holds i, wrapping after 255 because the element type is uint8_t, so a 259-byte image ends
// with 0, 1, 2.
std::vector<std::uint8_t> countingImage(std::size_t size)
{
    std::vector<std::uint8_t> image(size);
    std::iota(image.begin(), image.end(), std::uint8_t{0});
    return image;
}

} // namespace

TEST(EepromText, AllZeroImageGives255ZerosEachFollowedByAComma)
{
    const std::vector<std::uint8_t> image(256, 0);
    const QString text = eepromTextFromImage(image);
    // 255 bytes, each written as "0,", make 510 characters; byte 0xFF is left out.
    EXPECT_EQ(text.size(), 510);
    EXPECT_EQ(text, QStringLiteral("0,").repeated(255));
}

TEST(EepromText, CoversBytes0x00To0xFEOfEitherImageSize)
{
    // A 259-byte image still yields only its first 255 bytes, while a 254-byte image is too short
    // and yields an empty text.
    for (std::size_t size : {std::size_t{256}, std::size_t{259}}) {
        const QString text = eepromTextFromImage(countingImage(size));
        EXPECT_TRUE(text.startsWith(QStringLiteral("0,1,2,"))) << size;
        EXPECT_TRUE(text.endsWith(QStringLiteral(",253,254,"))) << size;
        EXPECT_EQ(text.count(QLatin1Char(',')), 255) << size;
    }
    EXPECT_TRUE(eepromTextFromImage(countingImage(254)).isEmpty());
}

TEST(EepromText, OutputDacBytesComeFromPositions197To200)
{
    std::vector<std::uint8_t> image(256, 7);
    // 0xC5 to 0xC8 are positions 197 to 200. Filling every other byte with 7 shows that only those
    // four positions are read.
    image[0xC5] = 10;
    image[0xC6] = 20;
    image[0xC7] = 30;
    image[0xC8] = 40;
    const auto bytes = outputDacBytesFromEepromText(eepromTextFromImage(image));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, (std::array<std::uint8_t, 4>{10, 20, 30, 40}));
}

TEST(EepromText, DamagedTextYieldsNoDacBytes)
{
    const QString good = eepromTextFromImage(std::vector<std::uint8_t>(256, 1));
    auto withPosition = [&good](int position, const QString &number) {
        // The trailing comma leaves an empty last element after the split, so the join restores
        // the same shape with one number replaced.
        QStringList numbers = good.split(QLatin1Char(','));
        numbers[position] = number;
        return numbers.join(QLatin1Char(','));
    };
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"ends before position 200", QStringLiteral("1,").repeated(200)},
        {"not a number", withPosition(198, QStringLiteral("x"))},
        {"above a byte", withPosition(199, QStringLiteral("256"))},
        {"negative", withPosition(200, QStringLiteral("-1"))},
        {"blank", withPosition(197, QString())},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(outputDacBytesFromEepromText(c.text).has_value()) << c.what;
}

TEST(ChipId, IsFourRegistersAsUpperCaseHexWithLeadingZeros)
{
    std::vector<std::uint8_t> image(256, 0);
    image[0xD1] = 0x01;
    image[0xD2] = 0xAB;
    image[0xD3] = 0x00;
    image[0xD4] = 0xFF;
    EXPECT_EQ(chipIdFromImage(image), QStringLiteral("01AB00FF"));
    // A 0xD4-byte image has no index 0xD4, so the last register is missing and the ID comes out
    // empty.
    EXPECT_TRUE(chipIdFromImage(std::vector<std::uint8_t>(0xD4, 0)).isEmpty());
}
