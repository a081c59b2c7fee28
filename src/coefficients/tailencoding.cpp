/*
 * Rounds values half to even and maps them onto 16- or 24-bit register bytes through a 32-bit
 * two's-complement pattern. The range checks use the same rounding, and the decoders read the
 * bytes back. The encoders never check range themselves.
 */
#include "coefficients/tailencoding.h"

#include <cmath>

namespace rx::coefficients {
namespace {

// Low 32 bits of an integral double, as the 32-bit two's-complement pattern.
std::uint32_t low32(double integral)
{
    if (!std::isfinite(integral))
        return 0;
    double wrapped = std::fmod(integral, 4294967296.0); // exact for integral values
    // Moves negatives into 0 … 2^32 − 1, so −1 becomes 0xFFFFFFFF and encodes as all FF bytes.
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return static_cast<std::uint32_t>(wrapped);
}

bool fitsRange(double value, double low, double high)
{
    // Rounded first, so 32767.4 fits a signed 16-bit register, while 32767.5 rounds to 32768 and
    // does not.
    const double r = roundHalfEven(value);
    return std::isfinite(r) && r >= low && r <= high;
}

} // namespace

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5)
        return below + 1;
    if (fraction < 0.5)
        return below;
    // On a tie, 2.5 has floor 2, which is even, so it stays 2; −2.5 has floor −3, which is odd, so
    // it becomes −2.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

std::array<std::uint8_t, 2> tailEncode16(double value)
{
    const std::uint32_t bits = low32(roundHalfEven(value));
    return {static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

std::array<std::uint8_t, 3> tailEncode24(double value)
{
    const std::uint32_t bits = low32(roundHalfEven(value));
    return {static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits)};
}

bool fitsSigned16(double value)
{
    return fitsRange(value, -32768.0, 32767.0);
}
bool fitsUnsigned16(double value)
{
    return fitsRange(value, 0.0, 65535.0);
}
bool fitsSigned24(double value)
{
    return fitsRange(value, -8388608.0, 8388607.0);
}
bool fitsUnsigned24(double value)
{
    return fitsRange(value, 0.0, 16777215.0);
}

std::int32_t decodeSigned16(std::uint8_t high, std::uint8_t low)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((high << 8) | low));
}

std::int32_t decodeUnsigned16(std::uint8_t high, std::uint8_t low)
{
    return (high << 8) | low;
}

std::int32_t decodeSigned24(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    const std::int32_t v = decodeUnsigned24(b0, b1, b2);
    // Unlike decodeScalingOffset, 0x800000 here reads as −2^23.
    return v >= 0x800000 ? v - 0x1000000 : v;
}

std::int32_t decodeUnsigned24(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    return (b0 << 16) | (b1 << 8) | b2;
}

} // namespace rx::coefficients
