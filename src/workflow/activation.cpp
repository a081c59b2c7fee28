/*
 * Carries out activation for Command_WR_ACT. It stops Timer_adc, sends the activation command,
 * then puts the chip into idle mode, sets its one-wire interface bit and checks that it is in
 * command mode. The button's face and enabled state follow the outcome, and the Result names the
 * path taken. On success Timer_amp runs again. A full read fills the image only when
 * Command_OWI_READ still shows its normal face.
 */
#include "workflow/activation.h"

#include "chip/chipsteps.h"
#include "chip/fullread.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "common/prompt.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"
#include "workflow/channelmath.h"
#include "workflow/optionpage.h"
#include "workflow/outputtarget.h"
#include "workflow/regwork.h"

namespace rx::workflow {

using namespace control;

void TransmitterActivation::setOneWireInterfaceMode(chip::OwiAccess &owi, bool imageHoldsConfiguration)
{
    if (!imageHoldsConfiguration) {
        // The chip's own SYS_CONFIG1 goes into the image first, so setBits keeps the board's other
        // bits. A failed read returns before anything is written.
        const auto held = owi.peekRegisters(chip::reg::SysConfig1, 1, chip::OwiAccess::pollReadMs);
        if (!held)
            return;
        owi.image().set(chip::reg::SysConfig1, static_cast<std::uint8_t>(held->front()));
    }
    regwork::setBits(owi, chip::reg::SysConfig1, 0x08);
}

TransmitterActivation::Result TransmitterActivation::activate()
{
    OperatorView &view = ctx_.view;
    chip::OwiAccess &owi = ctx_.owi;

    view.setTimerRunning(timer::Timer_adc, false);
    // Timer_adc is already stopped even when this refuses.
    if (!activeTarget(view)) {
        ctx_.prompt.message(noTargetText);
        return Result::NoTarget;
    }
    view.setButtonFace(Command_WR_ACT, ButtonFace::Face);
    view.setButtonEnabled(Command_WR_ACT, false);

    // On no answer no message is shown: the identity byte is written with the release value,
    // Timer_amp resumes and the button is enabled again, still showing its normal face.
    if (ctx_.link.PC_COMMAND(activationCommand, activationMs) == cmd::Err) {
        // Leave the chip released, as after a burn.
        chip::writeImageByte(owi, chip::reg::Identity, chip::regvalue::Release);
        ctx_.link.clock().sleepMs(afterReleaseMs);
        view.setTimerRunning(timer::Timer_amp, true);
        view.setButtonEnabled(Command_WR_ACT, true);
        return Result::NoAnswer;
    }

    regwork::setOperatingMode(owi, chip::regvalue::ModeIdle);
    // A green Command_OWI_READ means the image already holds the configuration, so SYS_CONFIG1 is
    // not read back first.
    setOneWireInterfaceMode(owi, view.buttonFace(Command_OWI_READ) == ButtonFace::Green);
    if (!regwork::inCommandMode(owi, identityReadMs)) {
        view.setButtonEnabled(Command_WR_ACT, true);
        view.setButtonFace(Command_WR_ACT, ButtonFace::Face);
        ctx_.prompt.message(notActivatedText);
        return Result::NotInCommandMode;
    }

    view.setButtonEnabled(Command_WR_ACT, true);
    view.setControlEnabled(Frame_2, true);
    view.setTimerRunning(timer::Timer_amp, true);
    view.setButtonFace(Command_WR_ACT, ButtonFace::Green);
    // The configuration is read once; a green "全读数据" means it is in the image.
    if (view.buttonFace(Command_OWI_READ) == ButtonFace::Face)
        chip::FullRead(owi, view).OWI_READ_ALL(QStringLiteral("1"));
    return Result::Activated;
}

} // namespace rx::workflow
