#pragma once

#include <functional>
#include <vector>

namespace rx::boardwindow {

struct BoardSession;

// How an operation brings the board into communication. An attempt is:
// ["POWER_OFF!", pause,] activation, [pause,] read of address 0 as "U8".
struct ConnectionVariant {
    enum class Activation { Rx40Command, Command170 };
    enum class Between { AdapterMode, AdapterModeAfterFirstOnly, Nothing };

    // "POWER_OFF!" time-outs sent once before the attempts (then the pause).
    std::vector<int> powerOffsBefore = {};
    // Time-out of the "POWER_OFF!" that starts every attempt; 0 for none.
    int powerOffEachAttempt = 0;
    int pauseAfterPowerOff = 100;
    Activation activation = Activation::Rx40Command;
    int pauseAfterActivation = 100; // 0: the read follows at once
    // What goes between a failed attempt and the next: the adapter's
    // current-loop command and a pause, or nothing.
    Between between = Between::AdapterMode;
    int pauseBetweenAttempts = 50;
    // Command 93 before the final failure message.
    bool releaseOnFailure = false;
    // The attempt succeeds only when address 0 holds the RX-40M type code
    // (otherwise when it reads anything but "Err").
    bool needsTypeCode = false;
};

inline constexpr int connectionAttempts = 5;
inline constexpr int adapterModeTimeoutMs = 800;

// Up to five attempts to reach the board. After the last failure it shows
// "连接不到变送器，请检查接线" and returns false; the caller then stops.
// `afterPowerOff` runs after the pause that follows the "POWER_OFF!" sent
// before the attempts (the DAC calibrations move their progress bar there).
bool connectBoard(BoardSession &session, const ConnectionVariant &variant,
                  const std::function<void()> &afterPowerOff = {});

} // namespace rx::boardwindow
