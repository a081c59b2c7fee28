#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rx {
struct ProgramProfile;
}

namespace rx::chip {

// 24-bit register value as the program decodes conversion results and the
// scale offset: a raw value above 2^23 has 2^24 subtracted, 2^23 itself stays
// positive (so 0x800000 reads as +8388608, not -8388608).
std::int32_t decodeSigned24(std::uint8_t high, std::uint8_t mid, std::uint8_t low);

// The PC's copy of the chip's registers: one byte per address, all 0 at start.
// Index = register address for 0x00-0xFF; a longer image (RX-40M) has spare
// bytes above 0xFF so that a four-byte write may start at any address.
// Multi-byte values are stored high byte first, at the lower address.
// Addresses come from the program, never straight from the operator, so an
// address outside the image is a programming error and throws std::out_of_range.
class RamImage {
public:
    explicit RamImage(int size = 256);
    explicit RamImage(const ProgramProfile &profile);

    int size() const { return static_cast<int>(m_bytes.size()); }

    std::uint8_t at(int address) const;
    void set(int address, std::uint8_t value);

    std::span<const std::uint8_t> bytes() const { return m_bytes; }
    // A run of `count` bytes starting at `address`.
    std::span<const std::uint8_t> bytes(int address, int count) const;

    std::uint16_t readU16(int address) const;
    std::int16_t readS16(int address) const; // two's complement
    std::uint32_t readU24(int address) const;
    std::int32_t readS24(int address) const; // decodeSigned24 rule

    void writeU16(int address, std::uint16_t value);
    void writeS16(int address, std::int16_t value);
    // Only the low 24 bits of the value are stored.
    void writeU24(int address, std::uint32_t value);
    // Stored as 24-bit two's complement (the low 24 bits of the value).
    void writeS24(int address, std::int32_t value);

    friend bool operator==(const RamImage &, const RamImage &) = default;

private:
    void checkRange(int address, int count) const;

    std::vector<std::uint8_t> m_bytes;
};

} // namespace rx::chip
