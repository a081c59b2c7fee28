#pragma once

#include "sim/simboard.h"

#include <cstdint>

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

    static constexpr double currentFullScale = 24.0;  // mA
    static constexpr double fiveVoltFullScale = 5.03; // V, both 5 V modes
    static constexpr double tenVoltFullScale = 11.0;  // V

    // Errors drawn from the seed: gain 0.1–0.4 %, offset 0.05–0.2 % of full
    // scale, either sign.
    explicit SimOutputStage(std::uint32_t seed = 1);

    const Errors &errors(Kind kind) const { return kind == Kind::Current ? current_ : voltage_; }
    void setErrors(Kind kind, Errors errors) { (kind == Kind::Current ? current_ : voltage_) = errors; }

    static double fullScale(OutputMode mode);
    static Kind kindOf(OutputMode mode) { return mode == OutputMode::Current ? Kind::Current : Kind::Voltage; }
    // The output for a DAC code; 0 without power. Neither amplifier drives below 0.
    double output(OutputMode mode, int dacCode) const;

private:
    Errors current_;
    Errors voltage_;
};

} // namespace rx::sim
