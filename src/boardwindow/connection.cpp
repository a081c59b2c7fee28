/*
 * Brings the board into communication as a ConnectionVariant describes: optional power-offs first,
 * then up to connectionAttempts attempts, each ending in a read of address 0 as U8. The first
 * passing attempt returns true at once. After the last failure the board is optionally released,
 * the no-board message is shown and false is returned.
 */
#include "boardwindow/connection.h"

#include "board/boardaccess.h"
#include "boardwindow/boardsession.h"
#include "boardwindow/boardtexts.h"
#include "common/clock.h"
#include "common/programprofile.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/operatorview.h"

namespace rx::boardwindow {

namespace {

bool attempt(BoardSession &s, const ConnectionVariant &v)
{
    // The per-attempt power-off value is both the switch and the time-out: 0 skips the power-off
    // and its pause.
    if (v.powerOffEachAttempt > 0) {
        s.link.Comm_Send(cmd::PowerOff, v.powerOffEachAttempt);
        s.clock.sleepMs(v.pauseAfterPowerOff);
    }
    if (v.activation == ConnectionVariant::Activation::Rx40Command)
        s.board.RX40_ACT();
    else
        s.board.RX_9K_CMD(board::command::activateRx9k);
    if (v.pauseAfterActivation > 0)
        s.clock.sleepMs(v.pauseAfterActivation);
    const QString type =
        v.needsTypeCode ? s.board.RX_4x_RD(0, QStringLiteral("U8")) : s.board.RX_9K_RD(0, QStringLiteral("U8"));
    // With needsTypeCode the read goes through RX_4x_RD and must equal the session's typeCode as
    // decimal text (typeCode 7 needs "7"); otherwise RX_9K_RD is used and any non-empty reply
    // other than Err passes.
    if (v.needsTypeCode)
        return type == QString::number(s.typeCode);
    return type != cmd::Err && !type.isEmpty();
}

} // namespace

bool connectBoard(BoardSession &s, const ConnectionVariant &v, const std::function<void()> &afterPowerOff)
{
    using Between = ConnectionVariant::Between;
    if (!v.powerOffsBefore.empty()) {
        for (int timeout : v.powerOffsBefore)
            s.link.Comm_Send(cmd::PowerOff, timeout);
        // One pause follows all the power-offs, and afterPowerOff runs only when powerOffsBefore
        // is not empty.
        s.clock.sleepMs(v.pauseAfterPowerOff);
        if (afterPowerOff)
            afterPowerOff();
    }
    for (int k = 1; k <= connectionAttempts; ++k) {
        if (attempt(s, v))
            return true;
        // Nothing is sent after the last attempt, so five attempts have at most four in-between
        // steps.
        if (k == connectionAttempts)
            break;
        // AdapterModeAfterFirstOnly sends the current-loop command only between attempts 1 and 2;
        // Nothing skips both the command and its pause.
        if (v.between == Between::AdapterMode || (v.between == Between::AdapterModeAfterFirstOnly && k == 1)) {
            s.link.PC_COMMAND(s.link.profile().currentLoopCommand, adapterModeTimeoutMs);
            s.clock.sleepMs(v.pauseBetweenAttempts);
        }
        // The view is kept responsive after each failed attempt but the last, whatever the Between
        // setting.
        s.view.keepResponsive();
    }
    if (v.releaseOnFailure)
        s.board.RX_9K_CMD(board::command::release);
    s.view.showMessage(text::noBoard);
    return false;
}

} // namespace rx::boardwindow
