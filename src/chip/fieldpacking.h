#pragma once

#include "chip/registermap.h"

#include <optional>
#include <string_view>

// The option page as plain values, packed into and unpacked from the image.
namespace rx::chip {

class RamImage;

// List index or check value (checked = 1) of every option-page control and
// STATUS box, named after the control. A value outside the field's range
// (-1 = nothing selected) is not packed: the field keeps its image bits.
struct OptionPageValues {
    // 0xA1
    int Check_burount_en = 0;
    int Check_fault_on = 0;
    int Combo_fault_lvl = 0;
    int Combo_OWI_AC_EN = 0;
    int Combo_OWI_WINDOW = 0;
    int Check_OWI_DIS = 0;
    int Check_INT_EN = 0;
    // 0xA2
    int Check_JEFT_dis = 0;
    int Combo_JEFT_LVL = 0;
    int Check_VREF_dis = 0;
    int Combo_ref_select = 0;
    int Check_PWM_TADC = 0;
    int Combo_OUT_MODE = 0;
    // 0xA3
    int Combo_IEXC1 = 0;
    int Combo_IEXC2 = 0;
    // 0xA4
    int Combo_GAIN_P = 0;
    int Combo_odr_p = 0;
    // 0xA5
    int Combo_DAC_REF = 0;
    int Check_CHOPING = 0;
    int Combo_INPUT_SWAP = 0;
    int Combo_raw_p = 0;
    // 0xA6
    int Combo_EXT_TEMP = 0;
    int Combo_GAIN_T = 0;
    int Combo_ODR_T = 0;
    int Combo_RAW_T = 0;
    // shown only; written by other operations
    int Combo_quit_owi_cnt = 0; // 0x62
    int Combo_GIG_GAIN = 0;     // 0xD7 bits 7-6
    // STATUS 0x02
    int Check_ERROR_CODE6 = 0;
    int Check_ERROR_CODE5 = 0;
    int Check_ERROR_CODE4 = 0;
    int Check_ERROR_CODE3 = 0;
    int Check_CRC_ERROR = 0;
    int Check_loading_end = 0;
    int Check_drdy = 0;

    // Access by control name; empty / false for a name that is not a field.
    std::optional<int> value(std::string_view control) const;
    bool setValue(std::string_view control, int newValue);

    friend bool operator==(const OptionPageValues &, const OptionPageValues &) = default;
};

// One field's value from the image.
int readField(const RamImage &image, const BitField &field);
// Writes only the field's bits. Returns false, leaving the image alone, when
// the value does not fit the field.
bool writeField(RamImage &image, const BitField &field, int value);

// Every field, the shown-only ones and the STATUS bits included.
OptionPageValues unpackOptionPage(const RamImage &image);

// Writes the packed fields of 0xA1-0xA6 and clears their reserved bits;
// touches nothing else (0x62, 0xD7 and STATUS are not written).
void packOptionPage(const OptionPageValues &values, RamImage &image);

} // namespace rx::chip
