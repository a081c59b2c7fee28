#pragma once

#include <functional>

class QCloseEvent;
class QWidget;

namespace rx::shell {

// Operations run on the user-interface thread, one at a time. While one waits
// for the adapter or pauses, pumpEvents() lets the windows paint and answer
// the desktop, but holds user input back and holds this guard, so a timer
// that fires meanwhile skips its tick instead of starting an exchange inside
// the running one.
class OperationGuard {
public:
    class Hold {
    public:
        explicit Hold(OperationGuard &guard) : guard_(guard) { ++guard_.depth_; }
        ~Hold() { --guard_.depth_; }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        OperationGuard &guard_;
    };

    bool isHeld() const { return depth_ > 0; }

    // Runs pending events except user input (mouse, keys), with the guard held.
    void pumpEvents();
    // pumpEvents as a hook for the link's and the clock's waits.
    std::function<void()> idleHook();

    // A window asked to close while an operation waits further up the stack
    // closes once that operation has returned. True when the close was put off.
    bool deferClose(QWidget *window, QCloseEvent *event);

private:
    int depth_ = 0;
    bool pumping_ = false;
};

} // namespace rx::shell
