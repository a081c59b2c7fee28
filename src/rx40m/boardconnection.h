#pragma once

#include <functional>
#include <vector>

namespace rx::rx40m {

struct BoardSession;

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

// How one operation brings the board into communication. An attempt is:
// ["POWER_OFF!", pause,] activation, [pause,] read of address 0 as "U8".
struct ConnectionVariant {
    // "POWER_OFF!" time-outs sent once before the attempts (then the pause).
    std::vector<int> powerOffsBefore = {};
    // Time-out of the "POWER_OFF!" that starts every attempt; 0 for none.
    int powerOffEachAttempt = 0;
    int pauseAfterPowerOff = 100;
    int pauseAfterActivation = 100; // 0: the read follows at once
    // "AVS_MA1" between attempts: after every failed attempt, or after the first only.
    bool adapterModeAfterFirstFailureOnly = false;
    int pauseBetweenAttempts = 50;
    // Command 93 before the final failure message.
    bool releaseOnFailure = false;
    // The attempt succeeds only when address 0 holds the RX-40M type code
    // (otherwise when it reads anything but "Err").
    bool needsTypeCode = false;
};

const ConnectionVariant &connectionVariant(Connect operation);

inline constexpr int attempts = 5;
inline constexpr int adapterModeTimeoutMs = 800;

// Up to five attempts to reach the board. After the last failure it shows
// "连接不到变送器，请检查接线" and returns false; the caller then stops.
// `afterPowerOff` runs after the pause that follows the "POWER_OFF!" sent
// before the attempts (the DAC calibration moves its progress bar there).
bool connectBoard(BoardSession &session, Connect operation, const std::function<void()> &afterPowerOff = {});

} // namespace rx::rx40m
