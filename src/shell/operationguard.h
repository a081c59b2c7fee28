#pragma once

#include <functional>
#include <memory>

class QCloseEvent;
class QWidget;

namespace rx::shell {

class HeldInput;

// Operations run on the user-interface thread, one at a time. While one waits
// for the adapter or pauses, pumpEvents() lets the windows paint and answer
// the desktop with this guard held, so a timer that fires meanwhile skips its
// tick instead of starting an exchange inside the running one. User input
// that arrives while the guard is held is kept and handed on, in order, once
// the operation has ended (HeldInput).
class OperationGuard {
public:
    class Hold {
    public:
        explicit Hold(OperationGuard &guard) : guard_(guard) { guard_.enter(); }
        ~Hold() { guard_.leave(); }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        OperationGuard &guard_;
    };

    OperationGuard();
    ~OperationGuard();
    OperationGuard(const OperationGuard &) = delete;
    OperationGuard &operator=(const OperationGuard &) = delete;

    bool isHeld() const { return depth_ > 0; }

    // Runs pending events with the guard held; user input among them is kept
    // for later.
    void pumpEvents();
    // pumpEvents as a hook for the link's and the clock's waits.
    std::function<void()> idleHook();

    // The user input kept while the guard is held.
    HeldInput &heldInput() { return *input_; }

    // A window asked to close while an operation waits further up the stack
    // closes once that operation has returned. True when the close was put off.
    bool deferClose(QWidget *window, QCloseEvent *event);

private:
    void enter();
    void leave();

    int depth_ = 0;
    bool pumping_ = false;
    std::unique_ptr<HeldInput> input_;
};

} // namespace rx::shell
