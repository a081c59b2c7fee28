/*
 * Runs the window's start-up: fills the lists, disables writing, Frame6 and the DA_M box, checks
 * the adapter, then starts Timer1.
 */
#include "rx9k/rx9koperations.h"

#include "rx9k/rx9kcontrols.h"
#include "view/operatorview.h"

namespace rx::rx9k {

void Rx9kOperations::load()
{
    OperatorView &v = session_.view;
    table_.fillLists();
    v.setControlEnabled(control::Command_rx9k_wr, false);
    v.setControlEnabled(control::Frame6, false);
    v.setControlEnabled(control::item(item::dacMid), false);
    adapter_.check();
    v.setTimerRunning(control::Timer1, true);
}

} // namespace rx::rx9k
