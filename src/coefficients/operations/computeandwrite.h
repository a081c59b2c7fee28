#pragma once

#include "coefficients/calibrationinputs.h"
#include "coefficients/coefficientcalculator.h"
#include "coefficients/coefficientfault.h"
#include "coefficients/coefficientsearch.h"
#include "coefficients/gainshift.h"
#include "records/calibrationrecord.h"
#include "view/operatorview.h"

#include <QString>

#include <optional>

namespace rx {
class Prompt;
}
namespace rx::chip {
class OwiAccess;
}
namespace rx::records {
class RecordRepository;
}

namespace rx::coefficients {

// What compute-and-write reads from the window when it starts.
struct ComputeAndWriteInput {
    PointTable table;                          // step 7, each cell by the leading-number rule
    bool readingsPresent = true;               // element 0 of Text_temp_0 is not empty
    std::optional<records::OutputType> target; // the green button of step 2, nothing when none
    double DAC_HI_OUT = 0;
    bool FactoryInitDone = false;
    // The step controls for the calibration record (its id is ignored);
    // its P_OSR is also the rate Combo_odr_p_shidi takes after the write.
    records::CalibrationRecord setup;
};

// The table's numbers and whether its first reading is there, from a record
// of the step controls (the window's own setup record, or a stored one).
struct PointTableFromSetup {
    PointTable table;
    bool readingsPresent = false;
};
PointTableFromSetup pointTableFromSetup(const records::CalibrationRecord &setup);

// Step 8, "计算写入": the chip's digital gain and offset from the readings,
// the compensation coefficients from the calculation library (trying output
// offsets 0 … 127/128 until the offset fits), every result checked against
// its register, written, the range scaling reset, the calibration record
// stored under ChipID, the option page downloaded and the EEPROM burned.
class ComputeAndWrite {
public:
    enum class Result {
        Done,
        LinkFailed, // the chip did not answer: Command_XUJS red
        NoOutputMode,
        NoReadings,
        NoDacCalibration,  // voltage target without DAC calibration or factory initialisation
        ComputationFailed, // gain search, library or a range check: cleaned up, no coefficient written
        NotBurned,         // coefficients written (and, unless burning is off, the burn failed)
        NotWritten,        // a register write was answered "Err": nothing burned
    };

    // `records` may be null: no calibration record is kept then.
    ComputeAndWrite(chip::OwiAccess &owi, CoefficientCalculator &calculator, OperatorView &view, Prompt &prompt,
                    records::RecordRepository *records);

    // Off only for the command line's check run: everything up to the record,
    // then the chip keeps the coefficients in its working registers.
    void setBurnEnabled(bool burn) { burn_ = burn; }

    // The Click of Command_XUJS.
    Result run(const ComputeAndWriteInput &input);

    // What the last run computed; kept between runs like the window's copies.
    CoefficientFault fault() const { return fault_; }
    const std::optional<GainShift> &gainShift() const { return shift_; }
    const CalibratePInput &arrays() const { return arrays_; } // Y, TP, X (OS of the accepted call)
    const std::optional<AcceptedCoefficients> &accepted() const { return accepted_; }
    // The step-7 point table the accepted coefficients were computed from.
    const std::optional<PointTable> &table() const { return table_; }
    const QString &ChipID() const { return ChipID_; }
    bool recordStored() const { return recordStored_; }

private:
    void writeCoefficients(const AcceptedCoefficients &accepted);

    chip::OwiAccess &owi_;
    CoefficientCalculator &calculator_;
    OperatorView &view_;
    Prompt &prompt_;
    records::RecordRepository *records_;
    bool burn_ = true;

    CoefficientFault fault_ = CoefficientFault::None;
    std::optional<GainShift> shift_;
    CalibratePInput arrays_;
    std::optional<AcceptedCoefficients> accepted_;
    std::optional<PointTable> table_;
    QString ChipID_;
    bool recordStored_ = false;
};

} // namespace rx::coefficients
