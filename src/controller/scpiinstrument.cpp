/*
 * Runs one SCPI exchange per call and keeps the outcome of the last one. command() and ask() each
 * reset that state, drop stale input and send one line; then either the error query runs through
 * ask() or one reply is read, which askNumber and askState parse. lastError() turns the kept state
 * into text.
 */
#include "controller/scpiinstrument.h"

#include "controller/scpireply.h"

namespace rx::controller {

ScpiInstrument::ScpiInstrument(ScpiTransport &transport, QString instrument, int replyTimeoutMs)
    : transport_(transport), instrument_(std::move(instrument)), replyTimeoutMs_(replyTimeoutMs)
{
}

void ScpiInstrument::fail(Failure failure, QByteArray reply)
{
    failure_ = failure;
    reply_ = std::move(reply);
}

bool ScpiInstrument::command(const std::optional<QByteArray> &line)
{
    failure_ = Failure::None;
    reply_.clear();
    command_.clear(); // a value that makes no command must not show the one before
    if (!line) {
        fail(Failure::BadValue);
        return false;
    }
    command_ = *line;
    // Leftover input from an earlier exchange is dropped so nothing stale sits in front of the
    // replies that follow.
    transport_.discardInput();
    if (!transport_.sendLine(*line)) {
        fail(Failure::SendFailed);
        return false;
    }
    // Without an error query, a command counts as taken once it has been sent.
    return errorQuery().isEmpty() || noErrorAfter(*line);
}

bool ScpiInstrument::notInProfile()
{
    failure_ = Failure::NotInProfile;
    command_.clear();
    reply_.clear();
    return false;
}

bool ScpiInstrument::noErrorAfter(const QByteArray &line)
{
    // ask replaces command_ with the error query, so a missing or unparsable error reply is
    // reported against the query, not the command.
    const auto reply = ask(errorQuery());
    if (!reply)
        return false;
    const auto code = parseScpiErrorCode(*reply);
    if (!code) {
        fail(Failure::BadReply, *reply);
        return false;
    }
    // Code 0 is the only success; any other code is a refusal, and the whole reply is kept for the
    // message.
    if (*code != 0) {
        command_ = line; // the refusal is the command's
        fail(Failure::Refused, *reply);
        return false;
    }
    return true;
}

std::optional<QByteArray> ScpiInstrument::ask(const QString &query)
{
    failure_ = Failure::None;
    reply_.clear();
    command_ = query.toLatin1();
    // An empty query means the profile lacks it; command_ is then empty too, and nothing goes on
    // the line.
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

std::optional<double> ScpiInstrument::askNumber(const QString &query, double lowest, double highest)
{
    const auto reply = ask(query);
    if (!reply)
        return std::nullopt;
    const auto value = parseScpiNumber(*reply);
    // A parsed value outside [lowest, highest] counts like garbage; with the default infinite
    // bounds, only a reply that does not parse fails.
    if (!value || *value < lowest || *value > highest) {
        fail(Failure::BadReply, *reply);
        return std::nullopt;
    }
    return value;
}

std::optional<bool> ScpiInstrument::askState(const QString &query)
{
    const auto reply = ask(query);
    if (!reply)
        return std::nullopt;
    const auto state = parseScpiBool(*reply);
    if (!state)
        fail(Failure::BadReply, *reply);
    return state;
}

QString ScpiInstrument::lastError() const
{
    const QString cmd = QString::fromLatin1(command_);
    switch (failure_) {
    case Failure::None: return {};
    case Failure::NotInProfile:
        return QStringLiteral("the %1 profile \"%2\" has no such command").arg(instrument_, profileName());
    case Failure::BadValue: return QStringLiteral("no command can be made of that value");
    case Failure::SendFailed: return QStringLiteral("cannot send \"%1\" to %2").arg(cmd, transport_.name());
    // With the default time-out this reads, for example: no reply to ":SENS:PRES?" from the
    // transport's name within 2000 ms.
    case Failure::NoReply:
        return QStringLiteral("no reply to \"%1\" from %2 within %3 ms")
            .arg(cmd, transport_.name())
            .arg(replyTimeoutMs_);
    case Failure::BadReply:
        return QStringLiteral("reply \"%1\" to \"%2\" is no answer").arg(QString::fromLatin1(reply_), cmd);
    case Failure::Refused:
        return QStringLiteral("the %1 refused \"%2\": %3").arg(instrument_, cmd, QString::fromLatin1(reply_));
    }
    return {};
}

} // namespace rx::controller
