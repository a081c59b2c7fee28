#include "sim/simnoise.h"

#include <algorithm>

namespace rx::sim {

std::uint64_t mixBits(std::uint64_t x)
{
    // splitmix64 finaliser
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double uniformSample(std::uint32_t seed, std::uint64_t index)
{
    const std::uint64_t bits = mixBits(mixBits(seed) ^ index);
    return double(bits >> 11) * (1.0 / 9007199254740992.0);
}

double normalSample(std::uint32_t seed, std::uint64_t index)
{
    // Sum of twelve uniforms: close enough to normal for converter noise.
    double sum = 0.0;
    for (std::uint64_t k = 0; k < 12; ++k)
        sum += uniformSample(seed, index * 12 + k);
    return std::clamp(sum - 6.0, -4.0, 4.0);
}

} // namespace rx::sim
