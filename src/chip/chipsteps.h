#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Steps the register operations share.
namespace rx::chip {

class OwiAccess;

// Time-outs of the plain adapter commands around register work.
namespace timeout {
inline constexpr int Egr = 200;
inline constexpr int UnEgr = 200;
inline constexpr int OwiStart = 500;
inline constexpr int SendAct = 500;
} // namespace timeout

// Register address as the two upper-case hexadecimal digits OWI_WRITE takes.
QString hexAddress(int address);

// Stores `value` at ram_image[address] and writes that register.
QString writeImageByte(OwiAccess &owi, int address, std::uint8_t value);

// The register pages' reachability test: a read of 0xCF that is not "Err".
bool chipReachable(OwiAccess &owi);
// Register 0x00 reads "129" only when the chip answers in its command mode.
bool chipAnswers(OwiAccess &owi);

// Reads one register back for comparison (350 ms); the image is not changed.
// Nothing on "Err"; otherwise the first number of the reply (-1 when the
// reply holds no byte).
std::optional<int> readBack(OwiAccess &owi, int address);

} // namespace rx::chip
