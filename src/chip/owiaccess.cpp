#include "chip/owiaccess.h"

#include "link/adapterlink.h"
#include "link/commands.h"

#include <QStringList>

namespace rx::chip {

namespace {

QString hex2(int v)
{
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString OwiAccess::OWI_WRITE(const QString &adder, int num)
{
    bool ok = false;
    const int address = adder.trimmed().toInt(&ok, 16);
    if (!ok || address < 0 || num < 0 || num > 3 || address + num >= image_.size())
        return cmd::Err;
    QString command = QStringLiteral("OWIW-") + adder + QLatin1Char('-') + QString::number(num);
    for (int k = 0; k <= num; ++k)
        command += QLatin1Char('-') + QString::number(image_.at(address + k), 16).toUpper();
    return link_.PC_COMMAND(command, writeMs);
}

QString OwiAccess::readCommand(int address, int count)
{
    return QStringLiteral("OWIR-") + hex2(address) + QLatin1Char('-') + hex2(count - 1);
}

std::vector<std::optional<int>> OwiAccess::parseBytes(const QString &reply)
{
    std::vector<std::optional<int>> out;
    for (const QString &piece : reply.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = piece.toInt(&ok);
        out.push_back(ok && v >= 0 && v <= 255 ? std::optional<int>(v) : std::nullopt);
    }
    return out;
}

QString OwiAccess::readRegisters(int address, int count, int timeoutMs)
{
    const QString reply = link_.PC_COMMAND(readCommand(address, count), timeoutMs);
    if (reply == cmd::Err)
        return reply;
    const auto values = parseBytes(reply);
    for (int k = 0; k < count && k < static_cast<int>(values.size()); ++k) {
        if (values[k] && address + k < image_.size())
            image_.set(address + k, static_cast<std::uint8_t>(*values[k]));
    }
    return reply;
}

std::optional<std::vector<int>> OwiAccess::peekRegisters(int address, int count, int timeoutMs)
{
    const QString reply = link_.PC_COMMAND(readCommand(address, count), timeoutMs);
    if (reply == cmd::Err)
        return std::nullopt;
    const auto values = parseBytes(reply);
    if (static_cast<int>(values.size()) < count)
        return std::nullopt;
    std::vector<int> out;
    for (int k = 0; k < count; ++k) {
        if (!values[k])
            return std::nullopt;
        out.push_back(*values[k]);
    }
    return out;
}

} // namespace rx::chip
