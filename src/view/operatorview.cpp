/*
 * Implements stopChipPolling by switching Timer_adc off through setTimerRunning.
 */
#include "view/operatorview.h"

#include "view/controlnames.h"

namespace rx {

void OperatorView::stopChipPolling()
{
    setTimerRunning(timer::Timer_adc, false);
}

} // namespace rx
