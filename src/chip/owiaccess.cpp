/*
 * Formats one-wire read and write commands for the adapter link and parses its space-separated
 * decimal replies. Writes take their bytes from the register image, and readRegisters copies its
 * replies back into it. Rejected arguments and "Err" replies to writes both count in
 * failedWrites_.
 */
#include "chip/owiaccess.h"

#include "link/adapterlink.h"
#include "link/commands.h"

#include <QStringList>

namespace rx::chip {

namespace {

QString hex2(int v)
{
    // Only the low byte is kept, padded to two upper-case digits, so 10 gives "0A" and 300 gives
    // "2C".
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString OwiAccess::OWI_WRITE(const QString &adder, int num)
{
    bool ok = false;
    const int address = adder.trimmed().toInt(&ok, 16);
    // Here num is the count minus one, from 0 to 3 for one to four bytes. The last address,
    // address + num, must lie inside the image.
    if (!ok || address < 0 || num < 0 || num > 3 || address + num >= image_.size()) {
        ++failedWrites_;
        return cmd::Err;
    }
    // The address text goes out as given, untrimmed. Data bytes are upper-case hexadecimal without
    // padding, so "12" with num 1 and image bytes 1 and 0xF4 gives "OWIW-12-1-1-F4".
    QString command = QStringLiteral("OWIW-") + adder + QLatin1Char('-') + QString::number(num);
    for (int k = 0; k <= num; ++k)
        command += QLatin1Char('-') + QString::number(image_.at(address + k), 16).toUpper();
    const QString reply = link_.PC_COMMAND(command, writeMs);
    if (reply == cmd::Err)
        ++failedWrites_;
    return reply;
}

QString OwiAccess::readCommand(int address, int count)
{
    // The second field is the count minus one, so readCommand(0x80, 4) gives "OWIR-80-03".
    return QStringLiteral("OWIR-") + hex2(address) + QLatin1Char('-') + hex2(count - 1);
}

std::vector<std::optional<int>> OwiAccess::parseBytes(const QString &reply)
{
    std::vector<std::optional<int>> out;
    for (const QString &piece : reply.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = piece.toInt(&ok);
        // A piece that is not a number from 0 to 255 keeps its place as an empty value, so the
        // count still matches the reply.
        out.push_back(ok && v >= 0 && v <= 255 ? std::optional<int>(v) : std::nullopt);
    }
    return out;
}

std::optional<std::vector<int>> OwiAccess::exactBytes(const QString &reply, int count)
{
    if (reply == cmd::Err)
        return std::nullopt;
    const auto values = parseBytes(reply);
    // "12 0 255 7" with count 4 gives all four values, while "12 256 0 7" or three values give
    // none.
    if (static_cast<int>(values.size()) != count)
        return std::nullopt;
    std::vector<int> out;
    for (const auto &value : values) {
        if (!value)
            return std::nullopt;
        out.push_back(*value);
    }
    return out;
}

QString OwiAccess::readRegisters(int address, int count, int timeoutMs)
{
    const QString reply = link_.PC_COMMAND(readCommand(address, count), timeoutMs);
    const auto values = exactBytes(reply, count);
    if (!values)
        return cmd::Err;
    for (int k = 0; k < count; ++k) {
        // Bytes past the end of the image are dropped, but the reply is still returned whole.
        if (address + k < image_.size())
            image_.set(address + k, static_cast<std::uint8_t>((*values)[static_cast<std::size_t>(k)]));
    }
    return reply;
}

std::optional<std::vector<int>> OwiAccess::peekRegisters(int address, int count, int timeoutMs)
{
    // The image is not touched; the caller gets the values or nothing.
    return exactBytes(link_.PC_COMMAND(readCommand(address, count), timeoutMs), count);
}

} // namespace rx::chip
