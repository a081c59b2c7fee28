/*
 * Decodes the compensation quantities from a register image using the field table in the header,
 * and runs the arithmetic from a raw ADC count and a temperature to an output DAC code. fieldBits
 * gathers a field's raw bits, fieldCode applies its sign coding, fieldValue divides by its scale,
 * and putField does the reverse to build images. compensate ends with correctedDacCode, the same
 * correction that is applied to codes written straight to the DAC.
 */
#include "sim/simcompensation.h"

#include <algorithm>
#include <cmath>

namespace rx::sim {

namespace {

std::uint32_t fieldBits(const ChipRegisters &r, const RegisterField &f)
{
    // Bytes are joined most significant first, with addresses wrapping past 0xFF. The result is
    // then shifted down by lowBit and masked to bits, so for GainShift a byte 0xC0 gives 3.
    std::uint32_t raw = 0;
    for (int k = 0; k < f.width; ++k)
        raw = (raw << 8) | r[(f.address + k) & 0xFF];
    return (raw >> f.lowBit) & ((1u << f.bits) - 1u);
}

} // namespace

std::int32_t fieldCode(const ChipRegisters &r, const RegisterField &f)
{
    const std::uint32_t bits = fieldBits(r, f);
    const std::uint32_t signBit = 1u << (f.bits - 1);
    const auto code = static_cast<std::int32_t>(bits);
    switch (f.coding) {
    case FieldCoding::Unsigned: return code;
    case FieldCoding::TwosComplement: return (bits & signBit) ? code - static_cast<std::int32_t>(signBit << 1) : code;
    // For 24 bits, 0x800000 reads as +8388608 here but as -8388608 under plain two's complement;
    // 0x800001 reads -8388607 under both.
    case FieldCoding::TwosComplementLowestPositive:
        return bits > signBit ? code - static_cast<std::int32_t>(signBit << 1) : code;
    }
    return code;
}

double fieldValue(const ChipRegisters &r, const RegisterField &f)
{
    return fieldCode(r, f) / f.scale;
}

void putField(ChipRegisters &r, const RegisterField &f, double value)
{
    const std::uint32_t mask = ((1u << f.bits) - 1u) << f.lowBit;
    // A negative value rounds to a negative long, and converting it to uint32 keeps its
    // two's-complement bits. Masking then stores the right code for signed fields.
    const auto code = static_cast<std::uint32_t>(std::lround(value * f.scale));
    std::uint32_t raw = 0;
    for (int k = 0; k < f.width; ++k)
        raw = (raw << 8) | r[(f.address + k) & 0xFF];
    raw = (raw & ~mask) | ((code << f.lowBit) & mask);
    // Bytes are written back from the last one upward, one byte per shift, so the bits outside the
    // mask keep their old values.
    for (int k = f.width - 1; k >= 0; --k, raw >>= 8)
        r[(f.address + k) & 0xFF] = static_cast<std::uint8_t>(raw);
}

ChipCompensation decodeCompensation(const ChipRegisters &r)
{
    using namespace compfield;
    ChipCompensation c;
    c.n = fieldCode(r, GainShift);
    c.S = fieldValue(r, FineGain);
    c.OFF = fieldValue(r, DigitalOffset);
    c.offset = fieldValue(r, Offset);
    c.CT1 = fieldValue(r, CT1);
    c.CT2 = fieldValue(r, CT2);
    c.gain = fieldValue(r, Gain);
    c.STC1 = fieldValue(r, STC1);
    c.STC2 = fieldValue(r, STC2);
    c.KS = fieldValue(r, KS);
    c.K3 = fieldValue(r, K3);
    c.OS = fieldValue(r, OutputOffset);
    c.scaleOffset = fieldValue(r, ScaleOffset);
    c.scaleFactor = fieldValue(r, ScaleFactor);
    c.clampHigh = fieldCode(r, ClampHigh);
    c.clampLow = fieldCode(r, ClampLow);
    c.dacOffset = fieldCode(r, DacOffset);
    c.dacGain = fieldCode(r, DacGain);
    return c;
}

CompensationSteps compensate(const ChipCompensation &c, double raw, double celsius)
{
    CompensationSteps s;
    s.X = std::ldexp(1.0, c.n) * (1.0 + c.S) * (raw - c.OFF) / 0x1p23;

    const double dT = celsius - compensationReferenceCelsius;
    const double offsetT = c.offset + c.CT1 * dT + c.CT2 * dT * dT;
    const double gainT = c.gain * (1.0 + c.STC1 * dT + c.STC2 * dT * dT);
    const double u = gainT * (s.X - offsetT);
    s.y = c.OS + u + c.KS * u * u + c.K3 * u * u * u;

    s.z = c.scaleFactor * (s.y - c.scaleOffset);
    // With l = h = 0 the window is [0, 1]; l = 2 raises the floor to 256/65535.
    const double low = 128.0 * c.clampLow / 65535.0;
    const double high = (65535.0 - 128.0 * c.clampHigh) / 65535.0;
    s.clamped = std::max(low, std::min(high, s.z)); // the low clamp wins if they cross

    // A clamped value of 1 gives 65536, one above the DAC range; correctedDacCode then limits it
    // to 65535.
    s.nominalCode = s.clamped * 65536.0;
    s.dacCode = correctedDacCode(c, s.nominalCode);
    return s;
}

double correctedDacCode(const ChipCompensation &c, double nominalCode)
{
    // With g = o = 0 the code passes through unchanged, apart from the 0–65535 limit.
    const double corrected = (1.0 + c.dacGain / 65535.0) * (nominalCode - c.dacOffset * 65535.0 / 32767.0);
    return std::clamp(corrected, 0.0, 65535.0);
}

} // namespace rx::sim
