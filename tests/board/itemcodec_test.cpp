/*
 * Tests the board item codec, which decodes replies of space-separated decimal bytes into decimal
 * text by value type and byte order, and encodes entered text into bytes. Encoding reads the
 * text's leading number, rounds it half to even into a 32-bit integer, then keeps the low 8 or 16
 * bits; UF values take 4 bytes. U16Signed and U16Unsigned are only decoded. The malformed replies
 * below all decode to Err rather than a partial value, and board addresses take decimal or
 * 0x-prefixed hexadecimal up to 255.
 */
#include "board/itemcodec.h"

#include "qstringprint.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace rx;
using namespace rx::board;

namespace {

// Short names for the two byte orders used throughout the cases.
constexpr auto little = ByteOrder::LittleEndian;
constexpr auto big = ByteOrder::BigEndian;

struct DecodeCase {
    const char *reply;
    const char *type;
    ByteOrder order;
    const char *expected;
};

// Gives gtest a readable name for each case in its failure output.
void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << '"' << c.reply << "\" as " << c.type << (c.order == little ? " little" : " big");
}

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheDecimalTextOrErr)
{
    const DecodeCase &c = GetParam();
    const auto type = valueTypeFromText(QString::fromLatin1(c.type));
    ASSERT_TRUE(type);
    EXPECT_EQ(decodeItem(QString::fromLatin1(c.reply), *type, c.order), QString::fromLatin1(c.expected));
}

// Little-endian puts the first byte low: "0 128" is 128 * 256 = 32768, which U16 reads as -32768,
// while big-endian gives 128. "1 2" is 1 + 2 * 256 = 513 little-endian and 258 big-endian. U16 and
// U16- give signed results, U16+ gives unsigned ones.
INSTANTIATE_TEST_SUITE_P(
    Examples, Decoding,
    ::testing::Values(DecodeCase{"0 128", "U16", little, "-32768"}, DecodeCase{"0 128", "U16", big, "128"},
                      DecodeCase{"255 255", "U16+", little, "65535"}, DecodeCase{"255 255", "U16", big, "-1"},
                      DecodeCase{"255 255", "U16-", little, "-1"}, DecodeCase{"1 2", "U16+", little, "513"},
                      DecodeCase{"1 2", "U16+", big, "258"}, DecodeCase{"0 0 128 63", "UF", little, "1"},
                      DecodeCase{"63 128 0 0", "UF", big, "1"}, DecodeCase{"205 204 204 61", "UF", little, "0.1"},
                      DecodeCase{"194 246 233 121", "UF", big, "-123.456"}, DecodeCase{"17", "U8", big, "17"},
                      DecodeCase{"200", "U8", little, "200"}));

// The bad replies are: a count of values other than the type's size (1, 2 or 4), a value above 255
// or negative, a token that is no number, and empty text; "Err" itself also gives Err.
INSTANTIATE_TEST_SUITE_P(BadReplies, Decoding,
                         ::testing::Values(DecodeCase{"Err", "U8", little, "Err"}, DecodeCase{"", "U8", little, "Err"},
                                           DecodeCase{"OK", "U8", big, "Err"}, DecodeCase{"256", "U8", big, "Err"},
                                           DecodeCase{"-1", "U8", big, "Err"}, DecodeCase{"7", "U16", little, "Err"},
                                           DecodeCase{"7", "U16+", big, "Err"}, DecodeCase{"0 300", "U16", big, "Err"},
                                           DecodeCase{"0 -3", "U16-", little, "Err"},
                                           DecodeCase{"1 x", "U16", little, "Err"},
                                           DecodeCase{"0 0 128", "UF", little, "Err"},
                                           DecodeCase{"0 0 128 256", "UF", big, "Err"},
                                           DecodeCase{"1 2 3 4 999", "UF", big, "Err"}));

TEST(ValueTypes, OnlyTheExactTextsAreTypes)
{
    // Each type text round-trips through valueTypeText.
    for (const char *t : {"U8", "U16", "U16-", "U16+", "UF"}) {
        const auto type = valueTypeFromText(QString::fromLatin1(t));
        ASSERT_TRUE(type) << t;
        EXPECT_EQ(valueTypeText(*type), QString::fromLatin1(t));
    }
    // Matching is exact, so a different case, a trailing space or an unknown width is no type.
    for (const char *t : {"", "u8", "U16 ", "U32", "F"})
        EXPECT_FALSE(valueTypeFromText(QString::fromLatin1(t))) << t;
}

struct NumberCase {
    const char *text;
    double value;
};

void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class LeadingNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumbers, ReadTheNumberAtTheStart)
{
    EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(GetParam().text)), GetParam().value) << GetParam().text;
}

// leadingNumber skips leading spaces and reads the longest number at the start. It drops an
// incomplete exponent ("2e" gives 2, "3e+" gives 3) and takes "d" as an exponent letter ("1d2"
// gives 100). Text with no digits gives 0, and underflow gives 0.
INSTANTIATE_TEST_SUITE_P(Texts, LeadingNumbers,
                         ::testing::Values(NumberCase{"", 0}, NumberCase{"abc", 0}, NumberCase{"-", 0},
                                           NumberCase{".", 0}, NumberCase{"12", 12}, NumberCase{"  -2.5mA", -2.5},
                                           NumberCase{"+.5", 0.5}, NumberCase{"4.000", 4}, NumberCase{"1e3", 1000},
                                           NumberCase{"1E-2x", 0.01}, NumberCase{"2e", 2}, NumberCase{"3e+", 3},
                                           NumberCase{"7-8", 7}, NumberCase{"1d2", 100}, NumberCase{"1e-400", 0}));

TEST(LeadingNumbers, AnExponentTooLargeIsInfinite)
{
    EXPECT_EQ(leadingNumber(QStringLiteral("1e400")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(leadingNumber(QStringLiteral("-1e400")), -std::numeric_limits<double>::infinity());
}

TEST(Rounding, HalvesGoToEvenAndTheResultMustFit32Bits)
{
    // Halves go to the even neighbour, unlike codeText; a result outside the int32 range, or
    // infinity, gives nothing.
    EXPECT_EQ(roundToInt32(2.5), 2);
    EXPECT_EQ(roundToInt32(3.5), 4);
    EXPECT_EQ(roundToInt32(-2.5), -2);
    EXPECT_EQ(roundToInt32(2.51), 3);
    EXPECT_EQ(roundToInt32(2147483647.4), 2147483647);
    EXPECT_EQ(roundToInt32(-2147483648.5), -2147483648); // even
    EXPECT_FALSE(roundToInt32(2147483647.5));            // rounds to 2^31
    EXPECT_FALSE(roundToInt32(-2147483649.0));
    EXPECT_FALSE(roundToInt32(1e10));
    EXPECT_FALSE(roundToInt32(std::numeric_limits<double>::infinity()));
}

struct EncodeCase {
    const char *value;
    const char *type;
    ByteOrder order;
    std::vector<std::uint8_t> bytes;
};

void PrintTo(const EncodeCase &c, std::ostream *os)
{
    *os << c.value << " as " << c.type << (c.order == little ? " little" : " big");
}

class Encoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encoding, GivesTheBytesInAddressOrder)
{
    const EncodeCase &c = GetParam();
    const EncodedItem item =
        encodeItem(QString::fromLatin1(c.value), *valueTypeFromText(QString::fromLatin1(c.type)), c.order);
    EXPECT_EQ(item.status, EncodeStatus::Ok);
    EXPECT_EQ(item.bytes, c.bytes);
}

// Bytes come in address order: U16 -2 is 0xFFFE, so 254, 255 little-endian. U8 keeps the low byte
// of the rounded value: 300 gives 44, -1 gives 255, and 2.5 and 3.5 round to 2 and 4. Empty text
// and "12abc" encode their leading numbers, 0 and 12.
INSTANTIATE_TEST_SUITE_P(
    Examples, Encoding,
    ::testing::Values(EncodeCase{"-2", "U16", little, {254, 255}}, EncodeCase{"-2", "U16", big, {255, 254}},
                      EncodeCase{"16200", "U16", little, {72, 63}}, EncodeCase{"16200", "U16", big, {63, 72}},
                      EncodeCase{"70000", "U16", big, {0x11, 0x70}}, // low 16 bits
                      EncodeCase{"1", "UF", little, {0, 0, 128, 63}}, EncodeCase{"1", "UF", big, {63, 128, 0, 0}},
                      EncodeCase{"-123.456", "UF", big, {194, 246, 233, 121}}, EncodeCase{"2.5", "U8", big, {2}},
                      EncodeCase{"3.5", "U8", big, {4}}, EncodeCase{"300", "U8", little, {44}},
                      EncodeCase{"-1", "U8", little, {255}}, EncodeCase{"", "U8", little, {0}},
                      EncodeCase{"12abc", "U8", little, {12}}, EncodeCase{"2147483647", "U16", big, {255, 255}},
                      EncodeCase{"-2147483648", "U8", big, {0}}));

TEST(Encoding, ValuesBeyond32BitsOrSinglesAreRefused)
{
    // Integer types refuse anything that does not round into 32 bits, even though only the low
    // bits are sent. UF refuses what does not fit a single-precision float (1e39, infinity) but
    // takes 1e10.
    for (const char *v : {"2147483648", "-2147483649", "2147483647.5", "1e10", "1e400"}) {
        EXPECT_EQ(encodeItem(QString::fromLatin1(v), ValueType::U16, big).status, EncodeStatus::OutOfRange) << v;
        EXPECT_EQ(encodeItem(QString::fromLatin1(v), ValueType::U8, little).status, EncodeStatus::OutOfRange) << v;
    }
    EXPECT_EQ(encodeItem(QStringLiteral("1e39"), ValueType::UF, big).status, EncodeStatus::OutOfRange);
    EXPECT_EQ(encodeItem(QStringLiteral("-1e400"), ValueType::UF, big).status, EncodeStatus::OutOfRange);
    EXPECT_EQ(encodeItem(QStringLiteral("1e10"), ValueType::UF, big).status, EncodeStatus::Ok);
}

TEST(Encoding, TheReadOnlyTypesAreNotWritten)
{
    // These two types are refused for writing and produce no bytes.
    for (auto type : {ValueType::U16Signed, ValueType::U16Unsigned}) {
        const EncodedItem item = encodeItem(QStringLiteral("5"), type, little);
        EXPECT_EQ(item.status, EncodeStatus::NotWritable);
        EXPECT_TRUE(item.bytes.empty());
    }
}

TEST(BoardAddresses, AreDecimalOrHexadecimalWithPrefix)
{
    EXPECT_EQ(parseBoardAddress(QStringLiteral("77")), 77);
    EXPECT_EQ(parseBoardAddress(QStringLiteral("0x4d")), 77);
    EXPECT_EQ(parseBoardAddress(QStringLiteral("0XF0")), 240);
    EXPECT_EQ(parseBoardAddress(QStringLiteral("255")), 255);
    EXPECT_EQ(parseBoardAddress(QStringLiteral("0")), 0);
    // Hex needs its 0x or 0X prefix and at least one digit; signs, spaces, fractions and values
    // above 255 are refused.
    for (const char *bad : {"", "0x", "4d", "256", "-1", "+5", " 5", "0x100", "1.5"})
        EXPECT_FALSE(parseBoardAddress(QString::fromLatin1(bad))) << bad;
}

} // namespace
