/*
 * Implements the coefficient writers' view by forwarding each call to one of two views. Display,
 * progress and chip calls go through the chip page's own view. Texts, timers and list selections
 * go through the workflow view. The two factory-initialisation steps go to callbacks that the
 * window assigns. No state is kept beyond the two references, so every call acts on the window at
 * once.
 */
#include "coefficients/ui/windowcoefficientview.h"

#include "chip/ui/chippage.h"
#include "workflow/optionpage.h"
#include "workflow/ui/windowworkflowview.h"

namespace rx::coefficients::ui {

void WindowCoefficientView::setButtonFace(const QString &button, chip::ButtonFace face)
{
    chipPage_.view().setButtonFace(button, face);
}

void WindowCoefficientView::setButtonEnabled(const QString &button, bool enabled)
{
    chipPage_.view().setButtonEnabled(button, enabled);
}

void WindowCoefficientView::showStatus(const QString &text)
{
    chipPage_.view().showStatus(text);
}

void WindowCoefficientView::setProgressMaximum(int maximum)
{
    chipPage_.view().setProgressMaximum(maximum);
}

void WindowCoefficientView::setProgressValue(int value)
{
    chipPage_.view().setProgressValue(value);
}

void WindowCoefficientView::stopChipPolling()
{
    chipPage_.view().stopChipPolling();
}

void WindowCoefficientView::refreshRegisterGrid()
{
    chipPage_.view().refreshRegisterGrid();
}

void WindowCoefficientView::refreshOptionPage()
{
    chipPage_.view().refreshOptionPage();
}

void WindowCoefficientView::keepResponsive()
{
    chipPage_.view().keepResponsive();
}

void WindowCoefficientView::setText(const QString &textBox, const QString &text)
{
    workflowView_.setText(textBox, text);
}

void WindowCoefficientView::setValue(const QString &list, int index)
{
    // Goes through selectWithTwin rather than the workflow view directly, so that a list's twin is
    // moved to the same index.
    workflow::optionpage::selectWithTwin(workflowView_, list, index);
}

void WindowCoefficientView::setTimerRunning(const QString &timer, bool running)
{
    workflowView_.setTimerRunning(timer, running);
}

void WindowCoefficientView::downloadOptionPage()
{
    // Runs the chip page's button Click handler, so the download does exactly what pressing that
    // button does.
    chipPage_.Command_gengxin_ram_Click();
}

void WindowCoefficientView::applyFactorySettings()
{
    // An unassigned callback makes this step do nothing instead of throwing
    // std::bad_function_call.
    if (onApplyFactorySettings)
        onApplyFactorySettings();
}

void WindowCoefficientView::runComputeAndWrite()
{
    if (onComputeAndWrite)
        onComputeAndWrite();
}

} // namespace rx::coefficients::ui
