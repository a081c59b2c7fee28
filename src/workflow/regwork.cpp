/*
 * Small register helpers shared by the workflow steps. The writes first change the RAM image and
 * then send it through OwiAccess; inCommandMode only reads the identity register.
 */
#include "workflow/regwork.h"

#include "chip/chipsteps.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "link/adapterlink.h"

namespace rx::workflow::regwork {

void setOperatingMode(chip::OwiAccess &owi, std::uint8_t mode)
{
    chip::writeImageByte(owi, chip::reg::OperatingMode, mode);
}

void writeZeros(chip::OwiAccess &owi, int address, int count)
{
    for (int k = 0; k < count; ++k)
        owi.image().set(address + k, 0);
    // OWI_WRITE gets the last offset, not the count. For example, count 4 at 0xA1 zeroes 0xA1-0xA4
    // and passes 3.
    owi.OWI_WRITE(chip::hexAddress(address), count - 1);
}

void setBits(chip::OwiAccess &owi, int address, std::uint8_t bits)
{
    chip::writeImageByte(owi, address, static_cast<std::uint8_t>(owi.image().at(address) | bits));
}

void leaveCommandMode(chip::OwiAccess &owi)
{
    chip::writeImageByte(owi, chip::reg::OwiExitCommand, chip::regvalue::OwiExit);
    owi.image().set(chip::reg::OwiExitCommand, 0);
}

bool inCommandMode(chip::OwiAccess &owi, int timeoutMs)
{
    return owi.link().PC_COMMAND(chip::OwiAccess::readCommand(chip::reg::Identity, 1), timeoutMs)
           == QString::number(chip::regvalue::ConnectedIdentity);
}

} // namespace rx::workflow::regwork
