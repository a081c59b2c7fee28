#include "chamber/temperaturechamber.h"

#include "controller/scpireply.h"

namespace rx::chamber {

TemperatureChamber::TemperatureChamber(controller::ScpiTransport &transport, ChamberProfile profile, int replyTimeoutMs)
    : transport_(transport), profile_(std::move(profile)), replyTimeoutMs_(replyTimeoutMs)
{
}

void TemperatureChamber::fail(Failure failure, QByteArray reply)
{
    failure_ = failure;
    reply_ = std::move(reply);
}

bool TemperatureChamber::command(const std::optional<QByteArray> &line)
{
    failure_ = Failure::None;
    reply_.clear();
    command_.clear();
    if (!line) {
        fail(Failure::BadValue);
        return false;
    }
    command_ = *line;
    transport_.discardInput();
    if (!transport_.sendLine(*line)) {
        fail(Failure::SendFailed);
        return false;
    }
    return profile_.errorQuery.isEmpty() || noErrorAfter(*line);
}

bool TemperatureChamber::noErrorAfter(const QByteArray &line)
{
    const auto reply = ask(profile_.errorQuery);
    if (!reply)
        return false;
    const auto code = controller::parseScpiErrorCode(*reply);
    if (!code) {
        fail(Failure::BadReply, *reply);
        return false;
    }
    if (*code != 0) {
        command_ = line; // the refusal is the command's
        fail(Failure::Refused, *reply);
        return false;
    }
    return true;
}

std::optional<QByteArray> TemperatureChamber::ask(const QString &query)
{
    failure_ = Failure::None;
    reply_.clear();
    command_ = query.toLatin1();
    if (query.isEmpty()) {
        fail(Failure::NotInProfile);
        return std::nullopt;
    }
    transport_.discardInput();
    if (!transport_.sendLine(command_)) {
        fail(Failure::SendFailed);
        return std::nullopt;
    }
    auto reply = transport_.readLine(replyTimeoutMs_);
    if (!reply)
        fail(Failure::NoReply);
    return reply;
}

bool TemperatureChamber::setPoint(double celsius)
{
    return command(profile_.setPointCommand(celsius));
}

bool TemperatureChamber::start()
{
    return command(profile_.start.toLatin1());
}

bool TemperatureChamber::stop()
{
    if (profile_.stop.isEmpty()) {
        failure_ = Failure::NotInProfile;
        command_.clear();
        reply_.clear();
        return false;
    }
    return command(profile_.stop.toLatin1());
}

std::optional<double> TemperatureChamber::measuredTemperature()
{
    const auto reply = ask(profile_.measuredTemperature);
    if (!reply)
        return std::nullopt;
    const auto value = controller::parseScpiNumber(*reply);
    if (!value || *value < lowestReading || *value > highestReading) {
        fail(Failure::BadReply, *reply);
        return std::nullopt;
    }
    return value;
}

std::optional<bool> TemperatureChamber::isStable()
{
    const auto reply = ask(profile_.inLimits);
    if (!reply)
        return std::nullopt;
    const auto state = controller::parseScpiBool(*reply);
    if (!state)
        fail(Failure::BadReply, *reply);
    return state;
}

QString TemperatureChamber::lastError() const
{
    const QString cmd = QString::fromLatin1(command_);
    switch (failure_) {
    case Failure::None: return {};
    case Failure::NotInProfile:
        return QStringLiteral("the chamber profile \"%1\" has no such command").arg(profile_.name);
    case Failure::BadValue: return QStringLiteral("no command can be made of that value");
    case Failure::SendFailed: return QStringLiteral("cannot send \"%1\" to %2").arg(cmd, transport_.name());
    case Failure::NoReply:
        return QStringLiteral("no reply to \"%1\" from %2 within %3 ms")
            .arg(cmd, transport_.name())
            .arg(replyTimeoutMs_);
    case Failure::BadReply:
        return QStringLiteral("reply \"%1\" to \"%2\" is no answer").arg(QString::fromLatin1(reply_), cmd);
    case Failure::Refused:
        return QStringLiteral("the chamber refused \"%1\": %2").arg(cmd, QString::fromLatin1(reply_));
    }
    return {};
}

} // namespace rx::chamber
