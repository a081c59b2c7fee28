/*
 * Fills the table's lists, sets the design tool tip, disables write all and Frame6, searches for
 * the adapter and starts Timer1.
 */
#include "rx40m/rx40moperations.h"

#include "rx40m/rx40mcontrols.h"
#include "rx40m/rx40mtexts.h"
#include "view/operatorview.h"

namespace rx::rx40m {

void Rx40mOperations::load()
{
    OperatorView &v = session_.view;
    table_.fillLists();
    v.setToolTip(control::ComboBox_si, text::sourceTipAtDesign);
    v.setControlEnabled(control::Command_rx9k_wr, false);
    v.setControlEnabled(control::Frame6, false);
    adapter_.Command_vx17_Click();
    v.setTimerRunning(control::Timer1, true);
}

} // namespace rx::rx40m
