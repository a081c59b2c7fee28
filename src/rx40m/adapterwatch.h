#pragma once

namespace rx::rx40m {

struct BoardSession;

// The adapter side of the board window: finding the adapter and putting it
// in current-loop mode, and the ammeter read-out between operations.
class AdapterWatch {
public:
    static constexpr int modeTimeoutMs = 800;
    static constexpr int meterTimeoutMs = 400;

    explicit AdapterWatch(BoardSession &session) : s_(session) {}

    // True when the adapter answered the mode command with "OK".
    bool Command_vx17_Click();
    void Timer1_Timer();

private:
    BoardSession &s_;
};

} // namespace rx::rx40m
