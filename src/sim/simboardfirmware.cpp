/*
 * Simulates a board that runs its own firmware behind the one-wire relay, holding a byte-addressed
 * data space (ram_) and a non-volatile image (saved_) of the first itemCount bytes. Power-up
 * rebuilds ram_ from saved_, and power-down wipes it. Reads and writes pass power, fault and
 * activation gates, and writes to the command register are run as commands. The analog output
 * comes from either the DAC word or the subclass's normal code, clamped to 16 bits and sent
 * through the output stage. registerBoardControls exposes this state as bench commands whose
 * lambdas hold references to the board and clock, so both must outlive the registered commands.
 */
#include "sim/simboardfirmware.h"

#include "common/clock.h"
#include "sim/simcontrol.h"
#include "sim/simnoise.h"
#include "sim/simsensor.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace rx::sim {

// The converter noise seed is the given seed XORed with a fixed constant, so its draws differ from
// those of stage_, which takes the seed as given. ram_ starts as spaceSize zero bytes.
SimBoardFirmware::SimBoardFirmware(SimSensor &sensor, ByteOrder order, int spaceSize, std::uint32_t seed,
                                   SimOutputStage::CurrentScale scale)
    : sensor_(sensor), noiseSeed_(seed ^ 0x9E3779B9u), order_(order), spaceSize_(spaceSize),
      ram_(static_cast<std::size_t>(spaceSize), 0), stage_(seed, scale)
{
}

void SimBoardFirmware::setFault(Fault fault)
{
    fault_ = fault;
    // NoActivation also drops an existing activation at once. Setting None afterwards does not
    // restore it, so the host must activate again; Silent leaves active_ untouched.
    if (fault == Fault::NoActivation)
        active_ = false;
}

QString SimBoardFirmware::faultName(Fault fault)
{
    switch (fault) {
    case Fault::None: return QStringLiteral("off");
    case Fault::Silent: return QStringLiteral("silent");
    case Fault::NoActivation: return QStringLiteral("no-activation");
    }
    return {};
}

std::optional<SimBoardFirmware::Fault> SimBoardFirmware::faultFromName(const QString &name)
{
    // Matching ignores case, so "OFF" and "Silent" are accepted; any other text gives no value.
    for (Fault f : {Fault::None, Fault::Silent, Fault::NoActivation})
        if (name.compare(faultName(f), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

void SimBoardFirmware::setProductType(std::uint8_t type)
{
    // Both copies change, so the type survives the next power cycle without a save command; when
    // unpowered, the ram_ write is overwritten from saved_ at the next powerOn.
    ram_.at(0) = type;
    saved_.at(0) = type;
}

void SimBoardFirmware::powerOn(OutputMode mode, qint64 /*nowMs*/)
{
    mode_ = mode;
    // Zeroing the whole space before copying the saved image means every byte past itemCount,
    // including the DAC word and the command register, starts at 0 on each power-up.
    std::fill(ram_.begin(), ram_.end(), 0);
    std::copy(saved_.begin(), saved_.end(), ram_.begin());
    active_ = false;
    dacMode_ = false;
    resetVolatileState();
}

void SimBoardFirmware::powerOff(qint64 /*nowMs*/)
{
    mode_ = OutputMode::Off;
    std::fill(ram_.begin(), ram_.end(), 0); // unsaved data is gone
    active_ = false;
    dacMode_ = false;
    resetVolatileState();
}

// Boards never answer the chip-style activation; they are activated only by writing their
// activation bytes to commandAddress through writeRegisters.
bool SimBoardFirmware::activate(const QByteArray & /*command*/, qint64 /*nowMs*/)
{
    return false;
}

std::optional<std::vector<std::uint8_t>> SimBoardFirmware::readRegisters(int address, int count, qint64 nowMs)
{
    // The range check rejects reads that run past the end, e.g. address 250 with count 10 in a
    // 256-byte space, instead of shortening them.
    if (!isPowered() || !active_ || fault_ == Fault::Silent || address < 0 || count < 1 || address + count > spaceSize_)
        return std::nullopt;
    return peek(address, count, nowMs);
}

std::vector<std::uint8_t> SimBoardFirmware::peek(int address, int count, qint64 nowMs)
{
    // Clamping, unlike readRegisters, shortens an out-of-range request: with a 256-byte space,
    // address 300 becomes 256 with count 0, and address 254 with count 4 returns 2 bytes. Live
    // items are refreshed first so the bytes match what a link read would see.
    address = std::clamp(address, 0, spaceSize_);
    count = std::clamp(count, 0, spaceSize_ - address);
    refreshLiveItems(address, count, nowMs);
    return {ram_.begin() + address, ram_.begin() + address + count};
}

bool SimBoardFirmware::writeRegisters(int address, const std::vector<std::uint8_t> &bytes, qint64 /*nowMs*/)
{
    // Writes are gated on power and Silent only; activation is checked below, because the
    // activation command itself must get through while inactive.
    if (!isPowered() || fault_ == Fault::Silent || address < 0 || bytes.empty() || address >= spaceSize_)
        return false;
    // Bytes past the end of the space are dropped, as the firmware's buffer would.
    const int kept = std::min<int>(static_cast<int>(bytes.size()), spaceSize_ - address);
    const std::vector<std::uint8_t> written(bytes.begin(), bytes.begin() + kept);
    // This runs before the activation gate, so even an already active board refuses a repeated
    // activation under this fault.
    if (fault_ == Fault::NoActivation && address == commandAddress && isActivation(written))
        return false;

    if (!active_) {
        // A silent board listens for its activation command only.
        if (address != commandAddress || !isActivation(written))
            return false;
    }
    // Bytes are stored before the command runs, so the command register keeps the last command
    // written.
    std::copy(written.begin(), written.end(), ram_.begin() + address);
    if (address == commandAddress)
        runCommand(written);
    return true;
}

void SimBoardFirmware::runCommand(const std::vector<std::uint8_t> &command)
{
    // Activation is tested first, so a board-specific activation is never taken for a one-byte
    // command; a repeated activation calls activated() again.
    if (isActivation(command)) {
        active_ = true;
        activated();
        return;
    }
    // Multi-byte commands go straight to the subclass; only single bytes can be release, DAC
    // output mode or save.
    if (command.size() != 1) {
        boardCommand(command);
        return;
    }
    switch (command.front()) {
    case releaseCommand:
        active_ = false;
        dacMode_ = false;
        break;
    case dacOutputCommand: dacMode_ = true; break;
    // Save copies only the first itemCount bytes, so the DAC word and anything above address 113
    // never persist.
    case saveCommand: std::copy(ram_.begin(), ram_.begin() + itemCount, saved_.begin()); break;
    default: boardCommand(command); break;
    }
}

double SimBoardFirmware::output(qint64 nowMs)
{
    if (!isPowered())
        return 0.0;
    // The stage converts the 16-bit code into volts or milliamps according to the current mode.
    return stage_.output(mode_, outputCode(nowMs));
}

int SimBoardFirmware::outputCode(qint64 nowMs)
{
    // In DAC output mode the word at dacWordAddress drives the output as written, bypassing the
    // subclass's computation.
    if (dacMode_)
        return dacWord();
    const double code = normalOutputCode(nowMs);
    if (!std::isfinite(code))
        return 0;
    // The code is rounded and clamped to 0..65535, e.g. 70000.4 gives 65535 and -3 gives 0; NaN or
    // infinity gives 0.
    return static_cast<int>(std::lround(std::clamp(code, 0.0, 65535.0)));
}

int SimBoardFirmware::u16At(int address) const
{
    const int first = ram_.at(address);
    const int second = ram_.at(address + 1);
    // Little-endian bytes 0x34, 0x12 give 0x1234 (4660); big-endian reads the same two bytes as
    // 0x3412.
    return order_ == ByteOrder::LittleEndian ? second * 256 + first : first * 256 + second;
}

int SimBoardFirmware::s16At(int address) const
{
    const int raw = u16At(address);
    // Two's-complement view of the same bytes: 65535 gives -1 and 32768 gives -32768.
    return raw > 32767 ? raw - 65536 : raw;
}

float SimBoardFirmware::floatAt(int address) const
{
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        // Bits are gathered most significant byte first, so a little-endian board reads from
        // address+3 down to address.
        const int index = order_ == ByteOrder::LittleEndian ? address + 3 - k : address + k;
        bits = (bits << 8) | ram_.at(index);
    }
    return std::bit_cast<float>(bits);
}

void SimBoardFirmware::writeU16(int address, int value)
{
    const auto low = static_cast<std::uint8_t>(value & 0xFF);
    const auto high = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    ram_.at(address) = order_ == ByteOrder::LittleEndian ? low : high;
    ram_.at(address + 1) = order_ == ByteOrder::LittleEndian ? high : low;
}

void SimBoardFirmware::writeFloat(int address, float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // Byte k of the bit pattern (k = 0 is the least significant) goes to address+k on a
    // little-endian board and to address+3-k on a big-endian one, mirroring floatAt.
    for (int k = 0; k < 4; ++k)
        ram_.at(order_ == ByteOrder::LittleEndian ? address + k : address + 3 - k) =
            static_cast<std::uint8_t>((bits >> (8 * k)) & 0xFF);
}

void SimBoardFirmware::storeFactoryContents()
{
    // After a subclass constructor has written its factory items into ram_, this keeps the first
    // itemCount bytes as the saved image and blanks ram_ until powerOn reloads it.
    std::copy(ram_.begin(), ram_.begin() + itemCount, saved_.begin());
    std::fill(ram_.begin(), ram_.end(), 0); // the board starts unpowered
}

double SimBoardFirmware::signalMillivolts() const
{
    switch (sensor_.bridge()) {
    case BridgeState::Ok: return sensor_.bridgeMillivolts();
    // An open bridge reports 1e4 mV, far past any input range; a shorted one reports 0.
    case BridgeState::Open: return 1e4;
    case BridgeState::Short: return 0.0;
    }
    return 0.0;
}

double SimBoardFirmware::noise()
{
    // Each draw uses a new sample index, so the noise sequence is repeatable for a given seed yet
    // differs from conversion to conversion; with sigma 0 no sample is consumed.
    return noiseSigma_ > 0.0 ? noiseSigma_ * normalSample(noiseSeed_, sample_++) : 0.0;
}

namespace {

std::optional<double> finiteNumber(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Decimal or 0x-prefixed hexadecimal.
std::optional<int> addressFrom(const QString &text)
{
    bool ok = false;
    // Only a leading "0x" or "0X" selects base 16, so "0xF0" and "240" give the same address; any
    // unparsable text gives no value.
    const int v =
        text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

QString describeItem(SimBoardFirmware &board, int address, const QString &type, qint64 now)
{
    // U8 reads one byte, UF four, and both U16 forms two.
    const int size = type == QLatin1String("U8") ? 1 : type == QLatin1String("UF") ? 4 : 2;
    const std::vector<std::uint8_t> bytes = board.peek(address, size, now);
    // peek shortens reads past the end of the space, so a short result means the item does not fit
    // there.
    if (static_cast<int>(bytes.size()) < size)
        return QStringLiteral("address out of range");
    QStringList texts;
    for (auto b : bytes)
        texts << QString::number(b);
    QString value;
    if (type == QLatin1String("U8"))
        value = QString::number(bytes[0]);
    else if (type == QLatin1String("U16"))
        value = QString::number(board.s16At(address));
    else if (type == QLatin1String("U16+"))
        value = QString::number(board.u16At(address));
    else
        value = QString::number(board.floatAt(address), 'g', 7);
    // The raw bytes are listed in address order, so the byte order can be checked against the
    // decoded value.
    return QStringLiteral("%1 %2 = %3  (bytes %4)").arg(address).arg(type, value, texts.join(QLatin1Char(' ')));
}

} // namespace

void registerBoardControls(SimControl &control, SimBoardFirmware &board, const Clock &clock)
{
    control.add(QStringLiteral("board-output"),
                QStringLiteral("board-output  (the board's true output and the DAC code behind it)"),
                [&board, &clock](const QStringList &) {
                    const qint64 now = clock.nowMs();
                    // An unpowered board's output is reported without computing a DAC code.
                    if (!board.isPowered())
                        return QStringLiteral("output 0 (no power)");
                    const bool current = board.outputMode() == OutputMode::Current;
                    return QStringLiteral("output %1 %2 (DAC %3%4)")
                        .arg(board.output(now), 0, 'f', 5)
                        .arg(current ? QStringLiteral("mA") : QStringLiteral("V"))
                        .arg(board.outputCode(now))
                        .arg(board.inDacOutputMode() ? QStringLiteral(", DAC output mode") : QString());
                });

    const QString itemUsage = QStringLiteral("board-item ADDR [U8|U16|U16+|UF]  (data item in the board's byte order)");
    control.add(QStringLiteral("board-item"), itemUsage, [&board, &clock, itemUsage](const QStringList &a) {
        static const QStringList types{QStringLiteral("U8"), QStringLiteral("U16"), QStringLiteral("U16+"),
                                       QStringLiteral("UF")};
        const auto address = addressFrom(a.value(0));
        const QString type = a.value(1, QStringLiteral("U8")).toUpper();
        // The type defaults to U8 and is upper-cased, so "uf" is accepted; more than two arguments
        // are rejected.
        if (!address || !types.contains(type) || a.size() > 2)
            return QStringLiteral("usage: ") + itemUsage;
        return describeItem(board, *address, type, clock.nowMs());
    });

    control.add(QStringLiteral("board-state"),
                QStringLiteral("board-state  (power, activation, DAC output mode, fault)"),
                [&board](const QStringList &) {
                    auto yesNo = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
                    return QStringLiteral("powered %1, active %2, DAC output mode %3, DAC word %4, fault %5")
                        .arg(yesNo(board.isPowered()), yesNo(board.isActive()), yesNo(board.inDacOutputMode()))
                        .arg(board.dacWord())
                        .arg(SimBoardFirmware::faultName(board.fault()));
                });

    const QString stageUsage =
        QStringLiteral("board-stage [current|voltage GAIN_PERCENT OFFSET]  (output-stage errors; offset in mA or V)");
    control.add(QStringLiteral("board-stage"), stageUsage, [&board, stageUsage](const QStringList &a) {
        using Kind = SimOutputStage::Kind;
        if (!a.isEmpty()) {
            const auto gain = finiteNumber(a.value(1));
            const auto offset = finiteNumber(a.value(2));
            const bool current = a[0] == QLatin1String("current");
            if (a.size() != 3 || !(current || a[0] == QLatin1String("voltage")) || !gain || !offset)
                return QStringLiteral("usage: ") + stageUsage;
            // Gain is entered in percent and stored as a fraction: "0.2" becomes 0.002. The other
            // kind's errors stay unchanged.
            board.outputStage().setErrors(current ? Kind::Current : Kind::Voltage, {*gain / 100.0, *offset});
        }
        const auto &c = board.outputStage().errors(Kind::Current);
        const auto &v = board.outputStage().errors(Kind::Voltage);
        return QStringLiteral("current gain %1 % offset %2 mA; voltage gain %3 % offset %4 V")
            .arg(c.gain * 100.0, 0, 'f', 3)
            .arg(c.offset, 0, 'f', 4)
            .arg(v.gain * 100.0, 0, 'f', 3)
            .arg(v.offset, 0, 'f', 4);
    });

    const QString noiseUsage =
        QStringLiteral("board-noise [COUNTS]  (converter noise on the live items, standard deviation)");
    control.add(QStringLiteral("board-noise"), noiseUsage, [&board, noiseUsage](const QStringList &a) {
        if (!a.isEmpty()) {
            const auto v = finiteNumber(a.value(0));
            // Negative or non-numeric sigma and extra arguments are rejected; with no argument the
            // current value is only reported.
            if (!v || *v < 0 || a.size() > 1)
                return QStringLiteral("usage: ") + noiseUsage;
            board.setNoiseCounts(*v);
        }
        return QStringLiteral("board noise %1 counts").arg(board.noiseCounts());
    });

    const QString faultUsage = QStringLiteral(
        "board-fault [off|silent|no-activation]  (silent: no answer to any read or write; no-activation: the board "
        "drops out of communication and refuses its activation)");
    control.add(QStringLiteral("board-fault"), faultUsage, [&board, faultUsage](const QStringList &a) {
        if (!a.isEmpty()) {
            const auto fault = SimBoardFirmware::faultFromName(a.value(0));
            if (!fault || a.size() > 1)
                return QStringLiteral("usage: ") + faultUsage;
            board.setFault(*fault);
        }
        return QStringLiteral("board fault ") + SimBoardFirmware::faultName(board.fault());
    });

    const QString typeUsage = QStringLiteral(
        "board-type [N]  (product type byte at address 0, 0-255: set in the data space and the non-volatile store; "
        "RX-9K: type in the high four bits, current source in the low four, e.g. 15 pressure and 31 temperature, "
        "both at 750 uA)");
    control.add(QStringLiteral("board-type"), typeUsage, [&board, typeUsage](const QStringList &a) {
        if (!a.isEmpty()) {
            bool ok = false;
            const int type = a.value(0).toInt(&ok);
            if (!ok || type < 0 || type > 255 || a.size() > 1)
                return QStringLiteral("usage: ") + typeUsage;
            board.setProductType(static_cast<std::uint8_t>(type));
        }
        // The byte in use is shown only when powered, because ram_ is blank while the power is
        // off.
        if (!board.isPowered())
            return QStringLiteral("product type %1 saved (no power)").arg(board.savedByte(0));
        return QStringLiteral("product type %1 saved, %2 in use").arg(board.savedByte(0)).arg(board.ramByte(0));
    });
}

} // namespace rx::sim
