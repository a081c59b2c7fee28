#pragma once

#include <array>
#include <cstdint>

namespace rx {

// The scrambler's key tables. The adapter's firmware holds the same tables.
// Only the first four request keys are drawn; the reply key table is indexed
// by the request key, so every request key is below 10.
struct LinkKeys {
    std::array<std::uint8_t, 6> request{};
    std::array<std::uint8_t, 10> reply{};

    static constexpr int drawnRequestKeys = 4;
    static LinkKeys standard();
};

} // namespace rx
