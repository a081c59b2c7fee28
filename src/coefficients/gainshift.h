#pragma once

#include "coefficients/coefficientfault.h"
#include "coefficients/tailencoding.h"

#include <cstdint>

// The chip's digital front gain and offset, chosen so that temperature row 0
// spreads over X = −0.6 … +0.6 (1.2 times the ADC half scale).
namespace rx::coefficients {

struct GainShift {
    int n = 0;      // gain shift 0–3, 0xD7 bits 7–6
    double S = 0;   // fine gain, −0.5 < S < 0.5
    double OFF = 0; // digital offset in ADC counts
};

// Total gain G = 1.2 · 2^23 / (adcLast − adcFirst) for the row-0 readings
// at the first and last pressure point.
double totalGain(double adcFirst, double adcLast);

// First n of 0…3 with −0.5 < G/2^n − 1 < 0.5 whose S also fits its 16-bit
// register, then S and OFF = adcFirst + 0.6 · 2^23 / ((1 + S) · 2^n).
// GainSetting when no shift fits (span too small or too large, reversed or
// equal readings); ReadingOutOfRange when OFF does not fit 0xC9–0xCB.
Computed<GainShift> searchGainShift(double adcFirst, double adcLast);

// The bytes that carry a gain shift to the chip, in the order they are
// written: 0xD7 (bits 5–0 kept from `imageD7`), 0xC9–0xCB, 0xCC–0xCD.
struct GainShiftRegisters {
    RegisterBlock shift;
    RegisterBlock digitalOffset;
    RegisterBlock fineGain;
};
GainShiftRegisters gainShiftRegisters(const GainShift &shift, std::uint8_t imageD7);

} // namespace rx::coefficients
