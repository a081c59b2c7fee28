/*
 * Tests that decodeCompensationRegisters turns a 256-byte register image into scaled, signed
 * fields, and that compensate and compensatedOutput carry a raw reading and a temperature through
 * the compensation chain. Images start zeroed and are filled with put, so any register left
 * unwritten reads as zero. sampleChip gives a known baseline that later tests overwrite register
 * by register before decoding again. Expected values are exact fractions or traced arithmetic, so
 * EXPECT_DOUBLE_EQ can compare them.
 */
#include "coefficients/compensationmodel.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace rx::coefficients {
namespace {

using Image = std::array<std::uint8_t, 256>;

// Writes the bytes at consecutive addresses, most significant first; OFF {0x00, 0x01, 0x00} reads
// as 256. Nothing checks bounds, so the address plus the byte count must stay within 256.
void put(Image &image, int address, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        image[address++] = static_cast<std::uint8_t>(b);
}

// A chip with a hand-decodable set of registers; neutral scaling, open clamps.
Image sampleChip()
{
    // Value-initialised, so the clamp registers 0xA7 and 0xA8 stay 0; the walk-through relies on
    // this for its upper clamp at exactly 1.0.
    Image r{};
    // Only the top two bits carry the shift: 0x45 has 01 there, giving n = 1.
    put(r, 0xD7, {0x45});             // n = 1, low bits unrelated
    put(r, 0xCC, {0x10, 0x00});       // S = 0.0625
    put(r, 0xC9, {0x00, 0x01, 0x00}); // OFF = 256
    put(r, 0xA9, {0x08, 0x00});       // offset = 0.0625
    put(r, 0xAF, {0x40, 0x00});       // gain = 0.5
    put(r, 0xB5, {0x10, 0x00});       // KS = 0.125
    put(r, 0xCE, {64});               // OS = 0.5
    put(r, 0xBC, {0x01, 0x00, 0x00}); // factor 1
    return r;
}

// Each expectation pins one register's sign and divisor. For example, fineGain 0xC000 is signed
// −16384 over 2^16, giving −0.25, while gain 0xC000 is unsigned 49152 over 2^15, giving 1.5.
TEST(CompensationModel, DecodesEveryRegisterWithItsScaleAndSign)
{
    Image r{};
    // 0xC0 has both top bits set, so gainShift reads 3.
    put(r, 0xD7, {0xC0});
    put(r, 0xCC, {0xC0, 0x00});
    put(r, 0xC9, {0xFF, 0xFF, 0xFF});
    put(r, 0xA9, {0x80, 0x00});
    put(r, 0xAB, {0x04, 0x00});
    put(r, 0xAD, {0xFF, 0xFF});
    put(r, 0xAF, {0xC0, 0x00});
    put(r, 0xB1, {0xFC, 0x00});
    put(r, 0xB3, {0x00, 0x01});
    put(r, 0xB5, {0xFF, 0xFF});
    put(r, 0xB7, {0x80, 0x00});
    put(r, 0xCE, {127});
    put(r, 0xB9, {0x80, 0x00, 0x00});
    put(r, 0xBC, {0x00, 0x80, 0x00});
    put(r, 0xA7, {3});
    put(r, 0xA8, {4});
    put(r, 0xC5, {0xFF, 0xFB});
    put(r, 0xC7, {0x00, 0x41});

    // More worked divisors: CT1 1024 / 2^22, CT2 and STC2 over 2^29, KS over 2^15, K3 0x8000 =
    // −32768 over 2^16 = −0.5. OS is over 128, scaleFactor 0x008000 over 2^16 = 0.5, and the
    // clamps and DAC words are raw integers.
    const CompensationRegisters d = decodeCompensationRegisters(r);
    EXPECT_EQ(d.gainShift, 3);
    EXPECT_DOUBLE_EQ(d.fineGain, -0.25);
    EXPECT_DOUBLE_EQ(d.digitalOffset, -1);
    EXPECT_DOUBLE_EQ(d.coefficients.offset, -1.0);
    EXPECT_DOUBLE_EQ(d.coefficients.CT1, 1024.0 / 4194304.0);
    EXPECT_DOUBLE_EQ(d.coefficients.CT2, -1.0 / 536870912.0);
    EXPECT_DOUBLE_EQ(d.coefficients.gain, 1.5); // unsigned: 0…2
    EXPECT_DOUBLE_EQ(d.coefficients.STC1, -1024.0 / 4194304.0);
    EXPECT_DOUBLE_EQ(d.coefficients.STC2, 1.0 / 536870912.0);
    EXPECT_DOUBLE_EQ(d.coefficients.KS, -1.0 / 32768.0);
    EXPECT_DOUBLE_EQ(d.coefficients.K3, -0.5);
    EXPECT_DOUBLE_EQ(d.outputOffset, 127.0 / 128.0);
    EXPECT_DOUBLE_EQ(d.scaleOffset, 1.0); // 0x800000 reads as +1
    EXPECT_DOUBLE_EQ(d.scaleFactor, 0.5);
    EXPECT_EQ(d.clampHigh, 3);
    EXPECT_EQ(d.clampLow, 4);
    EXPECT_EQ(d.dacOffset, -5);
    EXPECT_EQ(d.dacGain, 65);

    // An all-ones offset is −1 in 24 bits, giving −2^−23; only 0x800000 is read as +1.
    put(r, 0xB9, {0xFF, 0xFF, 0xFF});
    EXPECT_DOUBLE_EQ(decodeCompensationRegisters(r).scaleOffset, -1.0 / 8388608.0);
}

// Trace with sampleChip: X = 1.0625, u = gain·(X − offset) = 0.5·1.0 = 0.5, y = OS + u + KS·u² =
// 1.03125. Scale factor 1 and offset 0 leave z = y. With clamp byte 0 the high limit is
// 65535/65535 = 1.
TEST(CompensationModel, WalksAConversionThroughAllSteps)
{
    Image r = sampleChip();
    const double raw = 256 + 4194304; // X = 2 · 1.0625 · 2^22 / 2^23 = 1.0625
    CompensationStages s = compensate(decodeCompensationRegisters(r), raw, 25.0);
    EXPECT_DOUBLE_EQ(s.X, 1.0625);
    EXPECT_DOUBLE_EQ(s.y, 0.5 + 0.5 + 0.125 * 0.25); // u = 0.5
    EXPECT_DOUBLE_EQ(s.z, s.y);
    EXPECT_DOUBLE_EQ(s.clamped, 1.0);     // upper clamp at h = 0
    // The nominal code is clamped·65536, so 1.0 gives 65536, which is held to the 16-bit maximum.
    EXPECT_DOUBLE_EQ(s.dacCode, 65535.0); // N = 65536 limited

    put(r, 0xB9, {0x10, 0x00, 0x00}); // off = 0.125
    put(r, 0xBC, {0x00, 0x80, 0x00}); // s = 0.5
    s = compensate(decodeCompensationRegisters(r), raw, 25.0);
    EXPECT_DOUBLE_EQ(s.z, 0.5 * (1.03125 - 0.125));
    EXPECT_DOUBLE_EQ(s.clamped, 0.453125);
    // 0.453125 · 65536 = 29696. With DAC gain and offset both zero, dacCode equals nominalCode.
    EXPECT_DOUBLE_EQ(s.nominalCode, 29696.0);
    EXPECT_DOUBLE_EQ(s.dacCode, 29696.0);

    put(r, 0xC7, {0x7F, 0xFF}); // g = 32767
    put(r, 0xC5, {0x00, 0x01}); // o = 1
    s = compensate(decodeCompensationRegisters(r), raw, 25.0);
    // The DAC word applies (1 + g/65535) · (N − o·65535/32767), as the expectation shows for g =
    // 32767 and o = 1.
    EXPECT_DOUBLE_EQ(s.dacCode, (1 + 32767.0 / 65535.0) * (29696.0 - 65535.0 / 32767.0));
}

// Clamp bytes scale by 128: high 10 gives (65535 − 1280)/65535, low 100 gives 12800/65535.
TEST(CompensationModel, ClampsAtTheConfiguredLevels)
{
    Image r = sampleChip();
    put(r, 0xA7, {10});  // high (65535 − 1280) / 65535
    put(r, 0xA8, {100}); // low 12800 / 65535
    const CompensationRegisters d = decodeCompensationRegisters(r);
    const double high = (65535.0 - 1280.0) / 65535.0;
    const double low = 12800.0 / 65535.0;
    // The walk-through's y = 1.03125 lands above the high clamp.
    EXPECT_DOUBLE_EQ(compensate(d, 256 + 4194304, 25).clamped, high);
    // X = −1 → u = −0.53125 → y below the low clamp
    EXPECT_DOUBLE_EQ(compensate(d, 256 - 8388608.0 / 2.125, 25).clamped, low);
}

// compensatedOutput takes dT = T − 25. Offset and gain each get a quadratic in dT, then the output
// is OS + u + KS·u² + K3·u³.
TEST(CompensationModel, TemperatureMovesOffsetAndGain)
{
    CompensationCoefficients c;
    c.offset = 0.1;
    c.CT1 = 0.001;
    c.CT2 = 0.00002;
    c.gain = 0.6;
    c.STC1 = -0.002;
    c.STC2 = 0.00001;
    c.KS = 0.05;
    c.K3 = -0.02;
    const double dT = 60.0; // at 85 °C
    const double offsetT = 0.1 + 0.001 * dT + 0.00002 * dT * dT;
    const double gainT = 0.6 * (1 - 0.002 * dT + 0.00001 * dT * dT);
    const double u = gainT * (0.4 - offsetT);
    EXPECT_DOUBLE_EQ(compensatedOutput(c, 0.25, 0.4, 85.0), 0.25 + u + 0.05 * u * u - 0.02 * u * u * u);
    // At the reference temperature only the reference coefficients count.
    const double u25 = 0.6 * (0.4 - 0.1);
    // At 25 °C, dT = 0, so CT1, CT2, STC1 and STC2 drop out; OS is passed as 0 here.
    EXPECT_DOUBLE_EQ(compensatedOutput(c, 0, 0.4, 25.0), u25 + 0.05 * u25 * u25 - 0.02 * u25 * u25 * u25);
}

} // namespace
} // namespace rx::coefficients
