#pragma once

#include "board/itemcodec.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace rx {
class AdapterLink;
struct ProgramProfile;
} // namespace rx
namespace rx::chip {
class OwiAccess;
class RamImage;
} // namespace rx::chip

namespace rx::board {

// Board firmware commands, as the callers use them.
namespace command {
inline constexpr int activateRx9k = 170; // RX-9K: typed reads answer afterwards
inline constexpr int release = 93;
inline constexpr int dacOutputMode = 85; // the board DAC word drives the output current
inline constexpr int save = 51;          // data space to non-volatile memory
inline constexpr std::array<std::uint8_t, 4> activateRx40{0xAA, 0xBB, 0x11, 0x01};
inline constexpr std::array<std::uint8_t, 4> pressureAcquisition{0x78, 0x56, 0x34, 0x12};
inline constexpr std::array<std::uint8_t, 4> bridgeVoltageTest{0x12, 0x34, 0x56, 0x78};
} // namespace command

// Typed access to an RX board's data space through the adapter's one-wire
// relay, in the byte order of the program's board. Writes stage their bytes
// in the register image at the board addresses and send them from there;
// reads leave the image alone. Nothing here retries, waits or shows anything.
//
// A call the program does not have (the RX-40M procedures in a program
// without them), an address outside the data space or the image, or a value
// that cannot be encoded sends nothing and yields "Err". A type text a
// procedure does not serve sends nothing and yields an empty text.
class BoardAccess {
public:
    static constexpr int readTimeoutMs = 100;
    static constexpr int commandAddress = 0xFF;
    static constexpr int dacWordAddress = 0xF0;
    static constexpr int lastDataAddress = 0xFF; // the relay addresses one byte

    explicit BoardAccess(chip::OwiAccess &owi);

    const ProgramProfile &profile() const;
    chip::OwiAccess &owi() { return owi_; }

    // One-byte command at 0xFF; position 255 of the image returns to 0.
    bool RX_9K_CMD(int CMD);
    // Four-byte commands at 0xFF-0x102 (RX-40M only); the bytes stay in the image.
    QString RX40_ACT();
    QString RX40_YL_READ();
    QString RX40_QY_READ();

    // Typed read: the value as decimal text, "Err", or empty for an unknown type.
    QString RX_9K_RD(int ADER, const QString &tpe); // the program's byte order
    QString RX_4x_RD(int ADER, const QString &tpe); // little-endian, RX-40M only
    // Typed write of "U8", "U16" or "UF": the reply of the write.
    QString RX9K_DAT_WR(int ADR, const QString &datr, const QString &tpe);
    // The board DAC word at 0xF0 in the program's byte order.
    QString RX9K_DAC_WR(const QString &datr);

    // The activation of the program's board: RX40_ACT where the program has
    // it, otherwise command 170. True when the write was answered.
    bool activateBoard();

    // Stages `bytes` at `address` in the image and sends them (at most four).
    QString writeBytes(int address, const std::vector<std::uint8_t> &bytes);

private:
    QString read(int address, const QString &tpe, ByteOrder order);
    QString fourByteCommand(const std::array<std::uint8_t, 4> &bytes);

    chip::OwiAccess &owi_;
};

} // namespace rx::board
