#pragma once

#include <cstdint>

namespace rx::chip {
class OwiAccess;
} // namespace rx::chip

// Register work the workflow's steps share.
namespace rx::workflow::regwork {

// Register 0x30 <- value, through the image.
void setOperatingMode(chip::OwiAccess &owi, std::uint8_t mode);
// Image bytes [address, address + count) <- 0, written in one request (count 1-4).
void writeZeros(chip::OwiAccess &owi, int address, int count);
// Sets bits in an image byte and writes it.
void setBits(chip::OwiAccess &owi, int address, std::uint8_t bits);
// Writes 0x5D to 0x61 (the chip leaves command mode for the time in 0x62) and
// clears the image byte again, so no later write repeats the command.
void leaveCommandMode(chip::OwiAccess &owi);
// Register 0x00 read with `timeoutMs` gives "129": the chip is in its command mode.
bool inCommandMode(chip::OwiAccess &owi, int timeoutMs);

} // namespace rx::workflow::regwork
