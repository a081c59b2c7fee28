#pragma once

#include "coefficients/algorithmtest.h"
#include "coefficients/calibrationinputs.h"
#include "coefficients/coefficientfault.h"
#include "records/calibrationrecord.h"
#include "view/operatorview.h"

#include <optional>

namespace rx {
class Prompt;
}
namespace rx::chip {
class OwiAccess;
}

namespace rx::coefficients {

struct AlgorithmTestInput {
    PointTable table;
    bool readingsPresent = true;
    std::optional<records::OutputType> target; // 10 V counts as none here
    int pressureRateIndex = 0;                 // Combo_odr_p_set's selection
};

// "测试算法": the library-free version of compute-and-write. Offset, gain and
// KS from three points of one temperature by the program's own formulas,
// every temperature coefficient zero, output offset one half; written,
// range scaling reset, option page downloaded and the EEPROM burned. No
// record is stored and no meter timer restarted.
class AlgorithmTestRun {
public:
    enum class Result {
        Done,
        LinkFailed,
        NoOutputMode,
        NoReadings,
        ComputationFailed, // gain search, fewer than three points or no solution: cleaned up
        NotBurned,
    };

    AlgorithmTestRun(chip::OwiAccess &owi, OperatorView &view, Prompt &prompt) : owi_(owi), view_(view), prompt_(prompt)
    {
    }

    // The Click of Command_test.
    Result run(const AlgorithmTestInput &input);

    CoefficientFault fault() const { return fault_; }
    const std::optional<AlgorithmTestResult> &computed() const { return computed_; }

private:
    chip::OwiAccess &owi_;
    OperatorView &view_;
    Prompt &prompt_;
    CoefficientFault fault_ = CoefficientFault::None;
    std::optional<AlgorithmTestResult> computed_;
};

} // namespace rx::coefficients
