#include "workflow/boardrelease.h"

#include "chip/chipsteps.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"
#include "workflow/optionpage.h"
#include "workflow/outputtarget.h"
#include "workflow/outputtargetstep.h"
#include "workflow/regwork.h"

namespace rx::workflow {

using namespace control;

bool BoardRelease::release()
{
    OperatorView &view = ctx_.view;
    chip::OwiAccess &owi = ctx_.owi;
    if (!chip::chipReachable(owi))
        return false;
    // No status poll may run against a released chip.
    view.setTimerRunning(timer::Timer_adc, false);

    chip::writeImageByte(owi, chip::reg::OwiExitTime, 0); // leave for good
    regwork::leaveCommandMode(owi);
    view.setButtonFace(Command_OWI_READ, ButtonFace::Face);
    view.setButtonFace(Command_WR_ACT, ButtonFace::Face);
    ctx_.link.PC_COMMAND(cmd::PowerOff, powerOffMs);
    view.setButtonFace(Command_set_ok, ButtonFace::Face);

    // Every target, 10 V included: selecting it powers the board again and
    // puts its meter back in place of the stopped conversion display.
    if (const auto target = activeTarget(view))
        targets_.selectTarget(*target);
    view.setButtonFace(Command_dac_jz, ButtonFace::Face);
    return true;
}

} // namespace rx::workflow
