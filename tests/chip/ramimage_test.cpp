/*
 * Checks that the image size comes from the program profile and that the image starts at zero. It
 * also checks that any access outside the image throws std::out_of_range and leaves the data
 * unchanged. Multi-byte values are stored high byte first. Signed values are read and written in
 * two's complement, in 16 and 24 bits.
 */
#include "chip/ramimage.h"
#include "common/programprofile.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace rx::chip;

TEST(RamImage, SizeComesFromTheProgramProfileAndStartsZeroed)
{
    const RamImage rx40m(rx::ProgramProfile::rx40m());
    const RamImage rx9kw(rx::ProgramProfile::rx9kw());
    // The rx40m image has three bytes beyond 0xFF, at 0x100..0x102.
    EXPECT_EQ(rx40m.size(), 259);
    EXPECT_EQ(rx9kw.size(), 256);
    for (auto b : rx40m.bytes())
        EXPECT_EQ(b, 0);
}

TEST(RamImage, FourByteWriteAtFFNeedsTheSpareBytes)
{
    RamImage rx40m(rx::ProgramProfile::rx40m());
    RamImage rx9kw(rx::ProgramProfile::rx9kw());
    // Writes 0x12, 0x34 and 0x56 to 0xFF, 0x100 and 0x101, which only the larger image has.
    EXPECT_NO_THROW(rx40m.writeU24(0xFF, 0x123456));
    EXPECT_EQ(rx40m.at(0x101), 0x56);
    // The write at 0xFE would also need 0x100, which is past the 256-byte image.
    EXPECT_THROW(rx9kw.writeU24(0xFE, 0x123456), std::out_of_range);
    EXPECT_THROW(rx9kw.at(256), std::out_of_range);
    EXPECT_THROW(rx9kw.set(-1, 0), std::out_of_range);
    // A refused write changes nothing.
    EXPECT_EQ(rx9kw.at(0xFE), 0);
    // The image must be unchanged after the throw, so the bounds are checked before any byte is
    // stored.
    EXPECT_EQ(rx9kw.at(0xFF), 0);
}

TEST(RamImage, MultiByteValuesAreStoredHighByteFirst)
{
    RamImage image;
    image.writeU16(0x12, 1000);
    EXPECT_EQ(image.at(0x12), 0x03);
    // 1000 is 0x03E8, so 0x03 goes to the lower address and 0xE8 to the next.
    EXPECT_EQ(image.at(0x13), 0xE8);
    EXPECT_EQ(image.readU16(0x12), 1000);

    image.writeU24(0xBC, 0x01020304); // only the low 24 bits
    // Bits above 24 are dropped, so 0x020304 is stored. The untouched neighbours show that exactly
    // three bytes are written.
    EXPECT_EQ(image.at(0xBB), 0x00);
    EXPECT_EQ(image.at(0xBC), 0x02);
    EXPECT_EQ(image.at(0xBD), 0x03);
    EXPECT_EQ(image.at(0xBE), 0x04);
    EXPECT_EQ(image.at(0xBF), 0x00);
    EXPECT_EQ(image.readU24(0xBC), 0x020304u);
}

TEST(RamImage, Signed16IsTwosComplement)
{
    RamImage image;
    // -2 is 0xFFFE in 16 bits.
    image.writeS16(0xC5, -2);
    EXPECT_EQ(image.at(0xC5), 0xFF);
    EXPECT_EQ(image.at(0xC6), 0xFE);
    EXPECT_EQ(image.readS16(0xC5), -2);
    image.writeU16(0xC7, 0x8000);
    EXPECT_EQ(image.readS16(0xC7), -32768);
    image.writeU16(0xC7, 0x7FFF);
    EXPECT_EQ(image.readS16(0xC7), 32767);
}

// Three bytes, high byte first, and the signed value they must decode to.
struct Signed24Case {
    std::uint8_t high, mid, low;
    std::int32_t value;
};

class Signed24 : public ::testing::TestWithParam<Signed24Case> {};

TEST_P(Signed24, AboveTwoToTheTwentyThreeIsNegative)
{
    const auto c = GetParam();
    // The free decoder and the image's reader must agree for the same three bytes.
    EXPECT_EQ(decodeSigned24(c.high, c.mid, c.low), c.value);
    RamImage image;
    image.set(0x06, c.high);
    image.set(0x07, c.mid);
    image.set(0x08, c.low);
    EXPECT_EQ(image.readS24(0x06), c.value);
}

// Values above 2^23 have 2^24 subtracted. For example, 0x800001 is 8388609 - 16777216 = -8388607,
// and 0xF9E580 is 16377216 - 16777216 = -400000.
INSTANTIATE_TEST_SUITE_P(Cases, Signed24,
                         ::testing::Values(Signed24Case{0x00, 0x00, 0x00, 0}, Signed24Case{0x06, 0x1A, 0x80, 400000},
                                           Signed24Case{0x7F, 0xFF, 0xFF, 8388607},
                                           Signed24Case{0x80, 0x00, 0x00, 8388608}, // 2^23 itself stays positive
                                           Signed24Case{0x80, 0x00, 0x01, -8388607},
                                           Signed24Case{0xF9, 0xE5, 0x80, -400000},
                                           Signed24Case{0xFF, 0xFF, 0xFF, -1}));

TEST(RamImage, Signed24WriteStoresTwosComplement)
{
    RamImage image;
    for (std::int32_t v : {0, 1, -1, 400000, -400000, 8388607, -8388607}) {
        image.writeS24(0xB9, v);
        EXPECT_EQ(image.readS24(0xB9), v) << v;
    }
    // -1 fills 0xB9..0xBB with 0xFF. 0xBC is still 0 because no earlier write reached it.
    image.writeS24(0xB9, -1);
    EXPECT_EQ(image.at(0xB9), 0xFF);
    EXPECT_EQ(image.at(0xBB), 0xFF);
    EXPECT_EQ(image.at(0xBC), 0x00);
}
