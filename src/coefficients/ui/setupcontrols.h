#pragma once

#include "coefficients/operations/setupcolumns.h"

namespace rx::shell {
class frmTest;
}
namespace rx::workflow {
}

// The step controls of steps 2 and 5 to 7 as a setup record, and back. The
// record's columns are the controls' own values: texts as shown, list
// positions, option buttons.
namespace rx::coefficients::ui {

using coefficients::setupFromControls;

// Copies every column but ID, 输出类型 and EEPROM into its control, in the
// order of the columns, as an operator's entries would: each control's own
// change handler runs, so the point counts enable their cells and the lists
// their twins before the standards and selections that follow are set.
void loadSetupIntoWindow(shell::frmTest &window, const records::CalibrationRecord &setup);

} // namespace rx::coefficients::ui
