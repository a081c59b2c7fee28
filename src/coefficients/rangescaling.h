#pragma once

#include "coefficients/coefficientfault.h"
#include "coefficients/tailencoding.h"

#include <array>
#include <cstdint>

// Range migration: the chip's output scaling z = S · (y − OFF), held in
// 0xB9–0xBB (OFF, unit 2^-23) and 0xBC–0xBE (S, unsigned, unit 2^-16).
namespace rx::coefficients {

struct RangeScaling {
    double offset = 0; // OFF
    double factor = 1; // S
    bool operator==(const RangeScaling &) const = default;
};

// The program's decoding: codes above 0x800000 are negative, 0x800000 is +1.
double decodeScalingOffset(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);
double decodeScalingFactor(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);

// Former range lp0–hp0 and new range lp1–hp1, in percent.
struct RangeEnds {
    double lp0 = 0;
    double hp0 = 0;
    double lp1 = 0;
    double hp1 = 0;
};

// The outputs the former range's ends stand for, as fractions of the output
// stage's full scale F: low end / F and high end / F. A 4–20 mA loop (F =
// 24 mA) is 1/6 … 5/6, the default.
struct OutputSpan {
    double low = 1.0 / 6.0;
    double high = 5.0 / 6.0;
    bool operator==(const OutputSpan &) const = default;
};
// The span of a target's range ends over its full scale; the default when
// they do not make a rising range inside 0 … F.
OutputSpan outputSpan(double lowEnd, double highEnd, double fullScale);

// New scaling for the new range from the present one, with a = span.low and
// b = span.high: the output that stood for lp1 is to be a, for hp1 b, so
//   OFF′ = (a·(hp0 − lp0) + (b − a)·(lp1 − lp0) − a·(hp1 − lp1)) / (S·(hp0 − lp0)) + OFF,
//          0 when |OFF′| < 2^-23
//   S′   = (hp0 − lp0) / (hp1 − lp1) · S
// which for a 4–20 mA loop is OFF′ = (5·lp1 − hp1 − 5·lp0 + hp0) / (6·S·(hp0 − lp0)) + OFF.
// Refused with ScalingInvalid when a range has equal ends, S is 0, a value is
// not finite, S′ lies outside 0…256 or OFF′ outside −1…1, or either does not
// survive its register (S′ = 256 would wrap to 0, OFF′ = −1 would read +1).
Computed<RangeScaling> computeRangeScaling(const RangeScaling &present, const RangeEnds &ends,
                                           const OutputSpan &span = {});

// Registers 0xB9–0xBB (24-bit tail of OFF·2^23) and 0xBC–0xBE (of S·2^16).
std::array<RegisterBlock, 2> rangeScalingBlocks(const RangeScaling &scaling);

// Offset 0, factor 1: 00 00 00 and 01 00 00.
std::array<RegisterBlock, 2> neutralRangeScalingBlocks();

} // namespace rx::coefficients
