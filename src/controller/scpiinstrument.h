#pragma once

#include "controller/scpitransport.h"

#include <QByteArray>
#include <QString>

#include <limits>
#include <optional>

namespace rx::controller {

// What the instruments on an SCPI line (the pressure controller, the
// temperature chamber) share: each call is one exchange, a command followed
// by the profile's error query when it has one, and a query whose reply is
// missing or holds no answer returns nothing, lastFailure() saying which.
class ScpiInstrument {
public:
    static constexpr int defaultReplyTimeoutMs = 2000;

    enum class Failure {
        None,
        NotInProfile, // the profile has no such command (units, stop)
        BadValue,     // a value no command can be made of (no finite number, a unit that is no word)
        SendFailed,   // the line refused the bytes
        NoReply,      // no reply line within the reply time-out
        BadReply,     // a reply that is not what was asked ("Err", empty, garbage, out of range)
        Refused,      // the error query named an error after a command
    };

    virtual ~ScpiInstrument() = default;

    Failure lastFailure() const { return failure_; }
    // The command of the last failed call and, for a bad reply, what came.
    const QByteArray &lastCommand() const { return command_; }
    const QByteArray &lastReply() const { return reply_; }
    // The last failure in words, for the command line and the log.
    QString lastError() const;

    ScpiTransport &transport() { return transport_; }
    int replyTimeoutMs() const { return replyTimeoutMs_; }

protected:
    // `instrument` names it in the failure texts: "controller", "chamber".
    ScpiInstrument(ScpiTransport &transport, QString instrument, int replyTimeoutMs);

    // The profile's name and its error query (empty when it has none).
    virtual const QString &profileName() const = 0;
    virtual const QString &errorQuery() const = 0;

    // Sends a command (nothing: the value made none) and, with an error query, checks it was taken.
    bool command(const std::optional<QByteArray> &line);
    // For a command the profile does not have: fails without a word on the line.
    bool notInProfile();
    // The reply line to a query; nothing when the profile has no such query or no reply came.
    std::optional<QByteArray> ask(const QString &query);
    // A number within [lowest, highest]; anything else is a bad reply.
    std::optional<double> askNumber(const QString &query, double lowest = -std::numeric_limits<double>::infinity(),
                                    double highest = std::numeric_limits<double>::infinity());
    std::optional<bool> askState(const QString &query);
    void fail(Failure failure, QByteArray reply = {});

private:
    bool noErrorAfter(const QByteArray &line);

    ScpiTransport &transport_;
    QString instrument_;
    int replyTimeoutMs_;
    Failure failure_ = Failure::None;
    QByteArray command_;
    QByteArray reply_;
};

} // namespace rx::controller
