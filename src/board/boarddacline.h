#pragma once

#include <QString>

#include <optional>

namespace rx::board {

// The board output's current as a straight line in the DAC code, as the
// board DAC calibrations measure it: current = BoardDacOffset + code × BoardDacSlope.
struct BoardDacLine {
    double BoardDacSlope = 0.0;  // mA per code; 0 until a calibration has run
    double BoardDacOffset = 0.0; // mA at code 0

    // A slope to divide by: set by a calibration, finite and not 0.
    bool isCalibrated() const;
    // The code for a current, unrounded; nothing before a calibration.
    std::optional<double> codeFor(double milliamps) const;
};

// The quick two-point calibration: the codes it drives and the span between them.
inline constexpr int twoPointLowCode = 10922;
inline constexpr int twoPointHighCode = 54612;
inline constexpr int twoPointSpan = twoPointHighCode - twoPointLowCode; // 43690

// The line through the currents measured at the two codes. Nothing when the
// current does not rise with the code (no output, meter not reading), since
// no code could then be computed from it.
std::optional<BoardDacLine> fitTwoPoint(double lowMilliamps, double highMilliamps);

// A code as the panel shows it: the nearest whole number, halves away from zero.
QString codeText(double code);
// A code that the 16-bit DAC word can hold, 0-65535, after rounding.
bool fitsDacWord(double code);

} // namespace rx::board
