/*
 * Gives each control and timer the workflow touches one QString name, grouped by calibration step,
 * so code that reaches the main window through WorkflowView spells every name the same way. Plain
 * controls are constants. Control arrays are bases that element() turns into one element's name,
 * while the pressure cells and their collect buttons take a row number through Text_temp and
 * Command_padc_cj. The texts must match the window's object names exactly, because WorkflowView
 * reads an unknown name as empty or -1 and ignores any change to it.
 */
#pragma once

#include <QString>

// Names of the workflow's controls and timers, as the main window names them.
// Element k of a control array is named "Text_ds(2)".
namespace rx::workflow {

// Builds an array element's name by appending the index in parentheses, for example
// element(Text_ds, 2) gives "Text_ds(2)"; the index is not checked against the array's size here.
inline QString element(const QString &base, int index)
{
    return base + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

namespace control {
// Step 2
inline const QString Frame_2 = QStringLiteral("Frame_2");
// Each name is an inline variable, so every file that includes this header shares one QString
// object.
inline const QString Command_10V = QStringLiteral("Command_10V");
inline const QString Command_dianliu = QStringLiteral("Command_dianliu");
inline const QString Command_juedui_v = QStringLiteral("Command_juedui_v");
inline const QString Command_bili_v = QStringLiteral("Command_bili_v");
inline const QString Command_JZ_SAVE = QStringLiteral("Command_JZ_SAVE");
inline const QString Text_bs_vjl = QStringLiteral("Text_bs_vjl");
inline const QString Text_bs_vjh = QStringLiteral("Text_bs_vjh");
inline const QString Text_bs_ajl = QStringLiteral("Text_bs_ajl");
inline const QString Text_bs_ajh = QStringLiteral("Text_bs_ajh");
// Step 3
inline const QString Command_WR_ACT = QStringLiteral("Command_WR_ACT");
inline const QString Command_OWI_READ = QStringLiteral("Command_OWI_READ");
// Step 4
inline const QString Command_dac_jz = QStringLiteral("Command_dac_jz");
// Step 5
inline const QString Frame_3 = QStringLiteral("Frame_3");
// These are option buttons: WorkflowView::value reads 1 for the chosen one and 0 for the other.
inline const QString Option_jl_a = QStringLiteral("Option_jl_a");
inline const QString Option_jl_v = QStringLiteral("Option_jl_v");
// Lists read back as entry indices, with -1 while nothing is selected, which is also the state
// right after WorkflowView::setEntries.
inline const QString Combo_ref_set = QStringLiteral("Combo_ref_set");
inline const QString Combo_IEXC1_set = QStringLiteral("Combo_IEXC1_set");
inline const QString Combo_IEXC2_set = QStringLiteral("Combo_IEXC2_set");
inline const QString Label_Combo_ref_set = QStringLiteral("Label_Combo_ref_set");
inline const QString Label_Combo_IEXC1_set = QStringLiteral("Label_Combo_IEXC1_set");
inline const QString Label_Combo_IEXC2_set = QStringLiteral("Label_Combo_IEXC2_set");
inline const QString Command_sensor_tuijian = QStringLiteral("Command_sensor_tuijian");
// Step 6
inline const QString Combo_sp_pga = QStringLiteral("Combo_sp_pga");
inline const QString Combo_odr_p_set = QStringLiteral("Combo_odr_p_set");
inline const QString Combo_odr_p_shidi = QStringLiteral("Combo_odr_p_shidi");
inline const QString Combo_EXT_TEMP_set = QStringLiteral("Combo_EXT_TEMP_set");
inline const QString Combo_GAIN_T_set = QStringLiteral("Combo_GAIN_T_set");
inline const QString Combo_ODR_T_set = QStringLiteral("Combo_ODR_T_set");
inline const QString Combo_CLAMPH = QStringLiteral("Combo_CLAMPH");
inline const QString Combo_CLAMPL = QStringLiteral("Combo_CLAMPL");
inline const QString Label_input_mv = QStringLiteral("Label_input_mv");
inline const QString Command_autoset_pga = QStringLiteral("Command_autoset_pga");
inline const QString Command_ZF = QStringLiteral("Command_ZF");
inline const QString Command_set_ok = QStringLiteral("Command_set_ok");
inline const QString Combo_jz_temnum = QStringLiteral("Combo_jz_temnum");
inline const QString Combo_jz_ylnum = QStringLiteral("Combo_jz_ylnum");
// Step 7 (control arrays; see element())
inline const QString Frame_4 = QStringLiteral("Frame_4");
// These are bases of control arrays, not controls: address an element with element(Text_ds, k),
// never the bare name.
inline const QString Text_ds = QStringLiteral("Text_ds");
inline const QString Text_tem_sj = QStringLiteral("Text_tem_sj");
inline const QString Text_tem_cj = QStringLiteral("Text_tem_cj");
inline const QString Command_temp_cj = QStringLiteral("Command_temp_cj");
inline const QString Command_auto_wbds = QStringLiteral("Command_auto_wbds");
// Row r of the pressure cells and of their collect buttons.
inline QString Text_temp(int row) { return QStringLiteral("Text_temp_%1").arg(row); }
// Unlike element(), these row names use no parentheses: Text_temp(3) gives "Text_temp_3" and
// Command_padc_cj(3) gives "Command_padc_cj3", with no separator at all.
inline QString Command_padc_cj(int row) { return QStringLiteral("Command_padc_cj%1").arg(row); }
// Step 8
inline const QString Command_BS_JZ_END = QStringLiteral("Command_BS_JZ_END");
// Displays
inline const QString Text_VOL = QStringLiteral("Text_VOL");
inline const QString Text_AMP = QStringLiteral("Text_AMP");
inline const QString Text_PADC = QStringLiteral("Text_PADC");
inline const QString Text_PADC_MV = QStringLiteral("Text_PADC_MV");
inline const QString Text_TADC = QStringLiteral("Text_TADC");
inline const QString Text_tADC_MV = QStringLiteral("Text_tADC_MV");
// Spelled out as one array element, the same text that element(QStringLiteral("Label_Q"), 5) would
// produce.
inline const QString Label_Q5 = QStringLiteral("Label_Q(5)");
// Range migration fields (the range before migration)
inline const QString LP0 = QStringLiteral("LP0");
inline const QString HP0 = QStringLiteral("HP0");
// Option page controls the workflow selects
inline const QString Combo_ref_select = QStringLiteral("Combo_ref_select");
inline const QString Combo_JEFT_LVL = QStringLiteral("Combo_JEFT_LVL");
inline const QString Combo_DAC_REF = QStringLiteral("Combo_DAC_REF");
inline const QString Combo_GAIN_P = QStringLiteral("Combo_GAIN_P");
inline const QString Combo_odr_p = QStringLiteral("Combo_odr_p");
inline const QString Combo_RAW_T = QStringLiteral("Combo_RAW_T");
inline const QString Combo_INPUT_SWAP = QStringLiteral("Combo_INPUT_SWAP");
} // namespace control

namespace timer {
// Names for WorkflowView::setTimerRunning and isTimerRunning; stopChipPolling switches off only
// Timer_adc.
inline const QString Timer_adc = QStringLiteral("Timer_adc");
inline const QString Timer_amp = QStringLiteral("Timer_amp");
inline const QString Timer_VOT = QStringLiteral("Timer_VOT");
} // namespace timer

} // namespace rx::workflow
