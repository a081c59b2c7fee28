/*
 * Turns meter replies into readings, and the low and high readings into the chip's DAC offset and
 * gain words. fitDac() fits a line against the nominal codes, then finds the codes giving the
 * target's nominal outputs. It converts their span and low code into words, stopping with a status
 * at the first step that cannot go on.
 */
#include "workflow/dacfit.h"

#include "workflow/numerictext.h"

#include <cmath>

namespace rx::workflow {

std::optional<double> meterReading(const QString &reply)
{
    const auto value = wholeNumber(reply);
    if (!value)
        return std::nullopt;
    // Rounding through the three-decimal text makes the reading equal the value that is shown.
    return fixedText(*value, 3).toDouble();
}

double voltageFullScale(double highReading)
{
    // Example: a high reading of 4.8 gives 5.03; a reading of 5.2 gives 11.
    return highReading <= 5.0 ? 5.03 : 11.0;
}

NominalOutputs nominalOutputs(OutputTarget target, double highReading)
{
    if (target == OutputTarget::CurrentLoop)
        return {4.0, 20.0};
    const double fs = voltageFullScale(highReading);
    return {0.16666666666666666 * fs, 0.8333333333333334 * fs};
}

std::optional<std::int16_t> dacWord(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // default rounding: halves to even
    // Example: 2.5 rounds to 2 and 3.5 to 4; 32767.5 rounds to 32768 and is refused.
    if (rounded < -32768.0 || rounded > 32767.0)
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

DacFit fitDac(double lowReading, double highReading, OutputTarget target)
{
    using namespace dacpoint;
    DacFit fit;
    fit.slope = (highReading - lowReading) / (highNominal - lowNominal);
    // The finiteness check also stops NaN or infinite readings.
    if (fit.slope == 0.0 || !std::isfinite(fit.slope)) {
        fit.status = DacFit::Status::ZeroSlope;
        return fit;
    }
    fit.intercept = lowReading - fit.slope * lowNominal;
    const NominalOutputs y = nominalOutputs(target, highReading);
    fit.highCode = (y.high - fit.intercept) / fit.slope;
    fit.lowCode = (y.low - fit.intercept) / fit.slope;
    // The code span the chip's gain word refers to is the integer 43691.
    fit.gain = (fit.highCode - fit.lowCode) / 43691.0;
    if (fit.gain == 0.0 || !std::isfinite(fit.gain)) {
        fit.status = DacFit::Status::ZeroGain;
        return fit;
    }
    // Example: current-loop readings of exactly 4 and 20 give intercept 0 and gain about
    // 0.9999924. The word values are then about -0.49998 and -0.375, so both words round to 0.
    fit.gainWordValue = 65535.0 * (fit.gain - 1.0);
    fit.offsetWordValue = 32767.0 * (10922.0 / 65535.0 - fit.lowCode / (65535.0 * fit.gain));
    const auto offset = dacWord(fit.offsetWordValue);
    const auto gain = dacWord(fit.gainWordValue);
    if (!offset || !gain) {
        fit.status = DacFit::Status::OutOfRange;
        return fit;
    }
    fit.offsetWord = *offset;
    fit.gainWord = *gain;
    return fit;
}

} // namespace rx::workflow
