/*
 * Checks the text codecs used for chip bytes: hex to eight binary digits, reading one bit of such
 * text, the CRC16 text and the number at the start of a text. Parameterised cases put each input
 * next to its expected output, and the plain tests pin the edge cases: short texts, positions past
 * the end, four-digit CRC padding and exponents outside the range of a double.
 */
#include "codecs/codecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace rx::codecs;

struct HexCase {
    const char *hex;
    const char *bits;
};

class HToB : public ::testing::TestWithParam<HexCase> {};

TEST_P(HToB, KeepsTheLowByteOfTheDigits)
{
    // Only the last two hex digits count, so "1A5" gives the same eight bits as "A5". Case makes
    // no difference, and a single digit is padded to eight places.
    EXPECT_EQ(H_To_B(QString::fromLatin1(GetParam().hex)), QString::fromLatin1(GetParam().bits));
}

INSTANTIATE_TEST_SUITE_P(Cases, HToB,
                         ::testing::Values(HexCase{"5", "00000101"}, HexCase{"a5", "10100101"},
                                           HexCase{"A5", "10100101"}, HexCase{"1A5", "10100101"},
                                           HexCase{"", "0000000"}, HexCase{"x-F", "00001111"},
                                           HexCase{"80", "10000000"}));

TEST(BBit, CountsFromTheLastCharacter)
{
    const QString b = QStringLiteral("10100101");
    // Position 0 is the rightmost character. In 10100101, position 0 is the final 1 and position 7
    // is the first 1.
    EXPECT_EQ(B_Bit(b, 0), 1);
    EXPECT_EQ(B_Bit(b, 1), 0);
    EXPECT_EQ(B_Bit(b, 2), 1);
    EXPECT_EQ(B_Bit(b, 7), 1);
    EXPECT_EQ(B_Bit(b, 6), 0);
}

TEST(BBit, PositionOutsideAShortTextReadsZero)
{
    // Positions count from the left of the (at most) eight characters, so a
    // short text is not right-aligned: "1" has no position 8 and bit 0 reads 0.
    EXPECT_EQ(B_Bit(QStringLiteral("1"), 0), 0);
    EXPECT_EQ(B_Bit(QStringLiteral("1"), 7), 1);
    // Seven characters leave position 0 with no character, so it reads 0. Position 1 reads the
    // seventh character, which is 1.
    EXPECT_EQ(B_Bit(QStringLiteral("1111111"), 0), 0);
    EXPECT_EQ(B_Bit(QStringLiteral("1111111"), 1), 1);
    // Position 8 would lie left of the first of eight characters, so it reads 0.
    EXPECT_EQ(B_Bit(QStringLiteral("11111111"), 8), 0);
}

TEST(BBit, UsesOnlyTheLastEightCharacters)
{
    // With nine characters the leading 1 is dropped, so position 7 reads the 0 that starts the
    // last eight.
    EXPECT_EQ(B_Bit(QStringLiteral("1"
                                   "00000000"),
                    7),
              0);
}

TEST(Crc16, KnownVectors)
{
    EXPECT_EQ(CRC16({}), QStringLiteral("0000"));
    const std::vector<std::uint8_t> ff{0xFF};
    EXPECT_EQ(CRC16(ff), QStringLiteral("81B6"));
    const std::vector<std::uint8_t> digits{0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39};
    EXPECT_EQ(CRC16(digits), QStringLiteral("D5F8"));
    const std::vector<std::uint8_t> zeros(62, 0);
    EXPECT_EQ(CRC16(zeros), QStringLiteral("0000"));
}

TEST(Crc16, PadsToFourDigits)
{
    // Find a short input whose CRC is below 0x1000 and check the padding.
    for (int v = 0; v < 256; ++v) {
        const std::vector<std::uint8_t> one{static_cast<std::uint8_t>(v)};
        const QString text = CRC16(one);
        // All 256 single-byte inputs are checked. Any CRC below 0x1000 must still come back as
        // four upper-case hex digits equal to crc16Value.
        ASSERT_EQ(text.size(), 4);
        EXPECT_EQ(text.toUInt(nullptr, 16), crc16Value(one));
        EXPECT_EQ(text, text.toUpper());
    }
}

struct NumberCase {
    const char *text;
    double value;
};

class LeadingNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumber, ReadsTheNumberAtTheStartOfTheText)
{
    EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// Leading spaces are skipped and trailing units are ignored. A d works as an exponent marker like
// e, and a dangling e leaves the mantissa. Text with no leading number, including a bare sign,
// reads 0.
INSTANTIATE_TEST_SUITE_P(Cases, LeadingNumber,
                         ::testing::Values(NumberCase{" 12.5mA", 12.5}, NumberCase{"-3e2", -300.0},
                                           NumberCase{"1d3", 1000.0}, NumberCase{"2e", 2.0}, NumberCase{".5", 0.5},
                                           NumberCase{"+7", 7.0}, NumberCase{"abc", 0.0}, NumberCase{"", 0.0},
                                           NumberCase{"-", 0.0}, NumberCase{"电流4", 0.0}));

TEST(LeadingNumberRange, ExponentTooLargeIsInfiniteSoCallersCanRefuseIt)
{
    // 1e999 overflows a double to infinity and 1e-999 underflows to 0, so the caller must do the
    // range check.
    EXPECT_TRUE(std::isinf(leadingNumber(QStringLiteral("1e999"))));
    EXPECT_EQ(leadingNumber(QStringLiteral("1e-999")), 0.0);
}
