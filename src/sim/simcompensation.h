#pragma once

#include "sim/simchipregisters.h"

namespace rx::sim {

// The chip's correction settings, decoded from its registers.
struct CompensationSettings {
    int gainShift = 0;        // n, 0xD7 bits 7–6
    double fineGain = 0.0;    // S
    double rawOffset = 0.0;   // OFF, converter counts
    double offset = 0.0, ct1 = 0.0, ct2 = 0.0;
    double gain = 0.0, stc1 = 0.0, stc2 = 0.0;
    double ks = 0.0, k3 = 0.0;
    double outputOffset = 0.0; // OS
    double scaleOffset = 0.0;
    double scaleGain = 0.0;
    int clampHigh = 0;         // h
    int clampLow = 0;          // l
    int dacOffsetWord = 0;     // o
    int dacGainWord = 0;       // g
};

CompensationSettings compensationSettings(const ChipRegisters &registers);

struct CompensationResult {
    double y = 0.0;   // compensated output, before range scaling
    double z = 0.0;   // scaled and clamped output, 0–1 of full scale
    int dacCode = 0;  // corrected output DAC code, 0–65535
};

// From a pressure conversion and the chip temperature to the output DAC code.
// Everything the chip does to a reading happens here, in one place, so the
// model can be shared with the coefficient calculation.
CompensationResult compensate(const CompensationSettings &settings, double raw, double celsius);

} // namespace rx::sim
