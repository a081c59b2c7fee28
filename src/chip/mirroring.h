#pragma once

#include <optional>
#include <span>
#include <string_view>

// Option-page lists and their twins in steps 5 and 6: when the selection of
// one side changes, the other takes the same list index.
namespace rx::chip {

enum class MirrorDirection {
    BothWays,
    // The option page copies to the step control; the step control's own
    // handler copies back, because it does more than copy.
    OptionToStep,
};

struct MirrorPair {
    std::string_view optionControl;
    std::string_view stepControl;
    MirrorDirection direction;
};

std::span<const MirrorPair> mirrorPairs();

// The twin of a control on either side, or empty when it has none.
std::optional<std::string_view> mirrorTarget(std::string_view changedControl);

// The index to select in a twin of `twinCount` entries; empty when it does not
// fit there (nothing selected, or an empty list): the copy is then skipped.
std::optional<int> mirroredIndex(int index, int twinCount);

} // namespace rx::chip
