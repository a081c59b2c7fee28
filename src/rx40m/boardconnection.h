#pragma once

#include "boardwindow/boardsession.h"
#include "boardwindow/connection.h"

#include <functional>

namespace rx::rx40m {

using boardwindow::BoardSession;
using boardwindow::SharedDacNumbers;

// The operations that bring the board into communication before they talk
// to it; each has its own way of doing it (connectionVariant()).
enum class Connect {
    ReadAll,
    WriteAll,
    ApplySettings,
    AcquisitionOn,
    DacCalibration,
    Output20mA,
    Output4mA,
    ZeroClear
};

const boardwindow::ConnectionVariant &connectionVariant(Connect operation);

// The connection sequence of `operation` (boardwindow::connectBoard).
bool connectBoard(BoardSession &session, Connect operation, const std::function<void()> &afterPowerOff = {});

} // namespace rx::rx40m
