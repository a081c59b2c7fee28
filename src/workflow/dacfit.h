#pragma once

#include "workflow/outputtarget.h"

#include <QString>

#include <cstdint>
#include <optional>

// The output DAC calibration's arithmetic: a straight line through the
// readings at the low and high DAC codes, and the chip's offset and gain
// words that move the nominal codes onto the target's nominal outputs.
namespace rx::workflow {

namespace dacpoint {
// Nominal codes: one sixth, one half and five sixths of the DAC range. The
// fit uses them unrounded; the DAC receives them rounded.
inline constexpr double lowNominal = 65536.0 / 6.0;
inline constexpr double highNominal = 5.0 * 65536.0 / 6.0;
inline constexpr int lowCode = 10923;
inline constexpr int middleCode = 32768;
inline constexpr int highCode = 54613;
} // namespace dacpoint

// A meter reply as a reading: a number through and through, rounded to three
// decimals as it is shown. Nothing for "Err" or any other text.
std::optional<double> meterReading(const QString &reply);

// Voltage full scale: 5.03 V when the high reading (DAC_HI_OUT) is at most
// 5, else 11 V.
double voltageFullScale(double highReading);

// The outputs the nominal codes must give: 4 and 20 mA for the current loop,
// one and five sixths of the voltage full scale otherwise.
struct NominalOutputs {
    double low;
    double high;
};
NominalOutputs nominalOutputs(OutputTarget target, double highReading);

struct DacFit {
    enum class Status {
        Ok,
        ZeroSlope,  // both readings equal: the output does not follow the DAC
        ZeroGain,   // no usable gain
        OutOfRange, // a word does not fit 16-bit two's complement
    };
    Status status = Status::Ok;
    double slope = 0;           // k, output per code
    double intercept = 0;       // b, output at code 0
    double lowCode = 0;         // D_lo
    double highCode = 0;        // D_hi
    double gain = 0;            // g
    double offsetWordValue = 0; // unrounded
    double gainWordValue = 0;
    std::int16_t offsetWord = 0; // rounded, halves to even
    std::int16_t gainWord = 0;
};

// M1 and M3 are the readings at the low and high point (already rounded).
DacFit fitDac(double lowReading, double highReading, OutputTarget target);

// A word rounded to the nearest integer with halves to even; nothing when it
// does not fit 16-bit two's complement (rather than wrap into a wrong word).
std::optional<std::int16_t> dacWord(double value);

// The two image bytes of a word, high byte first.
inline std::uint8_t highByte(std::int16_t word)
{
    return static_cast<std::uint8_t>(std::uint16_t(word) >> 8);
}
inline std::uint8_t lowByte(std::int16_t word)
{
    return static_cast<std::uint8_t>(std::uint16_t(word) & 0xFF);
}

} // namespace rx::workflow
