/*
 * Searches for the adapter and puts it in current-loop mode, and refreshes the ammeter read-out on
 * each Timer1 tick.
 */
#include "rx40m/adapterwatch.h"

#include "board/boardtestactions.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "rx40m/boardsession.h"
#include "rx40m/rx40mcontrols.h"
#include "rx40m/rx40mtexts.h"
#include "view/operatorview.h"

namespace rx::rx40m {

bool AdapterWatch::Command_vx17_Click()
{
    OperatorView &v = s_.view;
    v.showStatus(text::searching);
    // Connecting the adapter is optional, and the mode command is sent either way.
    if (s_.connectAdapter)
        s_.connectAdapter();
    v.showStatus(text::settingDebugMode);
    const bool ready = s_.link.PC_COMMAND(cmd::CurrentLoop, modeTimeoutMs) == cmd::Ok;
    v.setButtonFace(control::Command_vx17, ready ? ButtonFace::Green : ButtonFace::Face);
    v.showStatus(ready ? text::adapterReady : text::adapterNotFound);
    return ready;
}

void AdapterWatch::Timer1_Timer()
{
    // The meter reply is turned into display text by the board test panel's formatter.
    s_.view.setText(control::Text_AMP,
                    board::BoardTestActions::meterText(s_.link.Comm_Send(cmd::AmpMeter, meterTimeoutMs)));
}

} // namespace rx::rx40m
