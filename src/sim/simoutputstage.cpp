/*
 * Models the board's analog output. The constructor draws a gain and an offset error for the
 * current amplifier and for the voltage amplifier from the seed. output() turns a DAC code into mA
 * or V through the amplifier the mode selects. codeForMilliamps inverts the current path, errors
 * included, to find the code for a target current.
 */
#include "sim/simoutputstage.h"

#include "sim/simnoise.h"

#include <algorithm>

namespace rx::sim {

namespace {
// u below 0.5 gives a negative value and u from 0.5 a positive one. Each half is stretched over
// [lo, hi). For example, u = 0.25 gives -(lo + (hi - lo) * 0.5).
double signedBetween(std::uint32_t seed, std::uint64_t index, double lo, double hi)
{
    const double u = uniformSample(seed, index);
    const double magnitude = lo + (hi - lo) * (u < 0.5 ? u * 2.0 : (u - 0.5) * 2.0);
    return u < 0.5 ? -magnitude : magnitude;
}
} // namespace

SimOutputStage::SimOutputStage(std::uint32_t seed, CurrentScale scale) : scale_(scale)
{
    // Each error uses its own sample index, so the four draws are independent but fixed for a
    // given seed.
    current_.gain = signedBetween(seed, 101, 0.001, 0.004);
    current_.offset = signedBetween(seed, 102, 0.0005, 0.002) * currentFullScale;
    voltage_.gain = signedBetween(seed, 103, 0.001, 0.004);
    // The voltage offset is scaled by the 5 V full scale for every voltage mode, 10 V included.
    voltage_.offset = signedBetween(seed, 104, 0.0005, 0.002) * fiveVoltFullScale;
}

double SimOutputStage::fullScale(OutputMode mode)
{
    switch (mode) {
    case OutputMode::Current: return currentFullScale;
    case OutputMode::Ratiometric5V:
    case OutputMode::Absolute5V: return fiveVoltFullScale;
    case OutputMode::Voltage10V: return tenVoltFullScale;
    case OutputMode::Off: return 0.0;
    }
    // This line is reached only for a value outside the enum.
    return 0.0;
}

double SimOutputStage::output(OutputMode mode, int dacCode) const
{
    if (mode == OutputMode::Off)
        return 0.0;
    const Errors &e = errors(kindOf(mode));
    // Codes are held to the DAC's 16-bit range.
    const int code = std::clamp(dacCode, 0, 65535);
    // The current path uses the board's CurrentScale and is held between 0 and the driver's limit.
    if (mode == OutputMode::Current)
        return std::clamp(scale_.nominal(code) * (1.0 + e.gain) + e.offset, 0.0, scale_.limitMilliamps);
    // Example: 10 V mode at code 32768 gives an ideal of 11.0 * 0.5 = 5.5 V before errors.
    const double ideal = fullScale(mode) * code / 65536.0;
    return std::max(0.0, ideal * (1.0 + e.gain) + e.offset);
}

double SimOutputStage::codeForMilliamps(double milliamps) const
{
    // This undoes the offset, then the gain, then the scale. With fullRangeScale and no errors, 4
    // mA gives 4 / (24 / 65536) ≈ 10922.67.
    const double nominal = (milliamps - current_.offset) / (1.0 + current_.gain);
    return (nominal - scale_.milliampsAtCodeZero) / scale_.milliampsPerCode;
}

} // namespace rx::sim
