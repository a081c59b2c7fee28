/*
 * Keeps the step controls in hashes: list entries and selections, free text, button faces,
 * disabled controls and running timers. Alongside are counters and a status history for
 * inspection. refreshOptionPage() unpacks the shared RAM image back into this same view.
 */
#include "workflow/memoryworkflowview.h"

#include "chip/optionlists.h"
#include "workflow/optionpage.h"

namespace rx::workflow {

MemoryWorkflowView::MemoryWorkflowView(chip::RamImage &image) : image_(image)
{
    for (const QString &list : chip::optionListNames()) {
        const std::string name = list.toStdString();
        entries_[list] = chip::optionEntries(name);
        values_[list] = chip::initialSelection(name);
    }
}

QString MemoryWorkflowView::text(const QString &control) const
{
    // A list with no valid selection falls back to the text last stored, or an empty string.
    if (entries_.contains(control)) {
        const int index = values_.value(control, -1);
        const QStringList &list = entries_[control];
        if (index >= 0 && index < list.size())
            return list[index];
    }
    return texts_.value(control);
}

void MemoryWorkflowView::setText(const QString &control, const QString &text)
{
    // A list selects the entry with that text, or shows the text with no
    // entry selected.
    if (entries_.contains(control))
        values_[control] = static_cast<int>(entries_[control].indexOf(text));
    // The text is kept even for a list, so text() can still return it when no entry matched.
    texts_[control] = text;
}

int MemoryWorkflowView::value(const QString &control) const
{
    // Lists default to -1 (no selection); other controls default to 0.
    return values_.value(control, entries_.contains(control) ? -1 : 0);
}

void MemoryWorkflowView::setValue(const QString &control, int value)
{
    // Example: with three entries, 3 or -2 is ignored while -1 clears the selection. Non-list
    // controls take any value.
    if (entries_.contains(control) && (value < -1 || value >= entries_[control].size()))
        return;
    values_[control] = value;
}

int MemoryWorkflowView::entryCount(const QString &list) const
{
    return static_cast<int>(entries_.value(list).size());
}

void MemoryWorkflowView::setEntries(const QString &list, const QStringList &entries)
{
    // New entries clear the selection and any stored text.
    entries_[list] = entries;
    values_[list] = -1;
    texts_.remove(list);
}

ButtonFace MemoryWorkflowView::buttonFace(const QString &button) const
{
    return faces_.value(button, ButtonFace::Face);
}

void MemoryWorkflowView::setButtonFace(const QString &button, ButtonFace face)
{
    faces_[button] = face;
}

void MemoryWorkflowView::setButtonEnabled(const QString &button, bool enabled)
{
    setControlEnabled(button, enabled);
}

void MemoryWorkflowView::setControlEnabled(const QString &control, bool enabled)
{
    if (enabled)
        disabled_.remove(control);
    else
        disabled_.insert(control);
}

void MemoryWorkflowView::setTimerRunning(const QString &timer, bool running)
{
    if (running)
        runningTimers_.insert(timer);
    else
        runningTimers_.remove(timer);
}

bool MemoryWorkflowView::isTimerRunning(const QString &timer) const
{
    return runningTimers_.contains(timer);
}

void MemoryWorkflowView::showStatus(const QString &text)
{
    status_ = text;
    // Repeated statuses are appended too.
    statusHistory_ << text;
}

void MemoryWorkflowView::refreshOptionPage()
{
    ++optionRefreshes_;
    optionpage::unpack(*this, image_);
}

void MemoryWorkflowView::keepResponsive()
{
    // Without a hook this does nothing.
    if (responsiveHook_)
        responsiveHook_();
}

} // namespace rx::workflow
