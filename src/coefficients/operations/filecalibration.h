#pragma once

#include "coefficients/operations/computeandwrite.h"
#include "coefficients/operations/pointtablefile.h"
#include "view/operatorview.h"

namespace rx::chip {
class OwiAccess;
}

namespace rx::coefficients {

// Compute-and-write from a saved point table, for a bench without the
// window: activate the chip, read its configuration into the image (the
// clamps, the output DAC calibration, the identity the record is kept
// under), then run compute-and-write on the file's table and target.
class FileCalibration {
public:
    enum class Result {
        Done,
        NotBurned,        // coefficients written; burning was off or the burn failed
        NotWritten,       // a coefficient write was answered "Err": nothing burned
        ReadFailed,       // the chip's configuration could not be read: nothing written
        CalibrationFailed // compute-and-write stopped; see computeAndWrite()
    };

    FileCalibration(chip::OwiAccess &owi, OperatorView &view, ComputeAndWrite &computeAndWrite)
        : owi_(owi), view_(view), computeAndWrite_(computeAndWrite)
    {
    }

    Result run(const PointTableFile &file);

    // The outcome of the compute-and-write inside, when it ran.
    std::optional<ComputeAndWrite::Result> computeAndWriteResult() const { return inner_; }

private:
    chip::OwiAccess &owi_;
    OperatorView &view_;
    ComputeAndWrite &computeAndWrite_;
    std::optional<ComputeAndWrite::Result> inner_;
};

} // namespace rx::coefficients
