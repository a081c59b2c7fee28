/*
 * Implements the chip's compensation as pure arithmetic: register decoding, normalisation of a raw
 * conversion, the temperature polynomial, range scaling, clamping and the DAC correction.
 * decodeCompensationRegisters turns a 256-byte register image into a CompensationRegisters value.
 * compensate then feeds that value through normalisedReading and compensatedOutput to the DAC
 * code, keeping every intermediate stage.
 */
#include "coefficients/compensationmodel.h"

#include "coefficients/tailencoding.h"

#include <algorithm>
#include <cmath>

namespace rx::coefficients {
namespace {

// Undoes encodeSlot: the two bytes at address and address + 1 become a code, which is divided by
// the scale. For example, offset code 16384 at scale 32768 gives 0.5. The highest byte read is
// 0xB8, inside the span.
double decodeCoefficient(std::span<const std::uint8_t, 256> r, const CoefficientSlot &slot)
{
    const std::uint8_t hi = r[slot.address];
    const std::uint8_t lo = r[slot.address + 1];
    const std::int32_t code = slot.isSigned ? decodeSigned16(hi, lo) : decodeUnsigned16(hi, lo);
    return code / slot.scale;
}

} // namespace

double normalisedReading(int gainShift, double fineGain, double digitalOffset, double raw)
{
    // ldexp(1.0, gainShift) is 2^n. For example, n = 1, S = 0, OFF = 0 and raw = 4194304 give 2 ·
    // 4194304 / 8388608 = 1.0.
    return std::ldexp(1.0, gainShift) * (1.0 + fineGain) * (raw - digitalOffset) / 8388608.0;
}

double compensatedOutput(const CompensationCoefficients &c, double outputOffset, double X, double temperature,
                         double referenceTemperature)
{
    // At the reference temperature dT is 0, so with gain 1, offset 0, X = 0.5, KS = K3 = 0 and OS
    // = 0.5 the output is y = 1.0.
    const double dT = temperature - referenceTemperature;
    const double offsetT = c.offset + c.CT1 * dT + c.CT2 * dT * dT;
    const double gainT = c.gain * (1.0 + c.STC1 * dT + c.STC2 * dT * dT);
    const double u = gainT * (X - offsetT);
    return outputOffset + u + c.KS * u * u + c.K3 * u * u * u;
}

CompensationRegisters decodeCompensationRegisters(std::span<const std::uint8_t, 256> r)
{
    CompensationRegisters d;
    // Only the top two bits carry n, so gainShift is always 0–3.
    d.gainShift = r[0xD7] >> 6;
    d.fineGain = decodeSigned16(r[0xCC], r[0xCD]) / 65536.0;
    d.digitalOffset = decodeSigned24(r[0xC9], r[0xCA], r[0xCB]);

    d.coefficients.offset = decodeCoefficient(r, kOffsetSlot);
    d.coefficients.CT1 = decodeCoefficient(r, kCT1Slot);
    d.coefficients.CT2 = decodeCoefficient(r, kCT2Slot);
    d.coefficients.gain = decodeCoefficient(r, kGainSlot);
    d.coefficients.STC1 = decodeCoefficient(r, kSTC1Slot);
    d.coefficients.STC2 = decodeCoefficient(r, kSTC2Slot);
    d.coefficients.KS = decodeCoefficient(r, kKSSlot);
    d.coefficients.K3 = decodeCoefficient(r, kK3Slot);
    // The byte is OS · 128, so 64 reads back as OS = 0.5.
    d.outputOffset = r[kOutputOffsetRegister] / 128.0;

    // The program's reading of the scaling offset: only codes above 0x800000
    // are negative, so 0x800000 itself is +1.
    std::int32_t off = decodeUnsigned24(r[0xB9], r[0xBA], r[0xBB]);
    if (off > 0x800000)
        off -= 0x1000000;
    d.scaleOffset = off / 8388608.0;
    // Unsigned, so the code 0x010000 reads as factor 1.0.
    d.scaleFactor = decodeUnsigned24(r[0xBC], r[0xBD], r[0xBE]) / 65536.0;

    d.clampHigh = r[0xA7];
    d.clampLow = r[0xA8];
    d.dacOffset = decodeSigned16(r[0xC5], r[0xC6]);
    d.dacGain = decodeSigned16(r[0xC7], r[0xC8]);
    return d;
}

CompensationStages compensate(const CompensationRegisters &reg, double raw, double temperature)
{
    CompensationStages s;
    s.X = normalisedReading(reg.gainShift, reg.fineGain, reg.digitalOffset, raw);
    s.y = compensatedOutput(reg.coefficients, reg.outputOffset, s.X, temperature);
    s.z = reg.scaleFactor * (s.y - reg.scaleOffset);

    // Clamps count in steps of 128 codes out of 65535: clampLow 1 gives low = 128/65535, and
    // clampHigh 1 gives high = 65407/65535.
    const double low = 128.0 * reg.clampLow / 65535.0;
    const double high = (65535.0 - 128.0 * reg.clampHigh) / 65535.0;
    s.clamped = std::max(low, std::min(high, s.z)); // low wins if the clamps cross

    s.nominalCode = s.clamped * 65536.0;
    // The offset o is rescaled from a 32767 base to 65535 codes and the gain applied as 1 +
    // g/65535; with o = g = 0 the corrected code equals the nominal code.
    const double corrected = (1.0 + reg.dacGain / 65535.0) * (s.nominalCode - reg.dacOffset * 65535.0 / 32767.0);
    // A clamped value of 1.0 gives nominal code 65536, which this limits to 65535; fractions are
    // kept.
    s.dacCode = std::clamp(corrected, 0.0, 65535.0);
    return s;
}

} // namespace rx::coefficients
