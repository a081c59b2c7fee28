/*
 * Maps each option-page control name to a field of OptionPageValues through a table of member
 * pointers, and moves values between those fields and the register image by bit field.
 * unpackOptionPage reads every field listed by optionPageFields(). packOptionPage writes only the
 * Packed fields and then zeroes the reserved bits.
 */
#include "chip/fieldpacking.h"

#include "chip/ramimage.h"

#include <algorithm>
#include <array>

namespace rx::chip {

namespace {

struct Member {
    std::string_view control;
    int OptionPageValues::*member;
};

#define RX_MEMBER(name)                                                                                                \
    Member                                                                                                             \
    {                                                                                                                  \
#name, &OptionPageValues::name                                                                                 \
    }

// One entry per OptionPageValues field, 34 in all, keyed by the field's own name. A name missing
// here makes value() return empty and setValue() return false for that control.
constexpr std::array<Member, 34> kMembers{{
    RX_MEMBER(Check_burount_en),  RX_MEMBER(Check_fault_on),     RX_MEMBER(Combo_fault_lvl),
    RX_MEMBER(Combo_OWI_AC_EN),   RX_MEMBER(Combo_OWI_WINDOW),   RX_MEMBER(Check_OWI_DIS),
    RX_MEMBER(Check_INT_EN),      RX_MEMBER(Check_JEFT_dis),     RX_MEMBER(Combo_JEFT_LVL),
    RX_MEMBER(Check_VREF_dis),    RX_MEMBER(Combo_ref_select),   RX_MEMBER(Check_PWM_TADC),
    RX_MEMBER(Combo_OUT_MODE),    RX_MEMBER(Combo_IEXC1),        RX_MEMBER(Combo_IEXC2),
    RX_MEMBER(Combo_GAIN_P),      RX_MEMBER(Combo_odr_p),        RX_MEMBER(Combo_DAC_REF),
    RX_MEMBER(Check_CHOPING),     RX_MEMBER(Combo_INPUT_SWAP),   RX_MEMBER(Combo_raw_p),
    RX_MEMBER(Combo_EXT_TEMP),    RX_MEMBER(Combo_GAIN_T),       RX_MEMBER(Combo_ODR_T),
    RX_MEMBER(Combo_RAW_T),       RX_MEMBER(Combo_quit_owi_cnt), RX_MEMBER(Combo_GIG_GAIN),
    RX_MEMBER(Check_ERROR_CODE6), RX_MEMBER(Check_ERROR_CODE5),  RX_MEMBER(Check_ERROR_CODE4),
    RX_MEMBER(Check_ERROR_CODE3), RX_MEMBER(Check_CRC_ERROR),    RX_MEMBER(Check_loading_end),
    RX_MEMBER(Check_drdy),
}};

#undef RX_MEMBER

int OptionPageValues::*memberFor(std::string_view control)
{
    const auto it =
        std::find_if(kMembers.begin(), kMembers.end(), [&](const Member &m) { return m.control == control; });
    // The lookup is linear, and the first entry with a matching name wins.
    return it == kMembers.end() ? nullptr : it->member;
}

} // namespace

std::optional<int> OptionPageValues::value(std::string_view control) const
{
    if (const auto member = memberFor(control))
        return this->*member;
    return std::nullopt;
}

bool OptionPageValues::setValue(std::string_view control, int newValue)
{
    const auto member = memberFor(control);
    if (!member)
        return false;
    this->*member = newValue;
    return true;
}

int readField(const RamImage &image, const BitField &field)
{
    // The field's bits are isolated, then shifted down to bit 0. With mask 0x0C and lowBit 2, an
    // image byte of 0x2D reads as 3.
    return (image.at(field.address) & field.mask()) >> field.lowBit;
}

bool writeField(RamImage &image, const BitField &field, int value)
{
    // A negative value, including -1 for nothing selected, is rejected here, so the field keeps
    // its old bits.
    if (value < 0 || value > field.maxValue())
        return false;
    // Only the bits outside the field survive. With mask 0x0C, byte 0x2D and value 1, kept is 0x21
    // and the stored byte is 0x25.
    const auto kept = image.at(field.address) & ~field.mask();
    image.set(field.address, static_cast<std::uint8_t>(kept | (value << field.lowBit)));
    return true;
}

OptionPageValues unpackOptionPage(const RamImage &image)
{
    OptionPageValues values;
    // A field whose control name has no member is dropped by setValue. Members with no field stay
    // 0.
    for (const BitField &field : optionPageFields())
        values.setValue(field.control, readField(image, field));
    return values;
}

void packOptionPage(const OptionPageValues &values, RamImage &image)
{
    for (const BitField &field : optionPageFields()) {
        if (field.role == FieldRole::Packed)
            writeField(image, field, *values.value(field.control));
    }
    // Reserved bits are cleared after the fields are written, so they end at 0 whatever the image
    // held before.
    for (const ReservedBits &reserved : packedReservedBits())
        image.set(reserved.address, image.at(reserved.address) & ~reserved.mask);
}

} // namespace rx::chip
