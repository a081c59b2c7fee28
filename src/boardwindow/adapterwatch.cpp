#include "boardwindow/adapterwatch.h"

#include "board/boardtestactions.h"
#include "boardwindow/boardcontrols.h"
#include "boardwindow/boardsession.h"
#include "boardwindow/boardtexts.h"
#include "common/programprofile.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/operatorview.h"

namespace rx::boardwindow {

void AdapterWatch::showOutcome(bool ready)
{
    // The button turns green only on a positive outcome; any failure puts it back to its plain
    // face, so the search and the check leave the same visible state.
    s_.view.setButtonFace(control::Command_vx17, ready ? ButtonFace::Green : ButtonFace::Face);
    s_.view.showStatus(ready ? text::adapterReady : text::adapterNotFound);
}

bool AdapterWatch::Command_vx17_Click()
{
    s_.view.showStatus(text::searching);
    if (s_.connectAdapter)
        s_.connectAdapter();
    s_.view.showStatus(text::settingDebugMode);
    // Ready only when the reply to the profile's current-loop command is exactly cmd::Ok.
    const bool ready = s_.link.PC_COMMAND(s_.link.profile().currentLoopCommand, modeTimeoutMs) == cmd::Ok;
    showOutcome(ready);
    return ready;
}

bool AdapterWatch::check()
{
    // Looser than the search: any reply except cmd::Err, including an empty one, counts as ready.
    const bool ready = s_.link.Comm_Send(cmd::AmpMeter, meterTimeoutMs) != cmd::Err;
    showOutcome(ready);
    return ready;
}

void AdapterWatch::Timer1_Timer()
{
    // Each tick sends one AmpMeter request and shows whatever meterText makes of the reply.
    s_.view.setText(control::Text_AMP,
                    board::BoardTestActions::meterText(s_.link.Comm_Send(cmd::AmpMeter, meterTimeoutMs)));
}

} // namespace rx::boardwindow
