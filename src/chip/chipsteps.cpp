/*
 * Small register helpers over the adapter. They format addresses, write through the register
 * image, and read single registers to check reachability, identity or a written value.
 */
#include "chip/chipsteps.h"

#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "link/adapterlink.h"
#include "link/commands.h"

namespace rx::chip {

QString hexAddress(int address)
{
    // Only the low byte is kept: 0x1A5 gives "A5", and 7 gives "07".
    return QStringLiteral("%1").arg(address & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QString writeImageByte(OwiAccess &owi, int address, std::uint8_t value)
{
    owi.image().set(address, value);
    // The image is set first; the write names only the register's address.
    return owi.OWI_WRITE(hexAddress(address), 0);
}

bool chipReachable(OwiAccess &owi)
{
    return owi.link().PC_COMMAND(OwiAccess::readCommand(reg::Reachability, 1), OwiAccess::pageReadMs) != cmd::Err;
}

bool chipAnswers(OwiAccess &owi)
{
    return owi.link().PC_COMMAND(OwiAccess::readCommand(reg::Identity, 1), OwiAccess::pageReadMs)
           == QString::number(regvalue::ConnectedIdentity);
}

std::optional<int> readBack(OwiAccess &owi, int address)
{
    const QString reply = owi.link().PC_COMMAND(OwiAccess::readCommand(address, 1), OwiAccess::pollReadMs);
    if (reply == cmd::Err)
        return std::nullopt;
    const auto values = OwiAccess::parseBytes(reply);
    // A reply whose first entry is empty also gives -1, so -1 means an answer without a byte.
    return !values.empty() && values.front() ? *values.front() : -1;
}

} // namespace rx::chip
