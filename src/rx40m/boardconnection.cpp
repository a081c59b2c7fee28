/*
 * Gives each board-window operation its own connection variant from one table and passes it to the
 * shared boardwindow connectBoard.
 */
#include "rx40m/boardconnection.h"

#include <map>

namespace rx::rx40m {

const boardwindow::ConnectionVariant &connectionVariant(Connect operation)
{
    using Variant = boardwindow::ConnectionVariant;
    using Between = Variant::Between;
    // Built once on first use. Fields an entry does not name keep the ConnectionVariant defaults.
    // Output4mA, for example, has two power-offs before connecting where Output20mA has one.
    static const std::map<Connect, Variant> variants{
        {Connect::ReadAll,
         {.powerOffEachAttempt = 800, .between = Between::AdapterModeAfterFirstOnly, .pauseBetweenAttempts = 100}},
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
    // at() throws for an operation missing from the table, and every Connect value has an entry.
    return variants.at(operation);
}

bool connectBoard(BoardSession &session, Connect operation, const std::function<void()> &afterPowerOff)
{
    return boardwindow::connectBoard(session, connectionVariant(operation), afterPowerOff);
}

} // namespace rx::rx40m
