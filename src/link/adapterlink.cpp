/*
 * Sends each command to the adapter over a serial device that is opened on demand. A request key
 * is drawn and the command is scrambled with it. The reply is then fed to a decoder built on the
 * matching reply key until it yields a payload, fails or runs past commdelay. Comm_Send refuses
 * overlapping calls and reports each exchange to the observer, while exchange repeats attempts
 * that end as NoBrace.
 */
#include "link/adapterlink.h"

#include "link/commands.h"
#include "link/frame.h"
#include "link/pccommand.h"
#include "link/replydecoder.h"

#include <random>

namespace rx {

namespace {

constexpr int pauseAfterSendMs = 20;
constexpr int maxResends = 5;
// With an idle hook the wait is cut into slices so the window can paint.
constexpr int idleSliceMs = 25;

const QString statusTimeout = QStringLiteral("通信超时！");
const QString statusNonConforming = QStringLiteral("接受数据不符合规范。");

std::function<int()> randomKeyIndex()
{
    // The engine sits behind a shared pointer, so every copy of the returned function draws from
    // one sequence.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine] {
        std::uniform_int_distribution<int> pick(0, LinkKeys::drawnRequestKeys - 1);
        return pick(*engine);
    };
}

// Sets the flag for its lifetime, so busy_ is cleared on every return path of Comm_Send.
class BusyFlag {
public:
    explicit BusyFlag(bool &flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag &) = delete;
    BusyFlag &operator=(const BusyFlag &) = delete;

private:
    bool &flag_;
};

} // namespace

AdapterLink::AdapterLink(const ProgramProfile &profile, SerialPortProvider &ports, Clock &clock, StatusSink &status)
    : profile_(profile), ports_(ports), clock_(clock), status_(status), drawKeyIndex_(randomKeyIndex())
{
}

bool AdapterLink::openPort()
{
    // The old device is dropped first, so a failed open leaves no port open.
    device_.reset();
    if (portNumber_ < 1)
        return false;
    device_ = ports_.open(portNumber_);
    return device_ != nullptr;
}

QString AdapterLink::PC_COMMAND(const QString &command, int chao)
{
    return Comm_Send(dashToWire(command), chao);
}

QString AdapterLink::Comm_Send(const QString &command, int commdelay)
{
    // A call made from the idle hook while an exchange is waiting returns Err here and is not
    // reported to the observer.
    if (busy_)
        return cmd::Err;
    BusyFlag busy(busy_);
    const qint64 started = clock_.nowMs();
    const QString reply = exchange(command, commdelay);
    if (observer_)
        observer_(command, reply, started);
    return reply;
}

QString AdapterLink::exchange(const QString &command, int commdelay)
{
    if (!device_ && !openPort())
        return cmd::Err;

    // A NoBrace outcome is retried: with maxResends at 5 there are six attempts in all, after
    // which an empty string, not Err, comes back.
    for (int resends = 0;; ++resends) {
        QString payload;
        switch (exchangeOnce(command, commdelay, payload)) {
        case Outcome::Payload: return payload;
        case Outcome::Failed: return cmd::Err;
        case Outcome::NoBrace:
            status_.showStatus(statusNonConforming);
            if (resends >= maxResends)
                return QString();
            break;
        }
    }
}

AdapterLink::Outcome AdapterLink::exchangeOnce(const QString &command, int commdelay, QString &payload)
{
    const int keyIndex = drawKeyIndex_();
    // A replaced key source may draw out of range; such an index fails the exchange before it can
    // index the key tables.
    if (keyIndex < 0 || keyIndex >= LinkKeys::drawnRequestKeys)
        return Outcome::Failed;
    const int requestKey = keys_.request[keyIndex];
    if (requestKey >= static_cast<int>(keys_.reply.size()))
        return Outcome::Failed;
    const auto request = frame::scrambleRequest(command, requestKey);
    if (!request)
        return Outcome::Failed;

    device_->readAll(); // stale bytes from an earlier, abandoned exchange
    if (!device_->write(*request))
        return Outcome::Failed;

    ReplyDecoder decoder(keys_.reply[requestKey]);
    // The pause comes before start, so it is not counted against commdelay.
    if (profile_.pauseAfterSend)
        clock_.sleepMs(pauseAfterSendMs);
    const qint64 start = clock_.nowMs();

    for (;;) {
        const qint64 remaining = commdelay - (clock_.nowMs() - start);
        // The wait runs one past the remaining time so it can reach the strict deadline test
        // below. With commdelay 400 the first wait is 401 ms, or 25 ms with an idle hook.
        int waitMs = static_cast<int>(std::max<qint64>(0, remaining + 1));
        if (idleHook_)
            waitMs = std::min(waitMs, idleSliceMs);
        if (device_->waitForInput(waitMs)) {
            const QByteArray chunk = device_->readAll();
            // An empty read after reported input ends the exchange only when the profile asks for
            // it; otherwise the loop keeps waiting.
            if (chunk.isEmpty()) {
                if (profile_.emptyReadEndsExchange)
                    return Outcome::Failed;
            } else {
                switch (decoder.feed(chunk)) {
                case ReplyDecoder::State::Pending: break;
                case ReplyDecoder::State::Payload: payload = decoder.payload(); return Outcome::Payload;
                case ReplyDecoder::State::NoBrace: return Outcome::NoBrace;
                case ReplyDecoder::State::BadCheck:
                case ReplyDecoder::State::Invalid: return Outcome::Failed;
                }
            }
        }
        if (clock_.nowMs() - start > commdelay) {
            status_.showStatus(statusTimeout);
            return Outcome::Failed;
        }
        if (idleHook_)
            idleHook_();
    }
}

} // namespace rx
