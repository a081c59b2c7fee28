#pragma once

#include <QString>
#include <QStringList>

namespace rx {

// A step button's background: normal face (not done or reset), green (done), red (failed).
enum class ButtonFace { Face, Green, Red };

// Everything an operation shows the operator or reads back from the window,
// by control name (controlnames.h): texts, list selections, button colours,
// enabled states, timers, the status text, the progress bar and messages that
// need acknowledging. The window implements it on its controls; the memory
// view keeps the same state as plain data for the command line and tests. A
// name that names no control is an error (reported, and fatal in debug
// builds), never silently skipped.
class OperatorView {
public:
    virtual ~OperatorView() = default;

    // Text of a text box or label, or the shown text of a list.
    virtual QString text(const QString &control) const = 0;
    // Sets a text box's or label's text; a list selects the entry with that
    // text (an editable list shows the text as it stands).
    virtual void setText(const QString &control, const QString &text) = 0;
    // List index (-1 = nothing selected), 1/0 for a check box or option
    // button, or a progress bar's value.
    virtual int value(const QString &control) const = 0;
    // Selects a list entry, sets a check box / option button or a progress
    // bar. Only the
    // control itself changes; callers copy to twins themselves.
    virtual void setValue(const QString &control, int value) = 0;
    virtual int entryCount(const QString &list) const = 0;
    // Replaces a list's entries; nothing is selected afterwards.
    virtual void setEntries(const QString &list, const QStringList &entries) = 0;

    // A control's tool tip.
    virtual QString toolTip(const QString &control) const = 0;
    virtual void setToolTip(const QString &control, const QString &tip) = 0;

    virtual ButtonFace buttonFace(const QString &button) const = 0;
    virtual void setButtonFace(const QString &button, ButtonFace face) = 0;
    // Enables or disables any control: buttons, frames, labels, lists.
    virtual void setControlEnabled(const QString &control, bool enabled) = 0;
    virtual bool isControlEnabled(const QString &control) const = 0;
    void setButtonEnabled(const QString &button, bool enabled) { setControlEnabled(button, enabled); }

    // Timer_adc, Timer_amp, Timer_VOT.
    virtual void setTimerRunning(const QString &timer, bool running) = 0;
    virtual bool isTimerRunning(const QString &timer) const = 0;
    // Stops Timer_adc, whose chip polling must not interleave with an operation.
    void stopChipPolling();

    // The first panel of the status bar.
    virtual void showStatus(const QString &text) = 0;
    virtual QString statusText() const = 0;
    // A message the operator acknowledges (a modal box in the window).
    virtual void showMessage(const QString &text) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;

    // The Click of Command_ram_bg: the grid shows the image again.
    virtual void refreshRegisterGrid() = 0;
    // The Click of Command_ram_xuxiang: the option page shows the image again.
    virtual void refreshOptionPage() = 0;
    // Between retries, pauses and test cycles: the window paints and takes
    // the clicks an operation may be stopped by.
    virtual void keepResponsive() = 0;
};

} // namespace rx
