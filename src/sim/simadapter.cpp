/*
 * Simulates the adapter's side of the serial link. receive gathers PC bytes into requests, answer
 * brings both meter inputs up to the command's start time and respond handles the command, then
 * frameReply frames the reply, applies any armed faults and schedules it as timed chunks.
 * busyUntil_ chains commands so each one starts only after the previous one's processing and
 * reply. Stored points live in values_ as text, with saved_ holding what A_V_SAVE! last kept, and
 * board power follows the selected output mode.
 */
#include "sim/simadapter.h"

#include <QRegularExpression>

#include <cmath>

namespace rx::sim {

namespace {

// Point names that read back as plain commands; meter points are written as "W_<name>=value".
const QStringList meterPointNames{QStringLiteral("V_ADL"), QStringLiteral("V_ADH"), QStringLiteral("V_DSL"),
                                  QStringLiteral("V_DSH"), QStringLiteral("A_ADL"), QStringLiteral("A_ADH"),
                                  QStringLiteral("A_DSL"), QStringLiteral("A_DSH")};
// Target point names, written as "<name>=value" without the W_ prefix and always stored with three
// decimals.
const QStringList targetPointNames{QStringLiteral("VJZL"), QStringLiteral("VJZM"), QStringLiteral("VJZH"),
                                   QStringLiteral("AJZL"), QStringLiteral("AJZM"), QStringLiteral("AJZH")};

QString formatValue(double v)
{
    // Whole numbers below 1e9 in size print without decimals, e.g. 3012.0 gives "3012"; others get
    // three, e.g. 2.5 gives "2.500".
    if (v == std::floor(v) && std::fabs(v) < 1e9)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'f', 3);
}

// The leading number of a typed text; no value when there is none.
std::optional<double> leadingNumber(const QString &text)
{
    // Accepts forms such as "12", "-3.", ".5" and "1e3" after leading blanks, so " 4.5 mA" yields
    // 4.5 and "mA" yields nothing.
    static const QRegularExpression re(QStringLiteral(R"(^\s*([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?))"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble();
}

// "A=128N=3D=..." to the values of A, N, D, E, F, G in order.
std::vector<int> parameters(const QString &params)
{
    // Values are collected in the order they appear in the text, whatever their letters, so
    // "A=16N=1D=5E=6" gives {16, 1, 5, 6}; a letter left out shifts every value after it.
    static const QRegularExpression re(QStringLiteral(R"(([ANDEFG])=(\d+))"));
    std::vector<int> out;
    for (auto it = re.globalMatch(params); it.hasNext();)
        out.push_back(it.next().captured(2).toInt());
    return out;
}

} // namespace

// Each meter input gets its own random stream from the seed, differing only in the added offset.
SimAdapter::SimAdapter(std::uint32_t seed)
    : rng_(seed), voltmeter_(3000.0, 0.004, 37.0, 10.0), ammeter_(2000.0, -0.003, 52.0, 20.0),
      voltInput_(seed * 2654435761u + 11, defaultMeterSettleMs),
      ampInput_(seed * 2654435761u + 12, defaultMeterSettleMs)
{
    const auto v = voltmeter_.truePoints();
    const auto a = ammeter_.truePoints();
    values_ = {{QStringLiteral("V_ADL"), formatValue(v.adl)},      {QStringLiteral("V_ADH"), formatValue(v.adh)},
               {QStringLiteral("V_DSL"), QStringLiteral("0")},     {QStringLiteral("V_DSH"), QStringLiteral("10")},
               {QStringLiteral("A_ADL"), formatValue(a.adl)},      {QStringLiteral("A_ADH"), formatValue(a.adh)},
               {QStringLiteral("A_DSL"), QStringLiteral("0")},     {QStringLiteral("A_DSH"), QStringLiteral("20")},
               {QStringLiteral("VJZL"), QStringLiteral("0.500")},  {QStringLiteral("VJZM"), QStringLiteral("2.500")},
               {QStringLiteral("VJZH"), QStringLiteral("4.500")},  {QStringLiteral("AJZL"), QStringLiteral("4.000")},
               {QStringLiteral("AJZM"), QStringLiteral("12.000")}, {QStringLiteral("AJZH"), QStringLiteral("20.000")}};
    // Everything starts out saved, so isSaved holds for each name until a write changes it.
    saved_ = values_;
}

std::vector<TimedChunk> SimAdapter::receive(const QByteArray &bytes, qint64 nowMs)
{
    std::vector<TimedChunk> out;
    pending_.append(bytes);
    while (auto request = reader_.feed(pending_)) {
        const QString command = QString::fromLatin1(request->command);
        log_ << command;
        // A command that arrives while the adapter is busy starts when it is free: with busyUntil_
        // 100 and nowMs 90, AVS_VO1 starts at 100 and busyUntil_ becomes 140.
        const qint64 start = std::max(nowMs, busyUntil_);
        QString reply = answer(command, start);
        // The filter runs before framing, so its reply still gets a check computed over it.
        if (replyFilter_)
            reply = replyFilter_(command, reply);
        busyUntil_ = start + processingMs(command);
        // A dropped reply has still had its effect and used its processing time, since busyUntil_
        // was already moved.
        if (AdapterFaults::take(faults_.noReply))
            continue;
        frameReply(reply, request->key, busyUntil_, out);
    }
    return out;
}

// Prefixes are tried in order; any command not listed, such as VER or a point read, takes 2 ms.
int SimAdapter::processingMs(const QString &command)
{
    if (command.startsWith(QLatin1String("AVS_")))
        return 40; // supply switching and settling
    if (command.startsWith(QLatin1String("SEND_ACT!")))
        return 30;
    if (command.startsWith(QLatin1String("OWIR")) || command.startsWith(QLatin1String("OWIW")))
        return 6;
    if (command == QLatin1String("POWER_OFF!") || command == QLatin1String("A_V_SAVE!"))
        return 20;
    return 2;
}

QByteArray SimAdapter::frameReply(const QString &payload, int requestKey, qint64 atMs, std::vector<TimedChunk> &out)
{
    const bool noBrace = AdapterFaults::take(faults_.missingBrace);
    QByteArray frame = (noBrace ? QByteArray("[") : QByteArray("{")) + payload.toLatin1();
    // The check covers the start mark and payload as sent, so a wrong start mark does not also
    // spoil the check.
    QByteArray check = replyCheck(frame);
    if (AdapterFaults::take(faults_.wrongCheck))
        check[1] = check[1] == '0' ? '1' : '0';
    if (AdapterFaults::take(faults_.lowerCaseCheck))
        check = check.toLower();
    frame += check + '}';
    if (AdapterFaults::take(faults_.trailingBytes))
        frame += "ZZ"; // stays a byte after scrambling, unlike control characters

    // Our own reply key; the table's key when the start mark is missing, since
    // the PC can then only fall back on the key it expects.
    int key = noBrace ? keys_.reply[requestKey % 10] : std::uniform_int_distribution<int>(0, 9)(rng_);
    // The bound key + j grows with position, so a byte late in a frame can fall below it: with key
    // 7, a '0' (48) at position 45 is below 52 and the random key drops to 0. With the start mark
    // missing, the table key stays even then.
    for (int j = 0; j < frame.size(); ++j) {
        if (static_cast<unsigned char>(frame[j]) < key + j) {
            key = noBrace ? key : 0; // keep every byte in range where we can
            break;
        }
    }
    const QByteArray wire = scrambleReply(frame, key);

    // A late reply is late on its own: the adapter is ready for the next
    // request at its usual time, so a used-up late fault delays nothing after it.
    const qint64 readyAt = atMs;
    if (AdapterFaults::take(faults_.late))
        atMs += faults_.lateMs;
    if (AdapterFaults::take(faults_.split) && faults_.splitPieces > 1 && wire.size() > 1) {
        const int pieces = std::min<int>(faults_.splitPieces, static_cast<int>(wire.size()));
        // Pieces are equal except the last, which takes the remainder: 11 bytes in 3 pieces go as
        // 3, 3 and 5 bytes at atMs, atMs + gap and atMs + 2 gaps.
        const int size = static_cast<int>(wire.size()) / pieces;
        for (int i = 0; i < pieces; ++i) {
            const int from = i * size;
            const int len = i == pieces - 1 ? static_cast<int>(wire.size()) - from : size;
            out.push_back({atMs + qint64(i) * faults_.splitGapMs, wire.mid(from, len)});
        }
        busyUntil_ = std::max(busyUntil_, readyAt + qint64(pieces - 1) * faults_.splitGapMs);
    } else {
        out.push_back({atMs, wire});
    }
    // One serial line: the next reply cannot start before this one has gone.
    busyUntil_ = std::max(busyUntil_, readyAt);
    return wire;
}

double SimAdapter::trueOutput(qint64 nowMs) const
{
    // With no board, or with the supply off, the true output is 0.
    if (!board_ || mode_ == OutputMode::Off)
        return 0.0;
    return board_->output(nowMs);
}

void SimAdapter::setMeterSettleMs(double ms)
{
    voltInput_.setTimeConstantMs(ms);
    ampInput_.setTimeConstantMs(ms);
}

void SimAdapter::setMeterNoise(double sigma)
{
    voltInput_.setNoise(sigma);
    ampInput_.setNoise(sigma);
}

void SimAdapter::settleMeters(qint64 nowMs)
{
    const double out = trueOutput(nowMs);
    // The voltmeter follows the output only in voltage modes and the ammeter only in current mode;
    // the other one sees 0 and settles towards it.
    voltInput_.advance(isVoltageMode(mode_) ? out : 0.0, nowMs);
    ampInput_.advance(mode_ == OutputMode::Current ? out : 0.0, nowMs);
}

QString SimAdapter::answer(const QString &command, qint64 nowMs)
{
    // Settling runs before respond, so the meters catch up on the output as it has stood since the
    // last command, before this command can change the mode.
    settleMeters(nowMs);
    return respond(command, nowMs);
}

QString SimAdapter::respond(const QString &command, qint64 nowMs)
{
    static const QString ok = QStringLiteral("OK");
    static const QString err = QStringLiteral("Err");

    if (command == QLatin1String("VER"))
        return QString::fromLatin1(version);
    if (command == QLatin1String("EGR") || command == QLatin1String("UNEGR")) {
        // EGR, UNEGR and OWISTART answer OK even with no board on the socket.
        if (board_)
            board_->setEngineeringMode(command == QLatin1String("EGR"), nowMs);
        return ok;
    }
    if (command == QLatin1String("OWISTART")) {
        if (board_)
            board_->oneWireStart(nowMs);
        return ok;
    }
    if (command.startsWith(QLatin1String("OWIR")))
        return relayRead(command.mid(4), nowMs);
    if (command.startsWith(QLatin1String("OWIW")))
        return relayWrite(command.mid(4), nowMs);
    if (command.startsWith(QLatin1String("SEND_ACT!")))
        return socketPowered(nowMs) && board_->activate(command.toLatin1(), nowMs) ? ok : err;
    if (command == QLatin1String("POWER_OFF!")) {
        selectMode(OutputMode::Off, nowMs);
        return ok;
    }
    if (command == QLatin1String("AVS_VO1")) {
        selectMode(OutputMode::Ratiometric5V, nowMs);
        return ok;
    }
    if (command == QLatin1String("AVS_VO2")) {
        selectMode(OutputMode::Absolute5V, nowMs);
        return ok;
    }
    if (command == QLatin1String("AVS_VO3")) {
        selectMode(OutputMode::Voltage10V, nowMs);
        return ok;
    }
    if (command == QLatin1String("AVS_MA1") || command == QLatin1String("AVS_MA0")) {
        selectMode(OutputMode::Current, nowMs);
        return ok;
    }

    if (command == QLatin1String("V_ADP") || command == QLatin1String("A_ADP") || command == QLatin1String("V_ADC")
        || command == QLatin1String("A_ADC")) {
        // The meter's points are reloaded from the current values on every read, so an unsaved
        // write takes effect at once.
        SimMeter &m = command.startsWith(u'V') ? voltmeter_ : ammeter_;
        const QString p = command.left(2); // "V_" or "A_"
        m.points() = {values_[p + QLatin1String("ADL")].toDouble(), values_[p + QLatin1String("ADH")].toDouble(),
                      values_[p + QLatin1String("DSL")].toDouble(), values_[p + QLatin1String("DSH")].toDouble()};
        const double value = (command.startsWith(u'V') ? voltInput_ : ampInput_).sample();
        // ADC gives the meter's raw converter value, and ADP gives the shown value with four
        // decimals.
        if (command.endsWith(QLatin1String("ADC")))
            return QString::number(m.raw(value));
        return QString::number(m.shown(value), 'f', 4);
    }
    if (meterPointNames.contains(command) || targetPointNames.contains(command))
        return values_.value(command);
    // Meter points need the W_ prefix and target points must not have it: "W_VJZL=1" and "V_ADL=1"
    // both fall through to Err.
    if (command.startsWith(QLatin1String("W_")) && command.contains(u'=')) {
        const QString name = command.mid(2, command.indexOf(u'=') - 2);
        if (meterPointNames.contains(name))
            return storeValue(name, command.mid(command.indexOf(u'=') + 1));
    }
    if (command.contains(u'=')) {
        const QString name = command.left(command.indexOf(u'='));
        if (targetPointNames.contains(name))
            return storeValue(name, command.mid(command.indexOf(u'=') + 1));
    }
    if (command == QLatin1String("A_V_SAVE!")) {
        // Only this copies values_ to saved_; restart and loadState bring saved_ back.
        saved_ = values_;
        return QStringLiteral("SAVE_OK");
    }
    return err;
}

QString SimAdapter::storeValue(const QString &name, const QString &typed)
{
    const auto v = leadingNumber(typed);
    // Text with no leading number leaves the point as it was and echoes its stored value, e.g.
    // "AJZL=abc" replies with the old AJZL text.
    if (!v)
        return values_.value(name);
    const bool target = targetPointNames.contains(name);
    // "AJZL=4" stores "4.000", while "W_V_ADL=3012.0" stores "3012".
    values_[name] = target ? QString::number(*v, 'f', 3) : formatValue(*v);
    return values_[name];
}

QString SimAdapter::relayRead(const QString &params, qint64 nowMs)
{
    const auto p = parameters(params);
    // p[0] is the start register (at most 0xFF) and p[1] is one less than the byte count (0 to 3,
    // so 1 to 4 bytes).
    if (!socketPowered(nowMs) || p.size() < 2 || p[1] > 3 || p[0] > 0xFF)
        return QStringLiteral("Err");
    const auto bytes = board_->readRegisters(p[0], p[1] + 1, nowMs);
    if (!bytes)
        return QStringLiteral("Err");
    QStringList texts;
    for (auto b : *bytes)
        texts << QString::number(b);
    // The address is tested first, so the short-read fault is only taken at its address, or at any
    // address when shortAddress is negative.
    if ((faults_.shortAddress < 0 || faults_.shortAddress == p[0]) && AdapterFaults::take(faults_.shortRead))
        texts.removeLast();
    return texts.join(QLatin1Char(' '));
}

QString SimAdapter::relayWrite(const QString &params, qint64 nowMs)
{
    const auto p = parameters(params);
    if (!socketPowered(nowMs) || p.size() < 3 || p[1] > 3 || p[0] > 0xFF)
        return QStringLiteral("Err");
    const int count = p[1] + 1;
    // The byte values follow the address and count: "A=16N=1D=5E=6" writes bytes 5 and 6 starting
    // at 16, and fewer values than count gives Err.
    if (static_cast<int>(p.size()) < 2 + count)
        return QStringLiteral("Err");
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < count; ++k)
        bytes.push_back(static_cast<std::uint8_t>(p[2 + k] & 0xFF));
    // The refusal is only taken when refuseAddress lies within the written range; the board is
    // then not written.
    if (faults_.refuseAddress >= p[0] && faults_.refuseAddress < p[0] + count
        && AdapterFaults::take(faults_.refusedWrite))
        return QStringLiteral("Err");
    return board_->writeRegisters(p[0], bytes, nowMs) ? QStringLiteral("OK") : QStringLiteral("Err");
}

void SimAdapter::selectMode(OutputMode mode, qint64 nowMs)
{
    // The board is powered off before every change, so switching between two output modes
    // power-cycles it: AVS_VO1 then AVS_VO2 gives powerOff followed by powerOn(Absolute5V).
    if (board_ && mode_ != OutputMode::Off)
        board_->powerOff(nowMs);
    mode_ = mode;
    // lastMode_ never becomes Off, so socketPowered can bring back the last real mode.
    if (mode != OutputMode::Off)
        lastMode_ = mode;
    if (board_ && mode_ != OutputMode::Off)
        board_->powerOn(mode_, nowMs);
}

// "POWER_OFF!" cuts the supply; one-wire traffic afterwards powers the socket
// again in the output mode chosen last, so switching off and activating is
// the adapter's way of power-cycling a board.
bool SimAdapter::socketPowered(qint64 nowMs)
{
    if (!board_)
        return false;
    // If no output mode was ever chosen, lastMode_ is Off and the socket stays unpowered, so relay
    // and activate commands reply Err.
    if (mode_ == OutputMode::Off && lastMode_ != OutputMode::Off)
        selectMode(lastMode_, nowMs);
    return mode_ != OutputMode::Off;
}

void SimAdapter::restart()
{
    values_ = saved_;
}

QByteArray SimAdapter::savedState() const
{
    QByteArray out;
    // QMap iterates in key order, so the lines come sorted by name.
    for (auto it = saved_.begin(); it != saved_.end(); ++it)
        out += it.key().toLatin1() + '=' + it.value().toLatin1() + '\n';
    return out;
}

void SimAdapter::loadState(const QByteArray &state)
{
    for (const QByteArray &line : state.split('\n')) {
        const int eq = line.indexOf('=');
        // Lines without '=' or starting with it are skipped, as are names the adapter does not
        // hold; values are taken as given, without checking that they are numbers.
        if (eq <= 0)
            continue;
        const QString name = QString::fromLatin1(line.left(eq));
        if (saved_.contains(name))
            saved_[name] = QString::fromLatin1(line.mid(eq + 1));
    }
    // Replacing values_ with saved_ drops unsaved values, as restart does.
    values_ = saved_;
}

} // namespace rx::sim
