#include "workflow/memoryworkflowview.h"

#include "chip/clamplevels.h"
#include "chip/fieldpacking.h"
#include "chip/mirroring.h"
#include "chip/optionlists.h"
#include "chip/registermap.h"
#include "workflow/outputtarget.h"
#include "workflow/workflowcontrols.h"

namespace rx::workflow {

namespace {
QString nameOf(std::string_view name)
{
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}
} // namespace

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
    texts_[control] = text;
}

int MemoryWorkflowView::value(const QString &control) const
{
    return values_.value(control, entries_.contains(control) ? -1 : 0);
}

void MemoryWorkflowView::setValue(const QString &control, int value)
{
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
    statusHistory_ << text;
}

void MemoryWorkflowView::refreshOptionPage()
{
    ++optionRefreshes_;
    const chip::OptionPageValues page = chip::unpackOptionPage(image_);
    for (const chip::BitField &field : chip::optionPageFields()) {
        const QString name = nameOf(field.control);
        values_[name] = *page.value(field.control);
        // The option page's own change copies the index to its step twin.
        if (const auto twin = chip::mirrorTarget(field.control)) {
            const QString twinName = nameOf(*twin);
            if (const auto index = chip::mirroredIndex(values_[name], entryCount(twinName)))
                values_[twinName] = *index;
        }
    }
    values_[QStringLiteral("Combo_quit_owi_cnt")] = page.Combo_quit_owi_cnt;
    if (const auto target = activeTarget(*this)) {
        const chip::ClampTexts clamps = chip::clampTexts(image_, targetSpec(*target).clampConversionScale);
        setText(control::Combo_CLAMPH, clamps.high);
        setText(control::Combo_CLAMPL, clamps.low);
    }
}

void MemoryWorkflowView::keepResponsive()
{
    if (responsiveHook_)
        responsiveHook_();
}

} // namespace rx::workflow
