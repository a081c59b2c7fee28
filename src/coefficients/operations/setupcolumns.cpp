/*
 * Ties the window's setup controls to CalibrationRecord members through tables of control names
 * and member pointers. The same tables are exposed as spans for other code that walks the columns,
 * and setupFromControls builds a record by reading each control into its member.
 */
#include "coefficients/operations/setupcolumns.h"

#include "view/controlnames.h"

namespace rx::coefficients {

using namespace control;
using control::element;

namespace {

// List columns store the selected position of a combo box in an int member of the record.
const SetupListColumn pointCounts[] = {
    {Combo_jz_temnum, &records::CalibrationRecord::temperaturePointsPosition},
    {Combo_jz_ylnum, &records::CalibrationRecord::pressurePointsPosition},
};

const SetupListColumn channels[] = {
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

// Text columns copy a box's text as it stands; the voltage and current range pairs are both read,
// whichever target is selected.
const SetupTextColumn ranges[] = {
    {Text_bs_vjl, &records::CalibrationRecord::voltageLow},
    {Text_bs_vjh, &records::CalibrationRecord::voltageHigh},
    {Text_bs_ajl, &records::CalibrationRecord::currentLow},
    {Text_bs_ajh, &records::CalibrationRecord::currentHigh},
};

} // namespace

std::span<const SetupListColumn> pointCountColumns()
{
    return pointCounts;
}
std::span<const SetupListColumn> channelColumns()
{
    return channels;
}
std::span<const SetupTextColumn> rangeColumns()
{
    return ranges;
}

// The record starts default-constructed, so id, output type and EEPROM text keep their defaults
// for the callers to set.
records::CalibrationRecord setupFromControls(const OperatorView &controls)
{
    records::CalibrationRecord r;
    for (const SetupTextColumn &c : ranges)
        r.*c.text = controls.text(c.control);
    for (const SetupListColumn &c : pointCounts)
        r.*c.position = controls.value(c.control);
    // Pressure standards are one row of four boxes; readings are three rows of four, with row t
    // taken from the Text_temp(t) group. All twelve are read whatever the point counts say.
    for (int k = 0; k < 4; ++k) {
        r.pressureStandards[k] = controls.text(element(Text_ds, k));
        for (int t = 0; t < 3; ++t)
            r.pressureReadings[t][k] = controls.text(element(Text_temp(t), k));
    }
    for (int t = 0; t < 3; ++t) {
        r.temperatureStandards[t] = controls.text(element(Text_tem_sj, t));
        r.temperatureReadings[t] = controls.text(element(Text_tem_cj, t));
    }
    // Each excitation flag is read from its own option control, so both may be true or both false
    // if the controls allow it.
    r.constantCurrent = controls.value(Option_jl_a) == 1;
    r.constantVoltage = controls.value(Option_jl_v) == 1;
    for (const SetupListColumn &c : channels)
        r.*c.position = controls.value(c.control);
    return r;
}

} // namespace rx::coefficients
