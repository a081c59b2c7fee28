/*
 * Fills, packs and unpacks the register option page through an OperatorView, so the same code
 * works on widgets or on a memory view. fillLists gives each option list its entries and initial
 * selection. packIntoImage gathers the selections of Packed fields into the RAM image, and
 * download follows that with a grid refresh and an operating-mode write. unpack reads the image
 * back into the page's fields, moves each twin along, and updates the clamp boxes, the scaling
 * read-outs and the labels derived from the step lists.
 */
#include "workflow/optionpage.h"

#include "chip/chipsteps.h"
#include "chip/clamplevels.h"
#include "chip/fieldpacking.h"
#include "chip/mirroring.h"
#include "chip/optionlists.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "chip/scaletexts.h"
#include "view/controlnames.h"
#include "view/operatortexts.h"
#include "workflow/channelmath.h"
#include "workflow/outputtarget.h"

namespace rx::workflow::optionpage {

namespace {

QString qname(std::string_view s)
{
    // Built from the view's data pointer and size, so the control name needs no terminating null.
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

void fillLists(OperatorView &view)
{
    for (const QString &name : chip::optionListNames()) {
        const std::string key = name.toStdString();
        view.setEntries(name, chip::optionEntries(key));
        view.setValue(name, chip::initialSelection(key));
    }
}

void attachTo(MemoryOperatorView &view, const chip::RamImage &image)
{
    fillLists(view);
    // The refresh captures both view and image by reference, so both must live as long as the view
    // can refresh.
    view.onRefreshOptionPage = [&view, &image] { unpack(view, image); };
}

void packIntoImage(const OperatorView &view, chip::RamImage &image)
{
    chip::OptionPageValues values;
    for (const chip::BitField &field : chip::optionPageFields()) {
        // Only Packed fields are read from the view; fields of other roles are not collected here.
        if (field.role == chip::FieldRole::Packed)
            values.setValue(field.control, view.value(qname(field.control)));
    }
    chip::packOptionPage(values, image);
}

void download(OperatorView &view, chip::OwiAccess &owi)
{
    packIntoImage(view, owi.image());
    view.refreshRegisterGrid();
    chip::writeImageByte(owi, chip::reg::OperatingMode, chip::regvalue::ModeIdle);
}

void unpack(OperatorView &view, const chip::RamImage &image)
{
    const chip::OptionPageValues page = chip::unpackOptionPage(image);
    for (const chip::BitField &field : chip::optionPageFields())
        selectWithTwin(view, qname(field.control), page.value(field.control).value_or(0));
    view.setValue(control::Combo_quit_owi_cnt, page.Combo_quit_owi_cnt);

    // With no green target button, the four clamp boxes keep whatever text they had.
    if (const auto target = activeTarget(view)) {
        const chip::ClampTexts clamps = chip::clampTexts(image, targetTraits(*target).clampConversionScale);
        view.setText(control::Combo_CLAMPH, clamps.high);
        view.setText(control::Combo_CLAMPL, clamps.low);
        view.setText(control::Text_clamp_h, clamps.high);
        view.setText(control::Text_clamp_l, clamps.low);
    }
    view.setText(control::Text_scale_off, chip::scaleOffsetText(image));
    view.setText(control::Text_scale_s, chip::scaleGainText(image));

    // This reads the reference and PGA just set from the image, so it must follow the field loop.
    // The label stays unchanged when signalRangeText gives no text.
    if (const auto range = signalRangeText(view.value(control::Combo_ref_set), view.text(control::Combo_sp_pga)))
        view.setText(control::Label_input_mv, *range);
    // Index 0 of Combo_EXT_TEMP_set selects the temperature-source text; any other index selects
    // the bridge-voltage text.
    view.setText(control::Label_Q5, view.value(control::Combo_EXT_TEMP_set) == 0 ? optext::temperatureSource
                                                                                 : optext::bridgeVoltageSource);
}

void selectWithTwin(OperatorView &view, const QString &list, int index)
{
    view.setValue(list, index);
    if (const auto twin = chip::mirrorTarget(list.toStdString())) {
        const QString twinName = qname(*twin);
        // The twin changes only when mirroredIndex maps the index into the twin's entry count;
        // otherwise the twin keeps its selection.
        if (const auto twinIndex = chip::mirroredIndex(index, view.entryCount(twinName)))
            view.setValue(twinName, *twinIndex);
    }
}

} // namespace rx::workflow::optionpage
