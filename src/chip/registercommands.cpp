/*
 * Carries out the register grid's single-register read and write, the idle-mode button and the
 * checksum display over an OwiAccess, and shows results through the prompt.
 */
#include "chip/registercommands.h"

#include "chip/chipsteps.h"
#include "chip/imagecrc.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "common/prompt.h"
#include "link/adapterlink.h"
#include "link/commands.h"

namespace rx::chip {

QString RegisterCommands::writeRegister(int address)
{
    // The byte sent is taken from ram_image, so an edited value must already be stored in the
    // image.
    return owi_.OWI_WRITE(hexAddress(address), 0);
}

QString RegisterCommands::readText(int address, const QString &reply)
{
    const auto values = OwiAccess::parseBytes(reply);
    // Only the first piece counts: an "Err" reply, an empty reply or a first piece that is no byte
    // all show Err.
    const QString value =
        reply != cmd::Err && !values.empty() && values.front() ? hexAddress(*values.front()) : cmd::Err;
    return hexAddress(address) + QLatin1Char(':') + value;
}

QString RegisterCommands::readRegister(int address)
{
    // Sends the read straight over the link instead of through readRegisters, so ram_image stays
    // unchanged.
    const QString reply = owi_.link().PC_COMMAND(OwiAccess::readCommand(address, 1), OwiAccess::pageReadMs);
    const QString text = readText(address, reply);
    prompt_.message(text);
    return text;
}

QString RegisterCommands::Command_ram_wr()
{
    return writeImageByte(owi_, reg::OperatingMode, regvalue::ModeIdle);
}

QString RegisterCommands::Command_CRC()
{
    const QString text = imageCrcMessage(owi_.image());
    prompt_.message(text);
    return text;
}

} // namespace rx::chip
