/*
 * Turns the Text_dac entry and the exit-time list index into register values, then runs the DAC
 * output sequence through the register image: activation, idle mode, raw-pressure output, exit
 * time, DAC code and finally the exit command.
 */
#include "chip/dacoutputtest.h"

#include "chip/chipsteps.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "common/prompt.h"
#include "link/adapterlink.h"
#include "link/commands.h"

#include <cmath>

namespace rx::chip {

namespace {
constexpr int dacCodeMax = 65535;
constexpr int owiExitTimeMax = 255;
constexpr std::uint8_t rawPressureOutput = 1; // 0xA5: raw pressure result, all else off
} // namespace

std::optional<int> dacCodeFromText(const QString &text)
{
    bool ok = false;
    // The text is parsed as a decimal number, so "1234.9" gives 1234 and " 65535 " gives 65535.
    // The isfinite test rejects NaN, which would pass both range comparisons.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0.0 || value > dacCodeMax)
        return std::nullopt;
    return static_cast<int>(std::trunc(value));
}

int owiExitTime(int listIndex)
{
    // For example, index 4 gives 4, while -1 (nothing selected) or 300 gives 0.
    return listIndex >= 0 && listIndex <= owiExitTimeMax ? listIndex : 0;
}

void writeDacCode(OwiAccess &owi, int code)
{
    owi.image().writeU16(reg::DacCode, static_cast<std::uint16_t>(code));
    owi.OWI_WRITE(hexAddress(reg::DacCode), 1);
}

bool DacOutputTest::run(const QString &dacText, int exitTimeIndex)
{
    const auto code = dacCodeFromText(dacText);
    if (!code) {
        prompt_.message(dacCodeRefusedText);
        return false;
    }
    owi_.link().Comm_Send(cmd::SendAct, timeout::SendAct);
    writeImageByte(owi_, reg::OperatingMode, regvalue::ModeIdle);
    writeImageByte(owi_, reg::PchConfig2, rawPressureOutput);
    writeImageByte(owi_, reg::OwiExitTime, static_cast<std::uint8_t>(owiExitTime(exitTimeIndex)));
    writeDacCode(owi_, *code);
    writeImageByte(owi_, reg::OwiExitCommand, regvalue::OwiExit);
    // Clearing the image byte stops a later write of this register from the image from sending the
    // exit command again.
    owi_.image().set(reg::OwiExitCommand, 0);
    return true;
}

} // namespace rx::chip
