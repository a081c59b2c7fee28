#pragma once

#include "chip/chipoperationview.h"

#include <QString>
#include <QStringList>

namespace rx::workflow {

using chip::ButtonFace;

// What the workflow steps read from and show on the main window. The step
// controls are the workflow's data (later steps and the record store read
// them), so the steps read texts and selections back through this view too.
// Controls are named as the window names them (workflowcontrols.h); a name
// the view does not know reads as empty / -1 and takes no change.
class WorkflowView : public chip::ChipOperationView {
public:
    // Text of a text box or label, or the shown text of a list.
    virtual QString text(const QString &control) const = 0;
    virtual void setText(const QString &control, const QString &text) = 0;

    // List index (-1 = nothing selected), or 1/0 for a check box or option button.
    virtual int value(const QString &control) const = 0;
    // Selects a list entry or sets a check box / option button. Only the
    // control itself changes; the steps copy to twins themselves.
    virtual void setValue(const QString &control, int value) = 0;
    virtual int entryCount(const QString &list) const = 0;
    // Replaces a list's entries; nothing is selected afterwards.
    virtual void setEntries(const QString &list, const QStringList &entries) = 0;

    virtual ButtonFace buttonFace(const QString &button) const = 0;
    // Enables or disables any control: frames, labels, lists, cells.
    virtual void setControlEnabled(const QString &control, bool enabled) = 0;

    // Timer_adc, Timer_amp, Timer_VOT.
    virtual void setTimerRunning(const QString &timer, bool running) = 0;
    virtual bool isTimerRunning(const QString &timer) const = 0;

    void stopChipPolling() override;
};

} // namespace rx::workflow
