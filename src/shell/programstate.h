#pragma once

#include <QString>

namespace rx::shell {

// Program-wide numbers that several steps and windows share for the life of
// the program. The register image joins them when the chip subsystem lands.
struct ProgramState {
    double DAC_HI_OUT = 0.0;   // meter reading at the high point of the last DAC calibration
    qint32 PADC_NOW = 0;       // latest pressure conversion result
    QString ChipID;            // eight hexadecimal digits, empty until known
    bool FactoryInitDone = false;
    double BoardDacSlope = 0.0;
    double BoardDacOffset = 0.0;
};

} // namespace rx::shell
