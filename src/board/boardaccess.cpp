/*
 * Gives typed board reads and writes over the chip's one-wire access. Writes copy their bytes into
 * the OWI register image at the target address and then send them with OWI_WRITE, given the start
 * address as uppercase hex and the byte count minus one. Reads go to the adapter link with a read
 * command and decode the reply.
 */
#include "board/boardaccess.h"

#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "common/programprofile.h"
#include "link/adapterlink.h"
#include "link/commands.h"

namespace rx::board {

BoardAccess::BoardAccess(chip::OwiAccess &owi) : owi_(owi) {}

const ProgramProfile &BoardAccess::profile() const
{
    return owi_.link().profile();
}

QString BoardAccess::writeBytes(int address, const std::vector<std::uint8_t> &bytes)
{
    const int count = static_cast<int>(bytes.size());
    chip::RamImage &image = owi_.image();
    // The four-byte commands reach past 0xFF, into the image's spare positions.
    const bool commandWrite = address == commandAddress;
    // One to four bytes inside the image, ending at 0xFF at most. Only a write starting at
    // commandAddress may run past it; for example, four bytes at 0xFF fill image positions
    // 0xFF-0x102.
    if (count < 1 || count > 4 || address < 0 || address + count > image.size()
        || (!commandWrite && address + count - 1 > lastDataAddress))
        return cmd::Err;
    for (int k = 0; k < count; ++k)
        image.set(address + k, bytes[k]);
    return owi_.OWI_WRITE(QString::number(address, 16).toUpper(), count - 1);
}

bool BoardAccess::RX_9K_CMD(int CMD)
{
    if (CMD < 0 || CMD > 255)
        return false;
    const QString reply = writeBytes(commandAddress, {static_cast<std::uint8_t>(CMD)});
    // Position 0xFF returns to 0 whether or not the command was answered.
    owi_.image().set(commandAddress, 0);
    return reply != cmd::Err;
}

QString BoardAccess::fourByteCommand(const std::array<std::uint8_t, 4> &bytes)
{
    if (!profile().hasRx40Procedures)
        return cmd::Err;
    return writeBytes(commandAddress, {bytes.begin(), bytes.end()});
}

QString BoardAccess::RX40_ACT()
{
    return fourByteCommand(command::activateRx40);
}

QString BoardAccess::RX40_YL_READ()
{
    return fourByteCommand(command::pressureAcquisition);
}

QString BoardAccess::RX40_QY_READ()
{
    return fourByteCommand(command::bridgeVoltageTest);
}

bool BoardAccess::activateBoard()
{
    if (profile().hasRx40Procedures)
        return RX40_ACT() != cmd::Err;
    return RX_9K_CMD(command::activateRx9k);
}

QString BoardAccess::read(int address, const QString &tpe, ByteOrder order)
{
    const auto type = valueTypeFromText(tpe);
    if (!type)
        return {};
    const int size = itemSize(*type);
    // A U16 at 0xFF would reach 0x100, so it yields Err before anything is sent.
    if (address < 0 || address + size - 1 > lastDataAddress)
        return cmd::Err;
    const QString reply = owi_.link().PC_COMMAND(chip::OwiAccess::readCommand(address, size), readTimeoutMs);
    return decodeItem(reply, *type, order);
}

QString BoardAccess::RX_9K_RD(int ADER, const QString &tpe)
{
    return read(ADER, tpe, profile().boardByteOrder);
}

QString BoardAccess::RX_4x_RD(int ADER, const QString &tpe)
{
    if (!profile().hasRx40Procedures)
        return cmd::Err;
    return read(ADER, tpe, ByteOrder::LittleEndian);
}

QString BoardAccess::RX9K_DAT_WR(int ADR, const QString &datr, const QString &tpe)
{
    const auto type = valueTypeFromText(tpe);
    if (!type)
        return {};
    const EncodedItem item = encodeItem(datr, *type, profile().boardByteOrder);
    switch (item.status) {
    // U16- and U16+ answer with an empty text like an unknown type, not Err.
    case EncodeStatus::NotWritable: return {};
    case EncodeStatus::OutOfRange: return cmd::Err;
    case EncodeStatus::Ok: break;
    }
    return writeBytes(ADR, item.bytes);
}

QString BoardAccess::RX9K_DAC_WR(const QString &datr)
{
    const EncodedItem item = encodeItem(datr, ValueType::U16, profile().boardByteOrder);
    if (item.status != EncodeStatus::Ok)
        return cmd::Err;
    chip::RamImage &image = owi_.image();
    // The DAC word goes to 0xF0-0xF1 in the profile's byte order without writeBytes' checks, and
    // is sent from f0 with a count argument of 1, that is, two bytes.
    image.set(dacWordAddress, item.bytes[0]);
    image.set(dacWordAddress + 1, item.bytes[1]);
    return owi_.OWI_WRITE(QStringLiteral("f0"), 1);
}

} // namespace rx::board
