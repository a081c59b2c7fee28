#pragma once

#include "board/boarddacline.h"

#include <QString>

#include <optional>

namespace rx {
class OperatorView;
}

namespace rx::boardwindow {

struct BoardSession;

// The two codes a board DAC calibration drives and how long each settles.
struct DacPlan {
    int firstCode;
    int secondCode;
    int settleFirstMs;
    int settleSecondMs;
};

struct DacMeasurement {
    QString firstReading;  // I1 as shown, "0.000", or the reply when no number
    QString secondReading; // I2 likewise
    std::optional<board::BoardDacLine> line;
    double secondMilliamps = 0.0; // I2, the new DAC_HI_OUT, when the line stands
    QString failure;              // why there is no line
    QString lowCode, highCode;    // the codes for 4 and 20 mA, "0"
};

// The measuring part of a board DAC calibration, once the board answers:
// DAC output mode, each code measured after its pause and shown in
// Text_AMP, the progress bar at 30, 60 and 95, and the line through the two
// readings. A reading that is no number, two equal readings, or codes the
// DAC word cannot hold give no line (and a failure text).
DacMeasurement measureDacLine(BoardSession &session, const DacPlan &plan);

// The DAC calibration and the fixed outputs stop the sampling: the
// acquisition button back to its face, Timer_adc stopped, the live values
// dashed, the ammeter read-out running. Step 6's frame stays as it is.
void leaveAcquisitionForOutput(OperatorView &view, const QString &displayControl);
// Write all ends the acquisition and releases the board (command 93).
void leaveAcquisitionAfterWriteAll(BoardSession &session, const QString &displayControl);

// A fixed output once the board answers: the acquisition button flashes
// green as the sampling stops, DAC output mode, a pause, the code to the DAC
// word. False when the board did not take the code.
bool driveDacCode(BoardSession &session, const QString &displayControl, int pauseMs, const QString &code);

} // namespace rx::boardwindow
