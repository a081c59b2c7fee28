/*
 * Writes a saved setup record back into the step controls, as the reverse of setupFromControls.
 * The column tables pair each range text, point-count list and channel list with its record field,
 * and fixed loops fill the standard and reading grids. A missing control is skipped, so a window
 * without some controls still loads the rest.
 */
#include "coefficients/ui/setupcontrols.h"

#include "shell/frmtest.h"
#include "view/controlnames.h"
#include "view/operatorview.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace rx::coefficients::ui {

using namespace control;
using coefficients::channelColumns;
using coefficients::pointCountColumns;
using coefficients::rangeColumns;
using coefficients::SetupListColumn;
using coefficients::SetupTextColumn;
using control::element;

namespace {

void setText(shell::frmTest &window, const QString &name, const QString &text)
{
    if (auto *edit = window.control<QLineEdit>(name))
        edit->setText(text);
}

void select(shell::frmTest &window, const QString &name, int position)
{
    // Position −1 clears the list's selection; any other position outside the list leaves it
    // unchanged.
    if (auto *list = window.control<QComboBox>(name); list && position >= -1 && position < list->count())
        list->setCurrentIndex(position);
}

void setOption(shell::frmTest &window, const QString &name, bool on)
{
    auto *option = window.control<QAbstractButton>(name);
    if (!option || option->isChecked() == on)
        return;
    // A record may hold neither excitation; an exclusive option cannot be
    // cleared otherwise.
    const bool exclusive = option->autoExclusive();
    // Exclusivity is lifted only for the toggle and restored at once, so later clicks on the group
    // behave as before.
    option->setAutoExclusive(false);
    option->setChecked(on);
    option->setAutoExclusive(exclusive);
}

} // namespace

void loadSetupIntoWindow(shell::frmTest &window, const records::CalibrationRecord &setup)
{
    for (const SetupTextColumn &c : rangeColumns())
        setText(window, c.control, setup.*c.text);
    for (const SetupListColumn &c : pointCountColumns())
        select(window, c.control, setup.*c.position);
    // There are four pressure standards; the readings grid has three temperature rows of four.
    for (int k = 0; k < 4; ++k)
        setText(window, element(Text_ds, k), setup.pressureStandards[k]);
    for (int t = 0; t < 3; ++t) {
        for (int k = 0; k < 4; ++k)
            setText(window, element(Text_temp(t), k), setup.pressureReadings[t][k]);
    }
    for (int t = 0; t < 3; ++t)
        setText(window, element(Text_tem_sj, t), setup.temperatureStandards[t]);
    for (int t = 0; t < 3; ++t)
        setText(window, element(Text_tem_cj, t), setup.temperatureReadings[t]);
    setOption(window, Option_jl_a, setup.constantCurrent);
    setOption(window, Option_jl_v, setup.constantVoltage);
    // Channel lists are set last, after the texts and excitation options.
    for (const SetupListColumn &c : channelColumns())
        select(window, c.control, setup.*c.position);
}

} // namespace rx::coefficients::ui
