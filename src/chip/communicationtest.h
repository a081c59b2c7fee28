#pragma once

#include "view/operatorview.h"

#include <QString>

#include <functional>

namespace rx {
class Prompt;
}

namespace rx::chip {

class OwiAccess;

// "通信测试": activates the chip and writes and reads back registers cycle
// after cycle, showing a message for every read-back that fails, until the
// operator stops it.
class CommunicationTest {
public:
    // The activation of step 3 (the Click of Command_WR_ACT). Without one the
    // test sends "SEND_ACT!" itself.
    using Activation = std::function<void()>;

    CommunicationTest(OwiAccess &owi, OperatorView &view, Prompt &prompt, Activation activation = {})
        : owi_(owi), view_(view), prompt_(prompt), activation_(std::move(activation))
    {
    }

    // The stop control sets this; the test ends before its next step. The
    // view's keepResponsive() runs after every cycle so the click gets through
    // even where the waits do not let events run.
    void requestStop() { stopRequested_ = true; }
    bool isRunning() const { return running_; }

    // Runs cycles until stopped (or `maxCycles` when above 0) and returns how
    // many ran. A refused DAC code shows dacCodeRefusedText and runs none.
    int run(const QString &dacText, int exitTimeIndex, int maxCycles = 0);

private:
    void runCycle(int dacCode, int exitTime);
    void writeAndCheck(int address, int value, const QString &noReplyText, const QString &wrongValueText);

    OwiAccess &owi_;
    OperatorView &view_;
    Prompt &prompt_;
    Activation activation_;
    bool stopRequested_ = false;
    bool running_ = false;
};

} // namespace rx::chip
