/*
 * Tests tailEncode16 and tailEncode24, which round a double half to even and keep the low 16 or 24
 * bits of the two's-complement result as big-endian bytes. Also tests the matching signed and
 * unsigned decoders, and fits checks that test the rounded value against a register's range.
 * Non-finite input encodes as zero bytes.
 */
#include "coefficients/tailencoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rx::coefficients {
namespace {

using Bytes2 = std::array<std::uint8_t, 2>;
using Bytes3 = std::array<std::uint8_t, 3>;

TEST(TailEncoding, WorkedExamples)
{
    EXPECT_EQ(tailEncode16(-1), (Bytes2{0xFF, 0xFF}));
    EXPECT_EQ(tailEncode16(32768), (Bytes2{0x80, 0x00}));
    // 65536 needs a seventeenth bit, so only the zero low bits remain.
    EXPECT_EQ(tailEncode16(65536), (Bytes2{0x00, 0x00}));
    EXPECT_EQ(tailEncode24(-1), (Bytes3{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(tailEncode24(65536), (Bytes3{0x01, 0x00, 0x00}));
    // −0.25·65536·4 = −65536, whose low 24 bits are FF 00 00.
    EXPECT_EQ(tailEncode24(-0.25 * 65536 * 4), (Bytes3{0xFF, 0x00, 0x00}));
    // 0.2·32768 = 6553.6 rounds to 6554 = 0x199A.
    EXPECT_EQ(tailEncode16(0.2 * 32768), (Bytes2{0x19, 0x9A}));
}

TEST(TailEncoding, RoundsHalfToEven)
{
    struct Case {
        double value;
        double rounded;
    };
    for (const Case c :
         {Case{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.5, 0}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3}, {-3.5, -4}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(roundHalfEven(c.value), c.rounded);
    }
    // −2.5 rounds to −2, which is FF FE.
    EXPECT_EQ(tailEncode16(-2.5), (Bytes2{0xFF, 0xFE}));
    EXPECT_EQ(tailEncode16(32767.5), (Bytes2{0x80, 0x00})); // ties up to the even 32768
}

TEST(TailEncoding, KeepsLowBitsOfLargeValues)
{
    EXPECT_EQ(tailEncode16(65536.0 * 3 + 0x1234), (Bytes2{0x12, 0x34}));
    // −2^24 − 1 has the same low 24 bits as −1.
    EXPECT_EQ(tailEncode24(-16777216.0 - 1), (Bytes3{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(tailEncode24(4294967296.0 * 5 + 7), (Bytes3{0x00, 0x00, 0x07}));
}

TEST(TailEncoding, NonFiniteGivesZeroBytes)
{
    EXPECT_EQ(tailEncode16(std::numeric_limits<double>::quiet_NaN()), (Bytes2{0, 0}));
    EXPECT_EQ(tailEncode24(std::numeric_limits<double>::infinity()), (Bytes3{0, 0, 0}));
}

TEST(TailEncoding, SignedValuesRoundTrip)
{
    // Covers every signed 16-bit value.
    for (int v = -32768; v <= 32767; ++v) {
        const auto b = tailEncode16(v);
        ASSERT_EQ(decodeSigned16(b[0], b[1]), v);
    }
    for (int v : {-8388608, -8388607, -65536, -1, 0, 1, 255, 65535, 8388607}) {
        const auto b = tailEncode24(v);
        EXPECT_EQ(decodeSigned24(b[0], b[1], b[2]), v);
    }
    for (int v : {0, 1, 0x8000, 0xFFFF}) {
        const auto b = tailEncode16(v);
        EXPECT_EQ(decodeUnsigned16(b[0], b[1]), v);
    }
    const auto b = tailEncode24(0xABCDEF);
    EXPECT_EQ(decodeUnsigned24(b[0], b[1], b[2]), 0xABCDEF);
}

TEST(TailEncoding, FitsChecksTheRoundedValue)
{
    EXPECT_TRUE(fitsSigned16(32767.4));
    // 32767.5 rounds to 32768, just out of range.
    EXPECT_FALSE(fitsSigned16(32767.5));
    EXPECT_TRUE(fitsSigned16(-32768.5)); // ties to the even −32768
    EXPECT_FALSE(fitsSigned16(-32769));
    EXPECT_TRUE(fitsUnsigned16(65535));
    EXPECT_FALSE(fitsUnsigned16(65536));
    EXPECT_FALSE(fitsUnsigned16(-1));
    EXPECT_TRUE(fitsSigned24(-8388608));
    EXPECT_FALSE(fitsSigned24(8388608));
    EXPECT_FALSE(fitsUnsigned24(16777216));
    // NaN fits no range.
    EXPECT_FALSE(fitsSigned16(std::numeric_limits<double>::quiet_NaN()));
}

} // namespace
} // namespace rx::coefficients
