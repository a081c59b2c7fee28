#pragma once

#include "sim/simboard.h"

#include <cstdint>
#include <limits>

namespace rx::sim {

// The board's analog output: the DAC code through a current or a voltage
// amplifier, each with its own gain and offset error (what the output DAC
// calibration removes).
class SimOutputStage {
public:
    enum class Kind { Current, Voltage };
    struct Errors {
        double gain = 0.0;   // relative: 0.005 is +0.5 %
        double offset = 0.0; // in output units: mA or V
    };
    // How the current amplifier turns a DAC code into mA before its own
    // errors, and where its loop driver runs out.
    struct CurrentScale {
        double milliampsPerCode;
        double milliampsAtCodeZero;
        double limitMilliamps;

        double nominal(int code) const { return milliampsPerCode * code + milliampsAtCodeZero; }
    };

    static constexpr double currentFullScale = 24.0;  // mA
    static constexpr double fiveVoltFullScale = 5.03; // V, both 5 V modes
    static constexpr double tenVoltFullScale = 11.0;  // V
    // The chip's and the RX-9K board's current stage: 24 mA over the DAC's
    // whole range, so nothing limits it below the top code.
    static constexpr CurrentScale fullRangeScale{currentFullScale / 65536.0, 0.0,
                                                 std::numeric_limits<double>::infinity()};

    // Errors drawn from the seed: gain 0.1–0.4 %, offset 0.05–0.2 % of 24 mA
    // or 5.03 V, either sign.
    explicit SimOutputStage(std::uint32_t seed = 1, CurrentScale scale = fullRangeScale);

    const Errors &errors(Kind kind) const { return kind == Kind::Current ? current_ : voltage_; }
    void setErrors(Kind kind, Errors errors) { (kind == Kind::Current ? current_ : voltage_) = errors; }
    const CurrentScale &currentScale() const { return scale_; }

    static double fullScale(OutputMode mode);
    static Kind kindOf(OutputMode mode) { return mode == OutputMode::Current ? Kind::Current : Kind::Voltage; }
    // The output for a DAC code; 0 without power. Neither amplifier drives
    // below 0, and the current loop not above its driver's limit.
    double output(OutputMode mode, int dacCode) const;
    // The code that makes the current stage drive `milliamps`, errors included
    // (not rounded, not limited): what a perfect DAC calibration finds.
    double codeForMilliamps(double milliamps) const;

private:
    CurrentScale scale_;
    Errors current_;
    Errors voltage_;
};

} // namespace rx::sim
