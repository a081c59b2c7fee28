#pragma once

#include "sim/simchipregisters.h"

// The simulated chip's compensation, stated from the chip's side: where each
// quantity sits in the registers, how it is coded, and the arithmetic from a
// raw pressure conversion to the output DAC code. The bench keeps this table
// of its own instead of decoding with the program's encoder, so that a wrong
// address or scale in the program shows as a failed calibration rather than
// being copied into the chip (tests/sim holds the two tables against each
// other).
namespace rx::sim {

enum class FieldCoding {
    Unsigned,
    TwosComplement,
    // Two's complement, except that the lowest code (0x800000 for 24 bits)
    // reads as the positive 2^23: the chip's reading of the scaling offset.
    TwosComplementLowestPositive,
};

// One quantity in consecutive registers, most significant byte first:
// value = code / scale. A field narrower than its bytes occupies the bits
// from `lowBit` upward of the last byte (only the gain shift does).
struct RegisterField {
    int address;
    int width; // bytes, 1–3
    FieldCoding coding;
    double scale;
    int lowBit = 0;
    int bits = 8 * width;
};

namespace compfield {
inline constexpr RegisterField ClampHigh{0xA7, 1, FieldCoding::Unsigned, 1.0}; // h
inline constexpr RegisterField ClampLow{0xA8, 1, FieldCoding::Unsigned, 1.0};  // l
inline constexpr RegisterField Offset{0xA9, 2, FieldCoding::TwosComplement, 0x1p15};
inline constexpr RegisterField CT1{0xAB, 2, FieldCoding::TwosComplement, 0x1p22};
inline constexpr RegisterField CT2{0xAD, 2, FieldCoding::TwosComplement, 0x1p29};
// Unsigned: gains from 1 to 2 would read negative as two's complement.
inline constexpr RegisterField Gain{0xAF, 2, FieldCoding::Unsigned, 0x1p15};
inline constexpr RegisterField STC1{0xB1, 2, FieldCoding::TwosComplement, 0x1p22};
inline constexpr RegisterField STC2{0xB3, 2, FieldCoding::TwosComplement, 0x1p29};
inline constexpr RegisterField KS{0xB5, 2, FieldCoding::TwosComplement, 0x1p15};
inline constexpr RegisterField K3{0xB7, 2, FieldCoding::TwosComplement, 0x1p16}; // "coefficient 9"
inline constexpr RegisterField ScaleOffset{0xB9, 3, FieldCoding::TwosComplementLowestPositive, 0x1p23};
inline constexpr RegisterField ScaleFactor{0xBC, 3, FieldCoding::Unsigned, 0x1p16};
inline constexpr RegisterField DacOffset{0xC5, 2, FieldCoding::TwosComplement, 1.0};     // o
inline constexpr RegisterField DacGain{0xC7, 2, FieldCoding::TwosComplement, 1.0};       // g
inline constexpr RegisterField DigitalOffset{0xC9, 3, FieldCoding::TwosComplement, 1.0}; // OFF, ADC counts
inline constexpr RegisterField FineGain{0xCC, 2, FieldCoding::TwosComplement, 0x1p16};   // S
inline constexpr RegisterField OutputOffset{0xCE, 1, FieldCoding::Unsigned, 128.0};      // OS
inline constexpr RegisterField GainShift{0xD7, 1, FieldCoding::Unsigned, 1.0, 6, 2};     // n, bits 7–6
} // namespace compfield

// The field's code as the chip reads it, and its value (code / scale).
std::int32_t fieldCode(const ChipRegisters &r, const RegisterField &field);
double fieldValue(const ChipRegisters &r, const RegisterField &field);
// Stores round(value · scale) in the field's bits, leaving the other bits of
// its bytes alone. The code wraps if the value does not fit; the presets
// that use this choose values that do.
void putField(ChipRegisters &r, const RegisterField &field, double value);

// Every quantity the compensation reads, decoded with the table above.
struct ChipCompensation {
    int n = 0;      // gain shift
    double S = 0;   // fine gain
    double OFF = 0; // digital offset, ADC counts
    double offset = 0, CT1 = 0, CT2 = 0;
    double gain = 0, STC1 = 0, STC2 = 0;
    double KS = 0, K3 = 0;
    double OS = 0; // output offset
    double scaleOffset = 0;
    double scaleFactor = 1;
    int clampHigh = 0; // h
    int clampLow = 0;  // l
    int dacOffset = 0; // o
    int dacGain = 0;   // g
};
ChipCompensation decodeCompensation(const ChipRegisters &r);

// The values of one conversion along the way.
struct CompensationSteps {
    double X = 0;           // normalised reading
    double y = 0;           // compensated output, full scale 1
    double z = 0;           // after range scaling
    double clamped = 0;     // after the clamps
    double nominalCode = 0; // N
    double dacCode = 0;     // D, limited to 0–65535, not rounded
};

// Reference temperature of the temperature terms, °C.
inline constexpr double compensationReferenceCelsius = 25.0;

// From a raw pressure conversion at the chip temperature to the DAC code:
//   X = 2^n (1 + S)(raw − OFF) / 2^23
//   u = gain (1 + STC1 dT + STC2 dT²) (X − (offset + CT1 dT + CT2 dT²))
//   y = OS + u + KS u² + K3 u³
//   z = scaleFactor (y − scaleOffset), clamped to [128 l, 65535 − 128 h] / 65535
//   N = z · 65536, D = correctedDacCode(N)
CompensationSteps compensate(const ChipCompensation &c, double raw, double celsius);

// The output DAC correction, also applied to a code written straight to the
// DAC: D = (1 + g / 65535)(N − o · 65535 / 32767), limited to 0–65535.
double correctedDacCode(const ChipCompensation &c, double nominalCode);

} // namespace rx::sim
