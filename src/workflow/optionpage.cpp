#include "workflow/optionpage.h"

#include "chip/chipsteps.h"
#include "chip/clamplevels.h"
#include "chip/fieldpacking.h"
#include "chip/mirroring.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "link/adapterlink.h"
#include "workflow/channelmath.h"
#include "workflow/outputtarget.h"
#include "workflow/workflowcontrols.h"
#include "workflow/workflowview.h"

namespace rx::workflow {

namespace optionpage {

void pack(WorkflowView &view, chip::OwiAccess &owi)
{
    chip::OptionPageValues values;
    for (const chip::BitField &field : chip::optionPageFields()) {
        if (field.role != chip::FieldRole::Packed)
            continue;
        const QString name = QString::fromLatin1(field.control.data(), static_cast<qsizetype>(field.control.size()));
        values.setValue(field.control, view.value(name));
    }
    chip::packOptionPage(values, owi.image());
    view.refreshRegisterGrid();
    regwork::setOperatingMode(owi, chip::regvalue::ModeIdle);
}

void unpack(WorkflowView &view, const chip::RamImage &image)
{
    const chip::OptionPageValues page = chip::unpackOptionPage(image);
    for (const chip::BitField &field : chip::optionPageFields()) {
        const QString name = QString::fromLatin1(field.control.data(), static_cast<qsizetype>(field.control.size()));
        selectWithTwin(view, name, *page.value(field.control));
    }
    view.setValue(QStringLiteral("Combo_quit_owi_cnt"), page.Combo_quit_owi_cnt);
    if (const auto range = signalRangeText(view.value(control::Combo_ref_set), view.text(control::Combo_sp_pga)))
        view.setText(control::Label_input_mv, *range);
    view.setText(control::Label_Q5,
                 view.value(control::Combo_EXT_TEMP_set) == 0 ? QStringLiteral("温度") : QStringLiteral("桥压"));
    if (const auto target = activeTarget(view)) {
        const chip::ClampTexts clamps = chip::clampTexts(image, targetTraits(*target).clampConversionScale);
        view.setText(control::Combo_CLAMPH, clamps.high);
        view.setText(control::Combo_CLAMPL, clamps.low);
    }
}

void selectWithTwin(WorkflowView &view, const QString &list, int index)
{
    view.setValue(list, index);
    const std::string name = list.toStdString();
    if (const auto twin = chip::mirrorTarget(name)) {
        const QString twinName = QString::fromLatin1(twin->data(), static_cast<qsizetype>(twin->size()));
        if (const auto twinIndex = chip::mirroredIndex(index, view.entryCount(twinName)))
            view.setValue(twinName, *twinIndex);
    }
}

} // namespace optionpage

namespace regwork {

void setOperatingMode(chip::OwiAccess &owi, std::uint8_t mode)
{
    chip::writeImageByte(owi, chip::reg::OperatingMode, mode);
}

void writeZeros(chip::OwiAccess &owi, int address, int count)
{
    for (int k = 0; k < count; ++k)
        owi.image().set(address + k, 0);
    owi.OWI_WRITE(chip::hexAddress(address), count - 1);
}

void setBits(chip::OwiAccess &owi, int address, std::uint8_t bits)
{
    chip::writeImageByte(owi, address, static_cast<std::uint8_t>(owi.image().at(address) | bits));
}

void leaveCommandMode(chip::OwiAccess &owi)
{
    chip::writeImageByte(owi, chip::reg::OwiExitCommand, chip::regvalue::OwiExit);
    owi.image().set(chip::reg::OwiExitCommand, 0);
}

bool inCommandMode(chip::OwiAccess &owi, int timeoutMs)
{
    return owi.link().PC_COMMAND(chip::OwiAccess::readCommand(chip::reg::Identity, 1), timeoutMs)
           == QString::number(chip::regvalue::ConnectedIdentity);
}

} // namespace regwork

} // namespace rx::workflow
