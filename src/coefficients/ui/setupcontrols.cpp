#include "coefficients/ui/setupcontrols.h"

#include "shell/frmtest.h"
#include "view/controlnames.h"
#include "view/operatorview.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace rx::coefficients::ui {

using namespace control;
using control::element;

namespace {

// The list columns with their controls, in column order.
struct ListColumn {
    const QString &control;
    int records::CalibrationRecord::*position;
};

const ListColumn pointCountColumns[] = {
    {Combo_jz_temnum, &records::CalibrationRecord::temperaturePointsPosition},
    {Combo_jz_ylnum, &records::CalibrationRecord::pressurePointsPosition},
};

const ListColumn channelColumns[] = {
    {Combo_ref_set, &records::CalibrationRecord::referencePosition},
    {Combo_IEXC1_set, &records::CalibrationRecord::excitation1Position},
    {Combo_IEXC2_set, &records::CalibrationRecord::excitation2Position},
    {Combo_sp_pga, &records::CalibrationRecord::pressureGainPosition},
    {Combo_odr_p_set, &records::CalibrationRecord::pressureRatePosition},
    {Combo_EXT_TEMP_set, &records::CalibrationRecord::temperatureSourcePosition},
    {Combo_GAIN_T_set, &records::CalibrationRecord::temperatureGainPosition},
    {Combo_ODR_T_set, &records::CalibrationRecord::temperatureRatePosition},
    {Combo_CLAMPH, &records::CalibrationRecord::highClampPosition},
    {Combo_CLAMPL, &records::CalibrationRecord::lowClampPosition},
};

struct TextColumn {
    const QString &control;
    QString records::CalibrationRecord::*text;
};

const TextColumn rangeColumns[] = {
    {Text_bs_vjl, &records::CalibrationRecord::voltageLow},
    {Text_bs_vjh, &records::CalibrationRecord::voltageHigh},
    {Text_bs_ajl, &records::CalibrationRecord::currentLow},
    {Text_bs_ajh, &records::CalibrationRecord::currentHigh},
};

void setText(shell::frmTest &window, const QString &name, const QString &text)
{
    if (auto *edit = window.control<QLineEdit>(name))
        edit->setText(text);
}

void select(shell::frmTest &window, const QString &name, int position)
{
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
    option->setAutoExclusive(false);
    option->setChecked(on);
    option->setAutoExclusive(exclusive);
}

} // namespace

records::CalibrationRecord setupFromControls(const OperatorView &controls)
{
    records::CalibrationRecord r;
    for (const TextColumn &c : rangeColumns)
        r.*c.text = controls.text(c.control);
    for (const ListColumn &c : pointCountColumns)
        r.*c.position = controls.value(c.control);
    for (int k = 0; k < 4; ++k) {
        r.pressureStandards[k] = controls.text(element(Text_ds, k));
        for (int t = 0; t < 3; ++t)
            r.pressureReadings[t][k] = controls.text(element(Text_temp(t), k));
    }
    for (int t = 0; t < 3; ++t) {
        r.temperatureStandards[t] = controls.text(element(Text_tem_sj, t));
        r.temperatureReadings[t] = controls.text(element(Text_tem_cj, t));
    }
    r.constantCurrent = controls.value(Option_jl_a) == 1;
    r.constantVoltage = controls.value(Option_jl_v) == 1;
    for (const ListColumn &c : channelColumns)
        r.*c.position = controls.value(c.control);
    return r;
}

void loadSetupIntoWindow(shell::frmTest &window, const records::CalibrationRecord &setup)
{
    for (const TextColumn &c : rangeColumns)
        setText(window, c.control, setup.*c.text);
    for (const ListColumn &c : pointCountColumns)
        select(window, c.control, setup.*c.position);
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
    for (const ListColumn &c : channelColumns)
        select(window, c.control, setup.*c.position);
}

} // namespace rx::coefficients::ui
