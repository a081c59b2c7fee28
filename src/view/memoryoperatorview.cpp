/*
 * Keeps each control's state in hashes keyed by control name: texts, tool tips, integer values,
 * list entries and button faces, plus sets of disabled controls and running timers. Most control
 * accessors call check first, which sends unknown names to reportUnknown and returns a neutral
 * result. A list's value is its selected entry index, -1 for none, and its text is the selected
 * entry when one is selected, otherwise the stored text. Status texts, messages, progress and
 * refresh counts are only recorded, for tests to read back.
 */
#include "view/memoryoperatorview.h"

#include "view/controlnames.h"

namespace rx {

bool MemoryOperatorView::check(const QString &control, const char *what) const
{
    // names_ points at the catalogue passed to the constructor, which must outlive this view.
    if (names_->isKnown(control))
        return true;
    control::reportUnknown(control, what);
    return false;
}

QString MemoryOperatorView::text(const QString &control) const
{
    if (!check(control, "text"))
        return {};
    if (entries_.contains(control)) {
        // A list with no stored selection reads -1, so text() falls back to texts_.
        const int index = values_.value(control, -1);
        const QStringList &list = entries_[control];
        if (index >= 0 && index < list.size())
            return list[index];
    }
    return texts_.value(control);
}

void MemoryOperatorView::setText(const QString &control, const QString &text)
{
    if (!check(control, "setText"))
        return;
    // A list selects the entry with that text, or shows the text with no
    // entry selected.
    if (entries_.contains(control))
        values_[control] = static_cast<int>(entries_[control].indexOf(text));
    texts_[control] = text;
}

QString MemoryOperatorView::toolTip(const QString &control) const
{
    return check(control, "toolTip") ? toolTips_.value(control) : QString();
}

void MemoryOperatorView::setToolTip(const QString &control, const QString &tip)
{
    if (check(control, "setToolTip"))
        toolTips_[control] = tip;
}

int MemoryOperatorView::value(const QString &control) const
{
    if (!check(control, "value"))
        return -1;
    // Unset lists read -1 (nothing selected); other unset controls read 0.
    return values_.value(control, entries_.contains(control) ? -1 : 0);
}

void MemoryOperatorView::setValue(const QString &control, int value)
{
    if (!check(control, "setValue"))
        return;
    // A list accepts only -1 up to its entry count - 1; with 3 entries, setValue(3) is ignored.
    // Other controls take any value.
    if (entries_.contains(control) && (value < -1 || value >= entries_[control].size()))
        return;
    values_[control] = value;
}

int MemoryOperatorView::entryCount(const QString &list) const
{
    if (!check(list, "entryCount"))
        return 0;
    return static_cast<int>(entries_.value(list).size());
}

void MemoryOperatorView::setEntries(const QString &list, const QStringList &entries)
{
    if (!check(list, "setEntries"))
        return;
    // New entries clear the selection and any stored text, so text() reads empty until something
    // is selected or set.
    entries_[list] = entries;
    values_[list] = -1;
    texts_.remove(list);
}

void MemoryOperatorView::fillList(const QString &list, const QStringList &entries, int selected)
{
    setEntries(list, entries);
    // Order matters: setEntries resets the selection to -1, so setValue must come after it; an
    // out-of-range selected leaves it at -1.
    setValue(list, selected);
}

ButtonFace MemoryOperatorView::buttonFace(const QString &button) const
{
    if (!check(button, "buttonFace"))
        return ButtonFace::Face;
    return faces_.value(button, ButtonFace::Face);
}

void MemoryOperatorView::setButtonFace(const QString &button, ButtonFace face)
{
    if (check(button, "setButtonFace"))
        faces_[button] = face;
}

void MemoryOperatorView::setControlEnabled(const QString &control, bool enabled)
{
    if (!check(control, "setControlEnabled"))
        return;
    // Being enabled means being absent from disabled_, which is why controls start enabled.
    if (enabled)
        disabled_.remove(control);
    else
        disabled_.insert(control);
}

void MemoryOperatorView::setTimerRunning(const QString &timer, bool running)
{
    if (!check(timer, "setTimerRunning"))
        return;
    if (running)
        runningTimers_.insert(timer);
    else
        runningTimers_.remove(timer);
}

bool MemoryOperatorView::isTimerRunning(const QString &timer) const
{
    // The && short-circuits, so an unknown timer is reported and reads as not running.
    return check(timer, "isTimerRunning") && runningTimers_.contains(timer);
}

void MemoryOperatorView::showStatus(const QString &text)
{
    status_ = text;
    // status_ keeps only the latest text while statusHistory_ keeps every one in order.
    statusHistory_ << text;
}

void MemoryOperatorView::showMessage(const QString &text)
{
    messages_ << text;
}

void MemoryOperatorView::setProgressMaximum(int maximum)
{
    progressMaximum_ = maximum;
}

void MemoryOperatorView::setProgressValue(int value)
{
    progressValue_ = value;
}

void MemoryOperatorView::refreshRegisterGrid()
{
    // The count rises even when no callback is set.
    ++gridRefreshes_;
    if (onRefreshGrid)
        onRefreshGrid();
}

void MemoryOperatorView::refreshOptionPage()
{
    ++optionRefreshes_;
    if (onRefreshOptionPage)
        onRefreshOptionPage();
}

void MemoryOperatorView::keepResponsive()
{
    if (onKeepResponsive)
        onKeepResponsive();
}

} // namespace rx
