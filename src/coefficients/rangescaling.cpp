/*
 * Converts the chip's range-scaling registers to values and back, and computes the scaling that
 * moves the output from a former range to a new one. computeRangeScaling checks its result against
 * what the 24-bit registers can hold back unchanged, and rangeScalingBlocks then encodes an
 * accepted result.
 */
#include "coefficients/rangescaling.h"

#include <cmath>

namespace rx::coefficients {
namespace {

constexpr double kOffsetUnit = 8388608.0; // 2^23
constexpr double kFactorUnit = 65536.0;   // 2^16

Computed<RangeScaling> refused()
{
    return Computed<RangeScaling>::failure(CoefficientFault::ScalingInvalid);
}

} // namespace

double decodeScalingOffset(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    std::int32_t v = decodeUnsigned24(b0, b1, b2);
    // Code 0xFFFFFF becomes −1, so −2^-23, while 0x800000 stays positive and reads as +1.0.
    if (v > 0x800000)
        v -= 0x1000000;
    return v / kOffsetUnit;
}

double decodeScalingFactor(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    return decodeUnsigned24(b0, b1, b2) / kFactorUnit;
}

OutputSpan outputSpan(double lowEnd, double highEnd, double fullScale)
{
    if (!std::isfinite(lowEnd) || !std::isfinite(highEnd) || !std::isfinite(fullScale) || fullScale <= 0 || lowEnd < 0
        || highEnd <= lowEnd || highEnd > fullScale)
        return {};
    // Ends 4 and 20 with full scale 24 give 1/6 and 5/6; any rejected input returns the default
    // span.
    return {lowEnd / fullScale, highEnd / fullScale};
}

Computed<RangeScaling> computeRangeScaling(const RangeScaling &present, const RangeEnds &e, const OutputSpan &span)
{
    const double formerSpan = e.hp0 - e.lp0;
    const double newSpan = e.hp1 - e.lp1;
    if (formerSpan == 0 || newSpan == 0 || present.factor == 0)
        return refused();

    // The chip's output fraction is S·(y − OFF); y is linear in the range
    // quantity, with lp0 at a and hp0 at b. The new pair puts lp1 at a and
    // hp1 at b.
    const double a = span.low;
    const double b = span.high;
    RangeScaling next;
    // With the default span, moving range 0–100 to 0–50 with S = 1 and OFF = 0 gives OFF′ =
    // (1/6·50 + 0) / 100 = 1/12 and S′ = 100 / 50 = 2.
    next.offset =
        (a * (formerSpan - newSpan) + (b - a) * (e.lp1 - e.lp0)) / (present.factor * formerSpan) + present.offset;
    // Residues smaller than one code step become exactly 0.
    if (next.offset > -1.0 / kOffsetUnit && next.offset < 1.0 / kOffsetUnit)
        next.offset = 0;
    next.factor = formerSpan / newSpan * present.factor;

    if (!std::isfinite(next.offset) || !std::isfinite(next.factor))
        return refused();
    if (next.factor < 0 || next.factor > 256 || next.offset < -1 || next.offset > 1)
        return refused();
    // Codes the chip reads back as the same value: offset −(2^23 − 1) … +2^23
    // (0x800000 is +1), factor 0 … 2^24 − 1.
    const double offsetCode = roundHalfEven(next.offset * kOffsetUnit);
    // −2^23 would encode as 0x800000, which the decoding reads back as +1.
    if (offsetCode < -(kOffsetUnit - 1) || offsetCode > kOffsetUnit)
        return refused();
    if (!fitsUnsigned24(next.factor * kFactorUnit))
        return refused();
    return Computed<RangeScaling>::success(next);
}

std::array<RegisterBlock, 2> rangeScalingBlocks(const RangeScaling &scaling)
{
    // Negative offsets wrap to their two's-complement tail, so −2^-23 becomes FF FF FF.
    const auto off = tailEncode24(scaling.offset * kOffsetUnit);
    const auto s = tailEncode24(scaling.factor * kFactorUnit);
    return {RegisterBlock{0xB9, {off[0], off[1], off[2]}}, RegisterBlock{0xBC, {s[0], s[1], s[2]}}};
}

std::array<RegisterBlock, 2> neutralRangeScalingBlocks()
{
    return rangeScalingBlocks(RangeScaling{0.0, 1.0});
}

} // namespace rx::coefficients
