#pragma once

#include "common/clock.h"
#include "common/programprofile.h"
#include "common/serialdevice.h"
#include "common/statussink.h"
#include "link/linkkeys.h"

#include <QString>

#include <functional>
#include <memory>

namespace rx {

// The one road to the adapter: frames, scrambles and sends a command, waits
// for the reply and returns its checked payload, or "Err". One exchange at a
// time: a call made while another is running fails at once with "Err".
class AdapterLink {
public:
    AdapterLink(const ProgramProfile &profile, SerialPortProvider &ports, Clock &clock, StatusSink &status);

    // Filled once at start-up, before the first exchange.
    void setKeys(const LinkKeys &keys) { keys_ = keys; }
    const LinkKeys &keys() const { return keys_; }
    // Draws the request key index 0-3; replaceable so tests can pin the key.
    void setKeyIndexSource(std::function<int()> draw) { drawKeyIndex_ = std::move(draw); }
    // Called while waiting for a reply, so a window can keep painting.
    void setIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }
    // Hears every exchange once it is over: the command, what Comm_Send
    // returns and when it started (Clock milliseconds). For exchange logs.
    using ExchangeObserver = std::function<void(const QString &command, const QString &reply, qint64 startedMs)>;
    void setExchangeObserver(ExchangeObserver observer) { observer_ = std::move(observer); }

    QString Comm_Send(const QString &command, int commdelay);
    // Dash form through the parameter-letter encoder, then Comm_Send.
    QString PC_COMMAND(const QString &command, int chao);

    void setPortNumber(int number) { portNumber_ = number; }
    int portNumber() const { return portNumber_; }
    bool openPort();
    void closePort() { device_.reset(); }
    bool isPortOpen() const { return device_ != nullptr; }
    bool isBusy() const { return busy_; }

    const ProgramProfile &profile() const { return profile_; }
    Clock &clock() { return clock_; }
    StatusSink &status() { return status_; }

private:
    enum class Outcome { Payload, Failed, NoBrace };
    QString exchange(const QString &command, int commdelay);
    Outcome exchangeOnce(const QString &command, int commdelay, QString &payload);

    const ProgramProfile &profile_;
    SerialPortProvider &ports_;
    Clock &clock_;
    StatusSink &status_;
    LinkKeys keys_ = LinkKeys::standard();
    std::function<int()> drawKeyIndex_;
    std::function<void()> idleHook_;
    ExchangeObserver observer_;
    std::unique_ptr<SerialDevice> device_;
    int portNumber_ = 0;
    bool busy_ = false;
};

} // namespace rx
