/*
 * Carries the chip operations' view calls to the main window. Button faces become step states,
 * while enabling, status, progress and Timer_adc go to window controls. Grid refresh, option-page
 * refresh and responsiveness go to optional callbacks the owner sets.
 */
#include "chip/ui/windowchipview.h"

#include "shell/frmtest.h"
#include "shell/guardedtimer.h"
#include "shell/stepstate.h"

#include <QProgressBar>

namespace rx::chip::ui {

void WindowChipView::setButtonFace(const QString &button, ButtonFace face)
{
    // Green maps to Done, Red to Failed, and any other face to the plain Face state.
    const shell::StepState state = face == ButtonFace::Green ? shell::StepState::Done
                                   : face == ButtonFace::Red ? shell::StepState::Failed
                                                             : shell::StepState::Face;
    shell::setStepState(window_.control(button), state);
}

void WindowChipView::setButtonEnabled(const QString &button, bool enabled)
{
    // A button name that matches no control is ignored.
    if (QWidget *w = window_.control(button))
        w->setEnabled(enabled);
}

void WindowChipView::showStatus(const QString &text)
{
    window_.showStatus(text);
}

void WindowChipView::setProgressMaximum(int maximum)
{
    window_.progressBar()->setMaximum(maximum);
}

void WindowChipView::setProgressValue(int value)
{
    window_.progressBar()->setValue(value);
}

void WindowChipView::stopChipPolling()
{
    if (auto *timer = window_.control<shell::GuardedTimer>(QStringLiteral("Timer_adc")))
        timer->stop();
}

void WindowChipView::refreshRegisterGrid()
{
    // With no callback set, the refresh does nothing.
    if (onRefreshGrid)
        onRefreshGrid();
}

void WindowChipView::refreshOptionPage()
{
    if (onRefreshOptions)
        onRefreshOptions();
}

void WindowChipView::keepResponsive()
{
    if (onKeepResponsive)
        onKeepResponsive();
    else
        window_.guard().pumpEvents();
}

} // namespace rx::chip::ui
