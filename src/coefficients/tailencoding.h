#pragma once

#include <array>
#include <cstdint>
#include <vector>

// How coefficient values become register bytes and back.
namespace rx::coefficients {

// Consecutive registers starting at `address`, most significant byte first.
struct RegisterBlock {
    std::uint8_t address = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const RegisterBlock &) const = default;
};

// Nearest integer, ties to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// Tail encoding: round half to even, take the integer as 32-bit two's
// complement and keep its low 16 (24) bits, most significant byte first.
// So -1 -> FF FF, 32768 -> 80 00, 65536 -> 00 00. The encoding wraps by
// design; callers check a value's range before they encode it. A value that
// is not finite has no encoding and gives zero bytes.
std::array<std::uint8_t, 2> tailEncode16(double value);
std::array<std::uint8_t, 3> tailEncode24(double value);

// True when the rounded value survives the 16/24-bit tail unchanged as a
// signed or unsigned register value.
bool fitsSigned16(double value);
bool fitsUnsigned16(double value);
bool fitsSigned24(double value);
bool fitsUnsigned24(double value);

std::int32_t decodeSigned16(std::uint8_t high, std::uint8_t low);
std::int32_t decodeUnsigned16(std::uint8_t high, std::uint8_t low);
std::int32_t decodeSigned24(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);
std::int32_t decodeUnsigned24(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);

} // namespace rx::coefficients
