#include "rx40m/boardconnection.h"

#include "board/boardaccess.h"
#include "common/clock.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "rx40m/boardsession.h"
#include "rx40m/rx40mtexts.h"
#include "view/operatorview.h"

#include <map>

namespace rx::rx40m {

const ConnectionVariant &connectionVariant(Connect operation)
{
    static const std::map<Connect, ConnectionVariant> variants{
        {Connect::ReadAll,
         {.powerOffEachAttempt = 800, .adapterModeAfterFirstFailureOnly = true, .pauseBetweenAttempts = 100}},
        {Connect::WriteAll, {.powerOffEachAttempt = 800, .releaseOnFailure = true}},
        {Connect::ApplySettings, {.powerOffsBefore = {800}, .releaseOnFailure = true}},
        {Connect::AcquisitionOn, {.powerOffEachAttempt = 800}},
        {Connect::DacCalibration, {.powerOffsBefore = {800}}},
        {Connect::Output20mA, {.powerOffsBefore = {400}}},
        {Connect::Output4mA, {.powerOffsBefore = {800, 400}}},
        {Connect::ZeroClear,
         {.powerOffEachAttempt = 800,
          .pauseAfterPowerOff = 50,
          .pauseAfterActivation = 0,
          .releaseOnFailure = true,
          .needsTypeCode = true}},
    };
    return variants.at(operation);
}

namespace {

bool attempt(BoardSession &s, const ConnectionVariant &v)
{
    if (v.powerOffEachAttempt > 0) {
        s.link.Comm_Send(cmd::PowerOff, v.powerOffEachAttempt);
        s.clock.sleepMs(v.pauseAfterPowerOff);
    }
    s.board.RX40_ACT();
    if (v.pauseAfterActivation > 0)
        s.clock.sleepMs(v.pauseAfterActivation);
    const QString type =
        v.needsTypeCode ? s.board.RX_4x_RD(0, QStringLiteral("U8")) : s.board.RX_9K_RD(0, QStringLiteral("U8"));
    if (v.needsTypeCode)
        return type == QString::number(s.typeCode);
    return type != cmd::Err && !type.isEmpty();
}

} // namespace

bool connectBoard(BoardSession &s, Connect operation, const std::function<void()> &afterPowerOff)
{
    const ConnectionVariant &v = connectionVariant(operation);
    if (!v.powerOffsBefore.empty()) {
        for (int timeout : v.powerOffsBefore)
            s.link.Comm_Send(cmd::PowerOff, timeout);
        s.clock.sleepMs(v.pauseAfterPowerOff);
        if (afterPowerOff)
            afterPowerOff();
    }
    for (int k = 1; k <= attempts; ++k) {
        if (attempt(s, v))
            return true;
        if (k == attempts)
            break;
        if (!v.adapterModeAfterFirstFailureOnly || k == 1) {
            s.link.PC_COMMAND(cmd::CurrentLoop, adapterModeTimeoutMs);
            s.clock.sleepMs(v.pauseBetweenAttempts);
        }
        s.view.keepResponsive();
    }
    if (v.releaseOnFailure)
        s.board.RX_9K_CMD(board::command::release);
    s.view.showMessage(text::noBoard);
    return false;
}

} // namespace rx::rx40m
