/*
 * Checks the conversions between register bytes and the texts shown for them. Clamp levels convert
 * to and from 8-bit codes for each output scale. The offset and gain are read as 24-bit values.
 * The register frames carry fixed captions. Each test either fills a RamImage or calls the
 * converters directly, then compares against fixed texts, so the expected strings pin the rounding
 * and the number of digits.
 */
#include "chip/clamplevels.h"
#include "chip/ramimage.h"
#include "chip/registermap.h"
#include "chip/scaletexts.h"

#include "qstringprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rx::chip;

TEST(ClampTexts, CurrentLoopCodesFromTheImage)
{
    // Only the two clamp bytes are set. The expected texts fit high = full scale × (512 −
    // code)/512 and low = full scale × code/512. With full scale 24, code 32 gives 24 × 480/512 =
    // 22.5, and code 75 gives 24 × 75/512 = 3.515625, shown as 3.516.
    RamImage image;
    image.set(0xA7, 32);
    image.set(0xA8, 75);
    const ClampTexts t = clampTexts(image, clampscale::CurrentLoop);
    EXPECT_EQ(t.high, QStringLiteral("22.500"));
    EXPECT_EQ(t.low, QStringLiteral("3.516"));
}

// One clamp scale with the texts expected for code 0 and code 255 of each list; the high list
// falls from full scale and the low list rises from zero.
struct ListRange {
    double fullScale;
    const char *highFirst, *highLast, *lowFirst, *lowLast;
};

class ClampLists : public ::testing::TestWithParam<ListRange> {};

TEST_P(ClampLists, RunFromFullScaleAndEveryEntryConvertsBackToItsCode)
{
    const ListRange r = GetParam();
    const QStringList high = clampHighEntries(r.fullScale);
    const QStringList low = clampLowEntries(r.fullScale);
    ASSERT_EQ(high.size(), 256);
    ASSERT_EQ(low.size(), 256);
    EXPECT_EQ(high.first(), QString::fromLatin1(r.highFirst));
    EXPECT_EQ(high.last(), QString::fromLatin1(r.highLast));
    EXPECT_EQ(low.first(), QString::fromLatin1(r.lowFirst));
    EXPECT_EQ(low.last(), QString::fromLatin1(r.lowLast));
    // Each parsed text must convert back to its own index, so the three-decimal rounding never
    // moves a level onto a neighbouring code.
    for (int code = 0; code <= 255; ++code) {
        EXPECT_EQ(clampHighCode(high[code].toDouble(), r.fullScale), code) << high[code].toStdString();
        EXPECT_EQ(clampLowCode(low[code].toDouble(), r.fullScale), code) << low[code].toStdString();
    }
}

// For 24, code 255 gives 24 × 257/512 = 12.047 on the high list and 24 × 255/512 = 11.953 on the
// low list; the same factors applied to 11 and 5 give the other rows.
INSTANTIATE_TEST_SUITE_P(Targets, ClampLists,
                         ::testing::Values(ListRange{clampscale::CurrentLoop, "24.000", "12.047", "0.000", "11.953"},
                                           ListRange{clampscale::Voltage10V, "11.000", "5.521", "0.000", "5.479"},
                                           ListRange{clampscale::Absolute5V, "5.000", "2.510", "0.000", "2.490"}));

// Lists built with one full scale are read back with a slightly larger one, 5 and 5.03 per the
// test name. Low entry 0.732 gives 0.732 × 512/5.03 ≈ 74.5, which still rounds to 75. High entry
// 5.000 gives 512 × (1 − 5/5.03) ≈ 3.05, so it maps to code 3, not 0.
TEST(ClampCodes, RatiometricListsBuiltWithFiveConvertWithFivePointZeroThree)
{
    const QStringList high = clampHighEntries(clampscale::Ratiometric5VLists);
    const QStringList low = clampLowEntries(clampscale::Ratiometric5VLists);
    EXPECT_EQ(low[75], QStringLiteral("0.732"));
    EXPECT_EQ(clampLowCode(low[75].toDouble(), clampscale::Ratiometric5V), 75);
    EXPECT_EQ(clampHighCode(high[0].toDouble(), clampscale::Ratiometric5V), 3);
}

TEST(ClampCodes, WorkedLevels)
{
    EXPECT_EQ(clampHighCode(22.5, clampscale::CurrentLoop), 32);
    EXPECT_EQ(clampLowCode(3.516, clampscale::CurrentLoop), 75);
    // 1.611 × 512/11 ≈ 74.98, which rounds to 75.
    EXPECT_EQ(clampLowCode(1.611, clampscale::Voltage10V), 75);
}

TEST(ClampCodes, LevelsThatDoNotMapToAByteAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 30 on a 24 scale gives 512 × (1 − 30/24) = −128 and 6 gives 384, both outside 0–255; a low
    // level of 12.5 gives 12.5 × 512/24 ≈ 266.7.
    EXPECT_FALSE(clampHighCode(30.0, clampscale::CurrentLoop).has_value()); // above full scale
    EXPECT_FALSE(clampHighCode(6.0, clampscale::CurrentLoop).has_value());  // code above 255
    EXPECT_FALSE(clampLowCode(12.5, clampscale::CurrentLoop).has_value());
    EXPECT_FALSE(clampLowCode(-1.0, clampscale::CurrentLoop).has_value());
    EXPECT_FALSE(clampLowCode(nan, clampscale::CurrentLoop).has_value());
    // A zero full scale yields no code at all.
    EXPECT_FALSE(clampLowCode(1.0, 0.0).has_value());
    // Just above full scale still rounds to the nearest code.
    EXPECT_EQ(clampHighCode(24.02, clampscale::CurrentLoop), 0);
}

// Three register bytes, most significant first, are written to both the offset and the gain
// registers, together with the text expected from each reading.
struct ScaleCase {
    std::uint8_t b0, b1, b2;
    const char *offsetText;
    const char *gainText;
};

class ScaleTexts : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTexts, OffsetAndGainAsNumberTexts)
{
    const ScaleCase c = GetParam();
    RamImage image;
    for (int base : {reg::ScaleOffset, reg::ScaleGain}) {
        image.set(base, c.b0);
        image.set(base + 1, c.b1);
        image.set(base + 2, c.b2);
    }
    EXPECT_EQ(scaleOffsetText(image), QString::fromLatin1(c.offsetText));
    EXPECT_EQ(scaleGainText(image), QString::fromLatin1(c.gainText));
}

// The offset reads as a signed 24-bit value over 2^23, except that 0x800000 reads as +1. The gain
// reads as unsigned over 2^16. So 0x800001 gives (0x800001 − 2^24)/2^23 ≈ −0.99999988 for the
// offset and 128 + 1/65536 for the gain.
INSTANTIATE_TEST_SUITE_P(Cases, ScaleTexts,
                         ::testing::Values(ScaleCase{0x00, 0x00, 0x00, "0", "0"},
                                           ScaleCase{0x01, 0x00, 0x00, "0.0078125", "1"},
                                           ScaleCase{0x40, 0x00, 0x00, "0.5", "64"},
                                           ScaleCase{0x80, 0x00, 0x00, "1", "128"}, // 2^23 stays positive
                                           ScaleCase{0x80, 0x00, 0x01, "-0.99999988079071", "128.000015258789"},
                                           ScaleCase{0xFF, 0xFF, 0xFF, "-1.19209289550781e-07", "255.999984741211"}));

TEST(ScaleValues, JustAboveMinusOne)
{
    RamImage image;
    // 0x800001 is the lowest negative offset, one step of 2^−23 above −1; 0xFFFFFF is one step
    // below zero.
    image.writeU24(reg::ScaleOffset, 0x800001);
    const double v = scaleOffsetValue(image);
    EXPECT_GT(v, -1.0);
    EXPECT_LT(v, -0.9999998);
    image.writeU24(reg::ScaleOffset, 0xFFFFFF);
    EXPECT_DOUBLE_EQ(scaleOffsetValue(image), -std::ldexp(1.0, -23));
}

TEST(RegisterFrames, CaptionsAsWritten)
{
    int seen = 0;
    // Captions are compared exactly, spacing and letter case included; seen counts the matches so
    // that a missing frame fails instead of passing silently.
    for (const RegisterFrame &f : registerFrames()) {
        const QString caption = QString::fromUtf8(f.caption.data(), qsizetype(f.caption.size()));
        if (f.address == reg::Status) {
            EXPECT_EQ(caption, QStringLiteral("只读STATUS   0x02"));
            ++seen;
        }
        if (f.address == reg::SysConfig2) {
            EXPECT_EQ(caption, QStringLiteral("SYS_CONFIG2 0XA2"));
            ++seen;
        }
        if (f.address == reg::ClampHigh) {
            EXPECT_EQ(caption, QStringLiteral("CLAMP  0XA7  0XA8"));
            ++seen;
        }
    }
    EXPECT_EQ(seen, 3);
}
