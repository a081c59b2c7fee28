/*
 * Lists and tests the EEPROM-backed register addresses, computes the chip's CRC-16 over a byte
 * buffer, and stores 24-bit two's-complement values with the most significant byte first.
 */
#include "sim/simchipregisters.h"

namespace rx::sim {

std::array<int, eepromSize> eepromAddresses()
{
    std::array<int, eepromSize> out{};
    int k = 0;
    // The 57 addresses 0xA1–0xD9 plus the 5 addresses 0x80–0x84 fill exactly the 62 slots of
    // eepromSize.
    for (int a = 0xA1; a <= 0xD9; ++a)
        out[k++] = a;
    for (int a = 0x80; a <= 0x84; ++a)
        out[k++] = a;
    return out;
}

bool isEepromBacked(int address)
{
    return (address >= 0xA1 && address <= 0xD9) || (address >= 0x80 && address <= 0x84);
}

std::uint16_t chipCrc16(const std::uint8_t *bytes, int count)
{
    constexpr std::uint16_t generator = 0xC003;
    std::uint16_t crc = 0;
    for (int i = 0; i < count; ++i) {
        // Bits go in most significant first, and the generator is applied when the outgoing top
        // bit differs from the data bit.
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = crc & 0x8000;
            const bool data = (bytes[i] >> bit) & 1;
            crc = static_cast<std::uint16_t>(crc << 1);
            if (top != data)
                crc ^= generator;
        }
    }
    return crc;
}

void putSigned24(ChipRegisters &r, int address, int value)
{
    // The mask keeps the low 24 bits, so -1 is stored as FF FF FF.
    const unsigned u = static_cast<unsigned>(value) & 0xFFFFFFu;
    r[address] = static_cast<std::uint8_t>(u >> 16);
    r[address + 1] = static_cast<std::uint8_t>(u >> 8);
    r[address + 2] = static_cast<std::uint8_t>(u);
}

} // namespace rx::sim
