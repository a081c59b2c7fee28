/*
 * Chooses the front gain shift, fine gain and digital offset from the row-0 readings and encodes
 * them for the chip. searchGainShift takes the total gain from totalGain and splits it into a
 * power of two and a fine factor. gainShiftRegisters packs the result, keeping the lower six bits
 * of 0xD7 from the image.
 */
#include "coefficients/gainshift.h"

#include <cmath>

namespace rx::coefficients {

double totalGain(double adcFirst, double adcLast)
{
    return 1.2 * 8388608.0 / (adcLast - adcFirst);
}

Computed<GainShift> searchGainShift(double adcFirst, double adcLast)
{
    const double G = totalGain(adcFirst, adcLast); // ±inf or NaN for equal readings: no n fits
    for (int n = 0; n <= 3; ++n) {
        // Example: a span of 0.8 · 2^23 gives G = 1.5. n = 0 yields S = 0.5, which is rejected,
        // and n = 1 yields S = −0.25, which is accepted.
        const double S = G / std::ldexp(1.0, n) - 1.0;
        // S just below 0.5 would round to 0x8000 and read back as −0.5.
        if (!(S > -0.5 && S < 0.5) || !fitsSigned16(S * 65536.0))
            continue;
        // Places adcFirst at X = −0.6: raw − OFF = −0.6 · 2^23 / ((1 + S) · 2^n), which
        // normalisedReading scales to −0.6.
        const double OFF = adcFirst + 0.6 * 8388608.0 / ((1.0 + S) * std::ldexp(1.0, n));
        if (!fitsSigned24(OFF))
            return Computed<GainShift>::failure(CoefficientFault::ReadingOutOfRange);
        return Computed<GainShift>::success(GainShift{n, S, OFF});
    }
    return Computed<GainShift>::failure(CoefficientFault::GainSetting);
}

GainShiftRegisters gainShiftRegisters(const GainShift &shift, std::uint8_t imageD7)
{
    const auto off = tailEncode24(shift.OFF);
    const auto s = tailEncode16(shift.S * 65536.0);
    GainShiftRegisters r;
    r.shift = {0xD7, {static_cast<std::uint8_t>((imageD7 & 0x3F) | ((shift.n & 0x3) << 6))}};
    r.digitalOffset = {0xC9, {off[0], off[1], off[2]}};
    r.fineGain = {0xCC, {s[0], s[1]}};
    return r;
}

} // namespace rx::coefficients
