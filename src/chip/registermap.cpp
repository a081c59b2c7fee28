/*
 * Holds the constant tables behind the option page. They give frame captions per register, each
 * bit field with its control name, bit range, control kind and role, and the bits the pack must
 * clear. Callers reach the tables only through the span accessors and findField, which hand out
 * views into these static arrays, so the spans and pointers stay valid for the program's life.
 */
#include "chip/registermap.h"

#include <algorithm>

namespace rx::chip {

namespace {

// frameCaption looks captions up by address; ClampHigh's caption labels the separate clamp frame.
constexpr std::array<RegisterFrame, 8> kFrames{{
    {reg::Status, "只读STATUS   0x02"},
    {reg::SysConfig1, "SYS_CONFIG1   0xA1"},
    {reg::SysConfig2, "SYS_CONFIG2 0XA2"},
    {reg::CurrentExc, "CURRENT_EXC  0XA3"},
    {reg::PchConfig1, "PCH_CONFIG1   0XA4"},
    {reg::PchConfig2, "PCH_CONFIG2   0XA5"},
    {reg::TchConfig, "TCH_CONFIG   0XA6"},
    {reg::ClampHigh, "CLAMP  0XA7  0XA8"},
}};

using K = ControlKind;
using R = FieldRole;

// Order matters: the option page adds a frame's fields in this order, one row each, so moving an
// entry moves its row. The bit ranges give the masks: Combo_GAIN_P 7-4 has width 4, maxValue 15
// and mask 0xF0; Combo_OUT_MODE 2-0 gives mask 0x07.
constexpr std::array<BitField, 34> kFields{{
    {"Check_burount_en", reg::SysConfig1, 6, 6, K::CheckBox, R::Packed, "诊断电流使能"},
    {"Check_fault_on", reg::SysConfig1, 5, 5, K::CheckBox, R::Packed, "诊断错误，输出报警电流"},
    {"Combo_fault_lvl", reg::SysConfig1, 4, 4, K::List, R::Packed, ""},
    {"Combo_OWI_AC_EN", reg::SysConfig1, 3, 3, K::List, R::Packed, ""},
    {"Combo_OWI_WINDOW", reg::SysConfig1, 2, 2, K::List, R::Packed, ""},
    {"Check_OWI_DIS", reg::SysConfig1, 1, 1, K::CheckBox, R::Packed, "OWI功能禁止"},
    {"Check_INT_EN", reg::SysConfig1, 0, 0, K::CheckBox, R::Packed, "数据中断使能"},

    {"Check_JEFT_dis", reg::SysConfig2, 7, 7, K::CheckBox, R::Packed, "禁用外部JEFT"},
    {"Combo_JEFT_LVL", reg::SysConfig2, 6, 6, K::List, R::Packed, ""},
    {"Check_VREF_dis", reg::SysConfig2, 5, 5, K::CheckBox, R::Packed, "禁用内部参考电压"},
    {"Combo_ref_select", reg::SysConfig2, 4, 4, K::List, R::Packed, ""},
    {"Check_PWM_TADC", reg::SysConfig2, 3, 3, K::CheckBox, R::Packed, "非OWI模式下PWM方式输出TDATA"},
    {"Combo_OUT_MODE", reg::SysConfig2, 2, 0, K::List, R::Packed, ""},

    {"Combo_IEXC1", reg::CurrentExc, 7, 4, K::List, R::Packed, ""},
    {"Combo_IEXC2", reg::CurrentExc, 3, 0, K::List, R::Packed, ""},

    {"Combo_GAIN_P", reg::PchConfig1, 7, 4, K::List, R::Packed, "压力增益:"},
    {"Combo_odr_p", reg::PchConfig1, 3, 0, K::List, R::Packed, "压力速率:"},

    {"Combo_DAC_REF", reg::PchConfig2, 7, 6, K::List, R::Packed, "DAC参考:"},
    {"Check_CHOPING", reg::PchConfig2, 2, 2, K::CheckBox, R::Packed, "choppingsystem"},
    {"Combo_INPUT_SWAP", reg::PchConfig2, 1, 1, K::List, R::Packed, "输入切换:"},
    {"Combo_raw_p", reg::PchConfig2, 0, 0, K::List, R::Packed, "标志位:"},

    {"Combo_EXT_TEMP", reg::TchConfig, 7, 7, K::List, R::Packed, ""},
    {"Combo_GAIN_T", reg::TchConfig, 6, 5, K::List, R::Packed, ""},
    {"Combo_ODR_T", reg::TchConfig, 4, 1, K::List, R::Packed, ""},
    {"Combo_RAW_T", reg::TchConfig, 0, 0, K::List, R::Packed, ""},

    {"Combo_quit_owi_cnt", reg::OwiExitTime, 7, 0, K::List, R::UnpackOnly, "临时时间:"},
    {"Combo_GIG_GAIN", reg::DigitalGain, 7, 6, K::List, R::UnpackOnly, "数字增益:"},

    {"Check_ERROR_CODE6", reg::Status, 6, 6, K::CheckBox, R::Status, "VIP开路或者与VREF短路"},
    {"Check_ERROR_CODE5", reg::Status, 5, 5, K::CheckBox, R::Status, "VIP与GND短路"},
    {"Check_ERROR_CODE4", reg::Status, 4, 4, K::CheckBox, R::Status, "VIN开路或者与VREF短路"},
    {"Check_ERROR_CODE3", reg::Status, 3, 3, K::CheckBox, R::Status, "VIN与GND短路"},
    {"Check_CRC_ERROR", reg::Status, 2, 2, K::CheckBox, R::Status, "EEPROM加载时CRC错误"},
    {"Check_loading_end", reg::Status, 1, 1, K::CheckBox, R::Status, "EEPROM加载结束"},
    {"Check_drdy", reg::Status, 0, 0, K::CheckBox, R::Status, "新的ADC数据准备好了"},
}};

// 0xA1 bit 7 and 0xA5 bits 5-3 have no control; the pack clears them.
constexpr std::array<ReservedBits, 2> kReserved{{
    {reg::SysConfig1, 0x80},
    {reg::PchConfig2, 0x38},
}};

} // namespace

std::span<const RegisterFrame> registerFrames()
{
    return kFrames;
}

std::span<const BitField> optionPageFields()
{
    return kFields;
}

// Linear search by exact control name, returning nullptr when no entry matches. The option page
// dereferences the result for Combo_GIG_GAIN, so that entry must keep its name.
const BitField *findField(std::string_view control)
{
    const auto it =
        std::find_if(kFields.begin(), kFields.end(), [&](const BitField &f) { return f.control == control; });
    return it == kFields.end() ? nullptr : &*it;
}

// Together with the Packed fields, these masks cover every bit of 0xA1-0xA6: 0x80 is the only bit
// of 0xA1 no field claims, and 0x38 holds the only such bits of 0xA5.
std::span<const ReservedBits> packedReservedBits()
{
    return kReserved;
}

} // namespace rx::chip
