#pragma once

#include "controller/scpiprofile.h"
#include "controller/scpitransport.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace rx::controller {

// A pressure controller on an SCPI line, spoken to through a profile. Each
// call is one exchange; a query whose reply is missing or holds no answer
// returns nothing, and lastFailure() says which.
class PressureController {
public:
    static constexpr int defaultReplyTimeoutMs = 2000;

    enum class Failure {
        None,
        NotInProfile, // the profile has no such command (units)
        BadValue,     // a set point that is no finite number, a unit that is no word
        SendFailed,   // the line refused the bytes
        NoReply,      // no reply line within the reply time-out
        BadReply,     // a reply that is not what was asked ("Err", empty, garbage)
        Refused,      // the error query named an error after a command
    };

    explicit PressureController(ScpiTransport &transport, ScpiProfile profile = ScpiProfile::common(),
                                int replyTimeoutMs = defaultReplyTimeoutMs);

    // Commands: true when the line took them and, with the profile's error
    // query, the controller reported no error. SCPI commands have no reply:
    // without an error query a refusal shows only later (it never settles).
    bool setPoint(double value);
    bool outputOn();
    bool setUnits(const QString &unit);

    std::optional<double> measuredPressure();
    // True while the controller reports the pressure within its limits of the set point.
    std::optional<bool> isStable();
    std::optional<QString> units();

    Failure lastFailure() const { return failure_; }
    // The command of the last failed call and, for a bad reply, what came.
    const QByteArray &lastCommand() const { return command_; }
    const QByteArray &lastReply() const { return reply_; }
    // The last failure in words, for the command line and the log.
    QString lastError() const;

    const ScpiProfile &profile() const { return profile_; }
    ScpiTransport &transport() { return transport_; }
    int replyTimeoutMs() const { return replyTimeoutMs_; }

private:
    bool command(const std::optional<QByteArray> &line);
    bool noErrorAfter(const QByteArray &line);
    std::optional<QByteArray> ask(const QString &query);
    void fail(Failure failure, QByteArray reply = {});

    ScpiTransport &transport_;
    ScpiProfile profile_;
    int replyTimeoutMs_;
    Failure failure_ = Failure::None;
    QByteArray command_;
    QByteArray reply_;
};

} // namespace rx::controller
