#pragma once

#include "boardwindow/connection.h"

namespace rx::rx9k {

// Every RX-9K operation reaches the board the same way: "POWER_OFF!" once,
// 200 ms, then command 170, 20 ms and the type read per attempt, nothing
// between attempts and nothing released after the last.
inline const boardwindow::ConnectionVariant &connection()
{
    using Variant = boardwindow::ConnectionVariant;
    static const Variant variant{.powerOffsBefore = {400},
                                 .pauseAfterPowerOff = 200,
                                 .activation = Variant::Activation::Command170,
                                 .pauseAfterActivation = 20,
                                 .between = Variant::Between::Nothing};
    return variant;
}

} // namespace rx::rx9k
