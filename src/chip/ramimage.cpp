/*
 * Stores the chip register copy as a byte vector and gives range-checked access to single bytes,
 * runs of bytes and 16- or 24-bit big-endian values. Every accessor runs checkRange before
 * touching m_bytes, so a bad address throws std::out_of_range instead of reading past the vector.
 * The signed forms reuse the unsigned ones or decodeSigned24.
 */
#include "chip/ramimage.h"

#include "common/programprofile.h"

#include <stdexcept>
#include <string>

namespace rx::chip {

// Example: bytes FF FF FF give 16777215, which is above 0x800000, so the result is -1. Bytes 80 00
// 00 give 8388608, which is not above it and stays positive.
std::int32_t decodeSigned24(std::uint8_t high, std::uint8_t mid, std::uint8_t low)
{
    std::int32_t value = (std::int32_t(high) << 16) | (std::int32_t(mid) << 8) | low;
    if (value > 0x800000)
        value -= 0x1000000;
    return value;
}

// A size of zero or below gives an empty image, on which every access throws.
RamImage::RamImage(int size) : m_bytes(size > 0 ? static_cast<std::size_t>(size) : 0u, 0) {}

RamImage::RamImage(const ProgramProfile &profile) : RamImage(profile.ramImageSize) {}

void RamImage::checkRange(int address, int count) const
{
    // A zero count at address == size() passes and yields an empty run.
    if (address < 0 || count < 0 || address + count > size())
        throw std::out_of_range("register image: address " + std::to_string(address) + " + " + std::to_string(count)
                                + " outside " + std::to_string(size()));
}

std::uint8_t RamImage::at(int address) const
{
    checkRange(address, 1);
    return m_bytes[address];
}

void RamImage::set(int address, std::uint8_t value)
{
    checkRange(address, 1);
    m_bytes[address] = value;
}

std::span<const std::uint8_t> RamImage::bytes(int address, int count) const
{
    checkRange(address, count);
    return std::span<const std::uint8_t>(m_bytes).subspan(address, count);
}

std::uint16_t RamImage::readU16(int address) const
{
    checkRange(address, 2);
    // The high byte sits at the lower address, so bytes 12 34 read as 0x1234.
    return static_cast<std::uint16_t>((m_bytes[address] << 8) | m_bytes[address + 1]);
}

std::int16_t RamImage::readS16(int address) const
{
    // Example: FF FE read as 0xFFFE, which casts to -2.
    return static_cast<std::int16_t>(readU16(address));
}

std::uint32_t RamImage::readU24(int address) const
{
    checkRange(address, 3);
    return (std::uint32_t(m_bytes[address]) << 16) | (std::uint32_t(m_bytes[address + 1]) << 8) | m_bytes[address + 2];
}

std::int32_t RamImage::readS24(int address) const
{
    checkRange(address, 3);
    return decodeSigned24(m_bytes[address], m_bytes[address + 1], m_bytes[address + 2]);
}

void RamImage::writeU16(int address, std::uint16_t value)
{
    checkRange(address, 2);
    m_bytes[address] = static_cast<std::uint8_t>(value >> 8);
    m_bytes[address + 1] = static_cast<std::uint8_t>(value);
}

void RamImage::writeS16(int address, std::int16_t value)
{
    writeU16(address, static_cast<std::uint16_t>(value));
}

void RamImage::writeU24(int address, std::uint32_t value)
{
    checkRange(address, 3);
    m_bytes[address] = static_cast<std::uint8_t>(value >> 16);
    m_bytes[address + 1] = static_cast<std::uint8_t>(value >> 8);
    m_bytes[address + 2] = static_cast<std::uint8_t>(value);
}

void RamImage::writeS24(int address, std::int32_t value)
{
    // Example: -1 becomes 0xFFFFFFFF, writeU24 keeps FF FF FF, and readS24 reads that back as -1.
    writeU24(address, static_cast<std::uint32_t>(value));
}

} // namespace rx::chip
