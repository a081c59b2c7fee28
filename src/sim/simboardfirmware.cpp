#include "sim/simboardfirmware.h"

#include "sim/simcontrol.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace rx::sim {

namespace {

// A number in [-1, 1) straight from the generator, so a seed gives the same
// bench on every standard library.
double unitFrom(std::mt19937 &rng)
{
    return static_cast<double>(rng()) / 2147483648.0 - 1.0;
}

} // namespace

double AnalogStage::fullScale(OutputMode mode)
{
    switch (mode) {
    case OutputMode::Current: return 24.0;
    case OutputMode::Ratiometric5V:
    case OutputMode::Absolute5V: return 5.03;
    case OutputMode::Voltage10V: return 11.0;
    case OutputMode::Off: break;
    }
    return 0.0;
}

double AnalogStage::output(int code, OutputMode mode) const
{
    const double fs = fullScale(mode);
    return std::max(0.0, fs * (code / 65536.0 * (1.0 + gainError) + offsetFraction));
}

double BoardSensor::millivolts(double p, double celsius) const
{
    const double dT = celsius - 25.0;
    const double span = s0 + p * (s1 + p * (s2 + p * s3));
    return span * (1.0 + a1 * dT + a2 * dT * dT) + o0 + b1 * dT + b2 * dT * dT;
}

SimBoardFirmware::SimBoardFirmware(ByteOrder order, int spaceSize, std::uint32_t seed)
    : rng_(seed), order_(order), spaceSize_(spaceSize), ram_(static_cast<std::size_t>(spaceSize), 0)
{
    // Every board differs a little: its output stage and its sensor.
    stage_.gainError = 0.004 * unitFrom(rng_);
    stage_.offsetFraction = 0.003 * unitFrom(rng_);
    sensor_.s1 *= 1.0 + 0.05 * unitFrom(rng_);
    sensor_.o0 += 0.3 * unitFrom(rng_);
}

void SimBoardFirmware::powerOn(OutputMode mode, qint64 /*nowMs*/)
{
    mode_ = mode;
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

bool SimBoardFirmware::activate(const QByteArray & /*command*/, qint64 /*nowMs*/)
{
    return false;
}

std::optional<std::vector<std::uint8_t>> SimBoardFirmware::readRegisters(int address, int count, qint64 nowMs)
{
    if (!isPowered() || !active_ || address < 0 || count < 1 || address + count > spaceSize_)
        return std::nullopt;
    return peek(address, count, nowMs);
}

std::vector<std::uint8_t> SimBoardFirmware::peek(int address, int count, qint64 nowMs)
{
    address = std::clamp(address, 0, spaceSize_);
    count = std::clamp(count, 0, spaceSize_ - address);
    refreshLiveItems(address, count, nowMs);
    return {ram_.begin() + address, ram_.begin() + address + count};
}

bool SimBoardFirmware::writeRegisters(int address, const std::vector<std::uint8_t> &bytes, qint64 /*nowMs*/)
{
    if (!isPowered() || address < 0 || bytes.empty() || address >= spaceSize_)
        return false;
    // Bytes past the end of the space are dropped, as the firmware's buffer would.
    const int kept = std::min<int>(static_cast<int>(bytes.size()), spaceSize_ - address);
    const std::vector<std::uint8_t> written(bytes.begin(), bytes.begin() + kept);

    if (!active_) {
        // A silent board listens for its activation command only.
        if (address != commandAddress || !isActivation(written))
            return false;
    }
    std::copy(written.begin(), written.end(), ram_.begin() + address);
    if (address == commandAddress)
        runCommand(written);
    return true;
}

void SimBoardFirmware::runCommand(const std::vector<std::uint8_t> &command)
{
    if (isActivation(command)) {
        active_ = true;
        activated();
        return;
    }
    if (command.size() != 1) {
        boardCommand(command);
        return;
    }
    switch (command.front()) {
    case releaseCommand:
        active_ = false;
        dacMode_ = false;
        break;
    case dacOutputCommand:
        dacMode_ = true;
        break;
    case saveCommand:
        std::copy(ram_.begin(), ram_.begin() + itemCount, saved_.begin());
        break;
    default:
        boardCommand(command);
        break;
    }
}

double SimBoardFirmware::output(qint64 nowMs)
{
    if (!isPowered())
        return 0.0;
    return stage_.output(outputCode(nowMs), mode_);
}

int SimBoardFirmware::outputCode(qint64 nowMs)
{
    if (dacMode_)
        return dacWord();
    const double code = normalOutputCode(nowMs);
    if (!std::isfinite(code))
        return 0;
    return static_cast<int>(std::lround(std::clamp(code, 0.0, 65535.0)));
}

int SimBoardFirmware::u16At(int address) const
{
    const int first = ram_.at(address);
    const int second = ram_.at(address + 1);
    return order_ == ByteOrder::LittleEndian ? second * 256 + first : first * 256 + second;
}

int SimBoardFirmware::s16At(int address) const
{
    const int raw = u16At(address);
    return raw > 32767 ? raw - 65536 : raw;
}

float SimBoardFirmware::floatAt(int address) const
{
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) {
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
    for (int k = 0; k < 4; ++k)
        ram_.at(order_ == ByteOrder::LittleEndian ? address + k : address + 3 - k) =
            static_cast<std::uint8_t>((bits >> (8 * k)) & 0xFF);
}

void SimBoardFirmware::storeFactoryContents()
{
    std::copy(ram_.begin(), ram_.begin() + itemCount, saved_.begin());
    std::fill(ram_.begin(), ram_.end(), 0); // the board starts unpowered
}

double SimBoardFirmware::signalMillivolts(qint64 nowMs) const
{
    if (signalSource_)
        return signalSource_(nowMs);
    return sensor_.millivolts(pressure_, temperature_);
}

double SimBoardFirmware::noise()
{
    // Triangular, peak noiseCounts_: two uniform draws.
    return noiseCounts_ * 0.5 * (unitFrom(rng_) + unitFrom(rng_));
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
    const int v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                             : text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

QString describeItem(SimBoardFirmware &board, int address, const QString &type, qint64 now)
{
    const int size = type == QLatin1String("U8") ? 1 : type == QLatin1String("UF") ? 4 : 2;
    const std::vector<std::uint8_t> bytes = board.peek(address, size, now);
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
    return QStringLiteral("%1 %2 = %3  (bytes %4)").arg(address).arg(type, value, texts.join(QLatin1Char(' ')));
}

} // namespace

void registerBoardControls(SimControl &control, SimBoardFirmware &board, std::function<qint64()> nowMs)
{
    auto now = [nowMs] { return nowMs ? nowMs() : qint64(0); };

    control.add(QStringLiteral("board-input"), QStringLiteral("board-input FRACTION  (pressure on the board's sensor, 0-1 of its range)"),
                [&board](const QStringList &a) {
                    const auto v = finiteNumber(a.value(0));
                    if (!v)
                        return QStringLiteral("usage: board-input FRACTION");
                    board.setPressure(*v);
                    return QStringLiteral("board pressure %1").arg(*v);
                });
    control.add(QStringLiteral("board-temp"), QStringLiteral("board-temp CELSIUS  (temperature of the board's sensor)"),
                [&board](const QStringList &a) {
                    const auto v = finiteNumber(a.value(0));
                    if (!v)
                        return QStringLiteral("usage: board-temp CELSIUS");
                    board.setTemperature(*v);
                    return QStringLiteral("board temperature %1 C").arg(*v);
                });
    control.add(QStringLiteral("board-output"), QStringLiteral("board-output  (true output of the board and the code driving it)"),
                [&board, now](const QStringList &) {
                    const qint64 t = now();
                    return QStringLiteral("%1  (code %2%3)")
                        .arg(board.output(t), 0, 'f', 4)
                        .arg(board.outputCode(t))
                        .arg(board.inDacOutputMode() ? QStringLiteral(", DAC output mode") : QString());
                });
    control.add(QStringLiteral("board-item"), QStringLiteral("board-item ADDR [U8|U16|U16+|UF]  (data item in the board's byte order)"),
                [&board, now](const QStringList &a) {
                    const auto address = addressFrom(a.value(0));
                    const QString type = a.value(1, QStringLiteral("U8")).toUpper();
                    static const QStringList types{QStringLiteral("U8"), QStringLiteral("U16"), QStringLiteral("U16+"),
                                                   QStringLiteral("UF")};
                    if (!address || !types.contains(type))
                        return QStringLiteral("usage: board-item ADDR [U8|U16|U16+|UF]");
                    return describeItem(board, *address, type, now());
                });
    control.add(QStringLiteral("board-state"), QStringLiteral("board-state  (power, activation, DAC output mode)"),
                [&board](const QStringList &) {
                    auto yesNo = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
                    return QStringLiteral("powered %1, active %2, DAC output mode %3, DAC word %4, pressure %5, %6 C")
                        .arg(yesNo(board.isPowered()), yesNo(board.isActive()), yesNo(board.inDacOutputMode()))
                        .arg(board.dacWord())
                        .arg(board.pressure())
                        .arg(board.temperature());
                });
    control.add(QStringLiteral("board-stage"), QStringLiteral("board-stage [GAIN_ERROR OFFSET_FRACTION]  (output stage errors, e.g. 0.003 -0.001)"),
                [&board](const QStringList &a) {
                    if (!a.isEmpty()) {
                        const auto gain = finiteNumber(a.value(0));
                        const auto offset = finiteNumber(a.value(1));
                        if (!gain || !offset)
                            return QStringLiteral("usage: board-stage [GAIN_ERROR OFFSET_FRACTION]");
                        board.setStageErrors(*gain, *offset);
                    }
                    return QStringLiteral("output stage gain error %1, offset %2 of full scale")
                        .arg(board.stage().gainError)
                        .arg(board.stage().offsetFraction);
                });
    control.add(QStringLiteral("board-noise"), QStringLiteral("board-noise [COUNTS]  (peak converter noise on the live items)"),
                [&board](const QStringList &a) {
                    if (!a.isEmpty()) {
                        const auto v = finiteNumber(a.value(0));
                        if (!v || *v < 0)
                            return QStringLiteral("usage: board-noise [COUNTS]");
                        board.setNoiseCounts(*v);
                    }
                    return QStringLiteral("board noise %1 counts").arg(board.noiseCounts());
                });
}

} // namespace rx::sim
