#pragma once

#include "chip/ramimage.h"

#include <QString>

namespace rx::shell {

// Program-wide numbers that several steps and windows share for the life of
// the program.
struct ProgramState {
    double DAC_HI_OUT = 0.0; // meter reading at the high point of the last DAC calibration
    qint32 PADC_NOW = 0;     // latest pressure conversion result
    QString ChipID;          // eight hexadecimal digits, empty until known
    bool FactoryInitDone = false;
    double BoardDacSlope = 0.0;
    double BoardDacOffset = 0.0;
    // The PC's copy of the chip's registers (ram_image); frmTest sizes it
    // from the program profile. Every part that talks to the chip uses it.
    chip::RamImage ram_image;
};

} // namespace rx::shell
