#pragma once

#include <QString>
#include <QStringList>

namespace rx::coefficients {
class ComputeAndWrite;
}
namespace rx::workflow {
class DacCalibration;
}

namespace rx::verification {

// The calibration part of a certificate (CertificateData::calibration), one
// line each, in the operator's language:
//   - the step-7 point table the coefficients were computed from (the
//     wanted outputs, the raw pressure readings of each temperature row);
//   - the gain shift and the compensation coefficients as written
//     (ComputeAndWrite::accepted() and gainShift());
//   - the output DAC calibration's three readings and its fit.
// `computation` is the last compute-and-write of the session and `dac` the
// step-4 calibration; either may be null or not have run, which the lines
// then say. `unit` is the target's output unit ("mA" or "V"). Free of
// widgets: the window and unattended runs hand in the same objects.
QStringList calibrationSummary(const coefficients::ComputeAndWrite *computation, const workflow::DacCalibration *dac,
                               const QString &unit);

} // namespace rx::verification
