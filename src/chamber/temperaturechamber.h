#pragma once

#include "chamber/chamberprofile.h"
#include "controller/scpitransport.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace rx::chamber {

// A temperature chamber on an SCPI line (serial or TCP, opened as the
// pressure controller's), spoken to through a profile. Each call is one
// exchange; a query whose reply is missing or holds no answer returns
// nothing, and lastFailure() says which.
class TemperatureChamber {
public:
    static constexpr int defaultReplyTimeoutMs = 2000;
    // A reading outside these is no temperature a chamber can measure (SCPI's
    // not-a-number 9.91E37 included): it is a bad reply, not a reading.
    static constexpr double lowestReading = -273.15;
    static constexpr double highestReading = 1000.0;

    enum class Failure {
        None,
        NotInProfile, // the profile has no such command (stop)
        BadValue,     // a set point that is no finite number
        SendFailed,   // the line refused the bytes
        NoReply,      // no reply line within the reply time-out
        BadReply,     // a reply that is not what was asked ("Err", empty, garbage, out of range)
        Refused,      // the error query named an error after a command
    };

    explicit TemperatureChamber(controller::ScpiTransport &transport, ChamberProfile profile = ChamberProfile::common(),
                                int replyTimeoutMs = defaultReplyTimeoutMs);

    // Commands: true when the line took them and, with the profile's error
    // query, the chamber reported no error. Without an error query a refusal
    // shows only later (it never settles).
    bool setPoint(double celsius);
    bool start();
    bool stop();

    // The chamber's measured temperature, °C.
    std::optional<double> measuredTemperature();
    // True while the chamber reports the temperature within its limits of the set point.
    std::optional<bool> isStable();

    Failure lastFailure() const { return failure_; }
    // The command of the last failed call and, for a bad reply, what came.
    const QByteArray &lastCommand() const { return command_; }
    const QByteArray &lastReply() const { return reply_; }
    // The last failure in words, for the command line and the log.
    QString lastError() const;

    const ChamberProfile &profile() const { return profile_; }
    controller::ScpiTransport &transport() { return transport_; }
    int replyTimeoutMs() const { return replyTimeoutMs_; }

private:
    bool command(const std::optional<QByteArray> &line);
    bool noErrorAfter(const QByteArray &line);
    std::optional<QByteArray> ask(const QString &query);
    void fail(Failure failure, QByteArray reply = {});

    controller::ScpiTransport &transport_;
    ChamberProfile profile_;
    int replyTimeoutMs_;
    Failure failure_ = Failure::None;
    QByteArray command_;
    QByteArray reply_;
};

} // namespace rx::chamber
