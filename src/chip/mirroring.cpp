/*
 * Holds the fixed table of option-page lists and their step twins and answers which control
 * mirrors a changed one. Whether a copy is done at all is left to mirroredIndex and the pair's
 * direction.
 */
#include "chip/mirroring.h"

#include <array>

namespace rx::chip {

namespace {

constexpr std::array<MirrorPair, 8> kPairs{{
    {"Combo_IEXC1", "Combo_IEXC1_set", MirrorDirection::BothWays},
    {"Combo_IEXC2", "Combo_IEXC2_set", MirrorDirection::BothWays},
    {"Combo_ODR_T", "Combo_ODR_T_set", MirrorDirection::BothWays},
    {"Combo_GAIN_T", "Combo_GAIN_T_set", MirrorDirection::BothWays},
    {"Combo_odr_p", "Combo_odr_p_shidi", MirrorDirection::BothWays},
    {"Combo_GAIN_P", "Combo_sp_pga", MirrorDirection::OptionToStep},
    {"Combo_EXT_TEMP", "Combo_EXT_TEMP_set", MirrorDirection::OptionToStep},
    {"Combo_ref_select", "Combo_ref_set", MirrorDirection::OptionToStep},
}};

} // namespace

std::span<const MirrorPair> mirrorPairs()
{
    return kPairs;
}

std::optional<std::string_view> mirrorTarget(std::string_view changedControl)
{
    // Both sides are searched and the direction is not looked at here. An OptionToStep step
    // control still gets its option-page twin back.
    for (const MirrorPair &pair : kPairs) {
        if (pair.optionControl == changedControl)
            return pair.stepControl;
        if (pair.stepControl == changedControl)
            return pair.optionControl;
    }
    return std::nullopt;
}

std::optional<int> mirroredIndex(int index, int twinCount)
{
    // Indexes are kept as they are, never remapped. For example, 15 fits a 16-entry twin, but not
    // a 2-entry one.
    if (index < 0 || index >= twinCount)
        return std::nullopt;
    return index;
}

} // namespace rx::chip
