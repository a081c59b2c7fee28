#include "controller/pressurecontroller.h"

#include "controller/scpireply.h"

namespace rx::controller {

PressureController::PressureController(ScpiTransport &transport, ScpiProfile profile, int replyTimeoutMs)
    : transport_(transport), profile_(std::move(profile)), replyTimeoutMs_(replyTimeoutMs)
{
}

void PressureController::fail(Failure failure, QByteArray reply)
{
    failure_ = failure;
    reply_ = std::move(reply);
}

bool PressureController::command(const std::optional<QByteArray> &line)
{
    failure_ = Failure::None;
    reply_.clear();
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

bool PressureController::noErrorAfter(const QByteArray &line)
{
    const auto reply = ask(profile_.errorQuery);
    if (!reply)
        return false;
    const auto code = parseScpiErrorCode(*reply);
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

std::optional<QByteArray> PressureController::ask(const QString &query)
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

bool PressureController::setPoint(double value)
{
    return command(profile_.setPointCommand(value));
}

bool PressureController::outputOn()
{
    return command(profile_.outputOn.toLatin1());
}

bool PressureController::setUnits(const QString &unit)
{
    if (profile_.unitsCommand.isEmpty()) {
        failure_ = Failure::NotInProfile;
        command_.clear();
        reply_.clear();
        return false;
    }
    return command(profile_.unitsCommandFor(unit));
}

std::optional<double> PressureController::measuredPressure()
{
    const auto reply = ask(profile_.measuredPressure);
    if (!reply)
        return std::nullopt;
    const auto value = parseScpiNumber(*reply);
    if (!value)
        fail(Failure::BadReply, *reply);
    return value;
}

std::optional<bool> PressureController::isStable()
{
    const auto reply = ask(profile_.inLimits);
    if (!reply)
        return std::nullopt;
    const auto state = parseScpiBool(*reply);
    if (!state)
        fail(Failure::BadReply, *reply);
    return state;
}

std::optional<QString> PressureController::units()
{
    const auto reply = ask(profile_.unitsQuery);
    if (!reply)
        return std::nullopt;
    const QString unit = QString::fromLatin1(reply->trimmed());
    // A unit is one word; an empty line or a sentence is no answer.
    if (unit.isEmpty() || unit.contains(QLatin1Char(' '))) {
        fail(Failure::BadReply, *reply);
        return std::nullopt;
    }
    return unit;
}

QString PressureController::lastError() const
{
    const QString cmd = QString::fromLatin1(command_);
    switch (failure_) {
    case Failure::None: return {};
    case Failure::NotInProfile:
        return QStringLiteral("the controller profile \"%1\" has no such command").arg(profile_.name);
    case Failure::BadValue: return QStringLiteral("no command can be made of that value");
    case Failure::SendFailed: return QStringLiteral("cannot send \"%1\" to %2").arg(cmd, transport_.name());
    case Failure::NoReply:
        return QStringLiteral("no reply to \"%1\" from %2 within %3 ms")
            .arg(cmd, transport_.name())
            .arg(replyTimeoutMs_);
    case Failure::BadReply:
        return QStringLiteral("reply \"%1\" to \"%2\" is no answer").arg(QString::fromLatin1(reply_), cmd);
    case Failure::Refused:
        return QStringLiteral("the controller refused \"%1\": %2").arg(cmd, QString::fromLatin1(reply_));
    }
    return {};
}

} // namespace rx::controller
