#include "chip/eepromburn.h"

#include "chip/chipsteps.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"

namespace rx::chip {

EepromBurn::Result EepromBurn::burn()
{
    using namespace control;
    AdapterLink &link = owi_.link();

    if (!chipReachable(owi_))
        return Result::Unreachable;

    writeImageByte(owi_, reg::OperatingMode, regvalue::ModeIdle);
    // No chip polling may interleave with the programming; Timer_adc stays stopped.
    view_.stopChipPolling();
    view_.showStatus(startText);
    view_.setButtonEnabled(Command_EEPROM_WR, false);
    view_.setButtonFace(Command_EEPROM_WR, ButtonFace::Face);

    if (!chipAnswers(owi_)) {
        failed(connectFailedText);
        return Result::ChipNotAnswering;
    }
    view_.setButtonFace(Command_EEPROM_WR, ButtonFace::Green);

    link.Comm_Send(cmd::Egr, timeout::Egr);
    const bool armed = writeImageByte(owi_, reg::OperatingMode, regvalue::ModeArmProgramming) != cmd::Err;
    // Without arming, the programming command does nothing and the first
    // poll would read 0 as if the burn had finished.
    bool started = false;
    if (armed) {
        link.Comm_Send(cmd::Egr, timeout::Egr);
        started = writeImageByte(owi_, reg::EepromControl, regvalue::StartProgramming) != cmd::Err;
    }
    // The image keeps neither command: a later write of these bytes from the
    // image must not arm or start programming again.
    owi_.image().set(reg::EepromControl, 0);
    owi_.image().set(reg::OperatingMode, regvalue::ModeIdle);
    if (!started) {
        failed(notStartedText);
        return Result::NotStarted;
    }

    if (!waitForProgramming()) {
        failed(notFinishedText);
        return Result::NotFinished;
    }

    view_.setButtonFace(Command_EEPROM_WR, ButtonFace::Green);
    view_.showStatus(doneText);
    writeImageByte(owi_, reg::Identity, regvalue::Release);
    view_.setButtonEnabled(Command_EEPROM_WR, true);
    // The chip was released: the register steps start again.
    for (const QString &step : {Command_OWI_READ, Command_WR_ACT, Command_autoset_pga, Command_set_ok, Command_dac_jz})
        view_.setButtonFace(step, ButtonFace::Face);
    return Result::Done;
}

bool EepromBurn::waitForProgramming()
{
    for (int poll = 0; poll < maxPolls; ++poll) {
        owi_.link().clock().sleepMs(pollPauseMs);
        if (owi_.link().PC_COMMAND(OwiAccess::readCommand(reg::EepromControl, 1), OwiAccess::pollReadMs)
            == QLatin1String("0"))
            return true;
        view_.keepResponsive();
    }
    return false;
}

void EepromBurn::failed(const QString &text)
{
    view_.setButtonFace(control::Command_EEPROM_WR, ButtonFace::Red);
    view_.setButtonEnabled(control::Command_EEPROM_WR, true);
    view_.showStatus(text);
}

} // namespace rx::chip
