#pragma once

#include <cstdint>

namespace rx::sim {

// Reproducible noise: the value for a sample depends only on the seed and the
// sample's index, so reading a result twice, or in another order, never
// changes it.
std::uint64_t mixBits(std::uint64_t x);
// Roughly normal, mean 0, standard deviation 1, limited to ±4.
double normalSample(std::uint32_t seed, std::uint64_t index);
// Uniform in [0, 1).
double uniformSample(std::uint32_t seed, std::uint64_t index);

} // namespace rx::sim
