/*
 * Calibrates from a point-table file. run activates the chip and reads every register into the
 * image, so that compute-and-write works from the chip's values. It then fills a
 * ComputeAndWriteInput from the file and the image and runs computeAndWrite_. The inner result is
 * cleared at the start, kept in inner_, and folded into four outcomes.
 */
#include "coefficients/operations/filecalibration.h"

#include "chip/fullread.h"
#include "chip/owiaccess.h"
#include "coefficients/operations/coefficientsteps.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"

namespace rx::coefficients {

FileCalibration::Result FileCalibration::run(const PointTableFile &file)
{
    inner_.reset();
    owi_.link().Comm_Send(cmd::SendAct, wait::SendAct);
    // Everything compute-and-write takes from the image must be the chip's.
    if (chip::FullRead(owi_, view_).OWI_READ_ALL(QStringLiteral("1")) != chip::FullRead::Result::Done)
        return Result::ReadFailed;

    ComputeAndWriteInput input;
    input.table = file.table;
    input.readingsPresent = true;
    input.target = file.target;
    // A file without a DAC high value passes 0.
    input.DAC_HI_OUT = file.dacHigh.value_or(0);
    input.FactoryInitDone = false;
    input.setup = setupRecordFromFile(file, owi_.image());
    inner_ = computeAndWrite_.run(input);
    switch (*inner_) {
    case ComputeAndWrite::Result::Done: return Result::Done;
    case ComputeAndWrite::Result::NotBurned: return Result::NotBurned;
    case ComputeAndWrite::Result::NotWritten: return Result::NotWritten;
    // Every other inner result, LinkFailed and NoDacCalibration included, becomes
    // CalibrationFailed.
    default: return Result::CalibrationFailed;
    }
}

} // namespace rx::coefficients
