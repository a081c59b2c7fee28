#pragma once

namespace rx::boardwindow {

struct BoardSession;

// The adapter side of a board window: finding the adapter and putting it in
// the program's current-loop mode, checking it answers, and the ammeter
// read-out between operations.
class AdapterWatch {
public:
    static constexpr int modeTimeoutMs = 800;
    static constexpr int meterTimeoutMs = 400;

    explicit AdapterWatch(BoardSession &session) : s_(session) {}

    // The search: the main window's connection, then the current-loop mode.
    // True when the adapter answered the mode command with "OK".
    bool Command_vx17_Click();
    // The check at load of a window that does not search: the ammeter answers.
    bool check();
    void Timer1_Timer();

private:
    void showOutcome(bool ready);

    BoardSession &s_;
};

} // namespace rx::boardwindow
