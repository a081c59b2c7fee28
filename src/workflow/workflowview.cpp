/*
 * Stops chip polling by stopping Timer_adc alone, leaving the other timers as they are.
 */
#include "workflow/workflowview.h"

#include "workflow/workflowcontrols.h"

namespace rx::workflow {

void WorkflowView::stopChipPolling()
{
    setTimerRunning(timer::Timer_adc, false);
}

} // namespace rx::workflow
