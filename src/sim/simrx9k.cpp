#include "sim/simrx9k.h"

#include "sim/simcontrol.h"
#include "sim/simsensor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace rx::sim {

namespace {

constexpr std::array<double, 2> referenceVoltages{4.0, 2.5};
// The last position bypasses the input buffer at gain 1.
constexpr std::array<int, 16> gains{1, 2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 1};
constexpr double fullScaleCounts = 8388608.0; // 2^23
constexpr double nominalSourceMicroamps = 750.0;

constexpr int typeAddress = 0, vrefAddress = 1, pgaAddress = 2, rateAddress = 3, calZeroAddress = 4, calFullAddress = 6,
              decimalPointAddress = 8, dacLowAddress = 9, dacMidAddress = 11, dacHighAddress = 13,
              pointCountAddress = 15, standardsAddress = 16, collectedAddress = 36, zeroDisplayAddress = 57,
              fullDisplayAddress = 59, gainAddress = 61, offsetAddress = 63, zeroClearAddress = 65,
              limitingAddress = 67, lowLimitAddress = 68, highLimitAddress = 70, filterAddress = 72, cutOffAddress = 83,
              characteristicAddress = 87, calUnitAddress = 88, userUnitAddress = 89, normZeroAddress = 90,
              normFullAddress = 94, rawZeroAddress = 98, rawFullAddress = 102, trimLowAddress = 110,
              trimHighAddress = 112;
constexpr int maxPoints = 5;

// What differs between the factory pressure and temperature boards.
struct FactoryBoard {
    int typeByte;     // type and current source
    int pgaPosition;  // the window's presets: gain 48 for pressure, 12 for temperature
    int ratePosition; // 75 Hz; 10 Hz with its 60 Hz notch
    int decimalPoint; // 0.00 kPa; 0.0 degrees
    int rangeFull;    // display value at full scale; zero is 0
    int unit;         // kPa; the unit lists hold no temperature unit
};
constexpr FactoryBoard pressureFactory{0x0F, 9, 5, 2, 10000, 1};
constexpr FactoryBoard temperatureFactory{0x10, 5, 8, 1, 1500, 0};

constexpr float normalisedFull = 100000.0f;
// The earlier calibration was made when the input read this much of its span
// lower than it does today.
constexpr double earlierDriftOfSpan = 0.005;

SimRx9k::Kind kindOfTypeByte(int typeByte)
{
    return (typeByte >> 4) == 1 ? SimRx9k::Kind::Temperature : SimRx9k::Kind::Pressure;
}

// Today's input, noise-free, at a fraction of the factory range: the default
// sensor at 25 degrees and 750 uA, or the Pt100 over 0-150 degrees.
double factoryInputMillivolts(SimRx9k::Kind kind, double fraction)
{
    if (kind == SimRx9k::Kind::Temperature)
        return SimRx9k::pt100Millivolts(fraction * SimRx9k::temperatureRangeCelsius);
    SimSensor reference;
    reference.setPressure(fraction);
    return reference.bridgeMillivolts();
}

} // namespace

SimRx9k::SimRx9k(SimSensor &sensor, std::uint32_t seed, Kind kind)
    : SimBoardFirmware(sensor, ByteOrder::BigEndian, 256, seed, currentScale)
{
    setNoiseCounts(20.0);
    writeFactoryContents(kind);
    storeFactoryContents();
}

void SimRx9k::writeFactoryContents(Kind kind)
{
    // A board calibrated some time ago: the window's preset for its kind,
    // DAC codes from a calibration of its own output stage, a normalisation
    // and five points taken when its input read half a percent of span lower
    // than today, and user settings that leave the calibration as it is (an
    // offset taken back by a zero clear, gain 1, no trims).
    const FactoryBoard &f = kind == Kind::Temperature ? temperatureFactory : pressureFactory;
    for (int address = 0; address < itemCount; ++address)
        writeByte(address, 0);
    writeByte(typeAddress, f.typeByte);
    writeByte(vrefAddress, 0); // 4.0 V
    writeByte(pgaAddress, f.pgaPosition);
    writeByte(rateAddress, f.ratePosition);
    writeU16(calZeroAddress, 0);
    writeU16(calFullAddress, f.rangeFull);
    writeByte(decimalPointAddress, f.decimalPoint);
    for (auto [address, milliamps] : {std::pair{dacLowAddress, 4.0}, {dacMidAddress, 12.0}, {dacHighAddress, 20.0}})
        writeU16(address, static_cast<int>(std::lround(outputStage().codeForMilliamps(milliamps))));

    const double drift = earlierDriftOfSpan * (factoryInputMillivolts(kind, 1.0) - factoryInputMillivolts(kind, 0.0));
    auto earlierRaw = [&](double fraction) {
        const double millivolts = factoryInputMillivolts(kind, fraction) - drift;
        return std::round(millivolts / 1000.0 * gains[f.pgaPosition] / referenceVoltages[0] * fullScaleCounts);
    };
    const double rawZero = earlierRaw(0.0);
    const double rawFull = earlierRaw(1.0);
    writeFloat(normZeroAddress, 0.0f);
    writeFloat(normFullAddress, normalisedFull);
    writeFloat(rawZeroAddress, static_cast<float>(rawZero));
    writeFloat(rawFullAddress, static_cast<float>(rawFull));
    writeByte(pointCountAddress, maxPoints);
    for (int k = 0; k < maxPoints; ++k) {
        const double fraction = k / double(maxPoints - 1);
        const double collected = std::round((earlierRaw(fraction) - rawZero) / (rawFull - rawZero) * normalisedFull);
        writeFloat(standardsAddress + 4 * k, static_cast<float>(fraction * f.rangeFull));
        writeFloat(collectedAddress + 4 * k, static_cast<float>(collected));
    }

    writeU16(zeroDisplayAddress, 0);
    writeU16(fullDisplayAddress, f.rangeFull);
    writeU16(gainAddress, 10000);
    writeU16(offsetAddress, 20);
    writeU16(zeroClearAddress, -20);
    writeByte(limitingAddress, 0);
    writeU16(lowLimitAddress, 3800);
    writeU16(highLimitAddress, 20500);
    writeByte(filterAddress, 10);
    writeFloat(cutOffAddress, 0.1f);
    writeByte(characteristicAddress, 0);
    writeByte(calUnitAddress, f.unit);
    writeByte(userUnitAddress, f.unit);
    writeU16(trimLowAddress, 0);
    writeU16(trimHighAddress, 0);
}

void SimRx9k::loadFactoryBoard(Kind kind)
{
    const bool powered = isPowered();
    const OutputMode mode = outputMode();
    writeFactoryContents(kind);
    storeFactoryContents();
    if (powered)
        powerOn(mode, 0);
}

QString SimRx9k::kindName(Kind kind)
{
    return kind == Kind::Temperature ? QStringLiteral("temperature") : QStringLiteral("pressure");
}

std::optional<SimRx9k::Kind> SimRx9k::kindFromName(const QString &name)
{
    for (Kind k : {Kind::Pressure, Kind::Temperature})
        if (name.compare(kindName(k), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

bool SimRx9k::isActivation(const std::vector<std::uint8_t> &command) const
{
    // Only the byte at the command register counts; longer writes are cut there.
    return command.size() == 1 && command.front() == activationCommand;
}

SimRx9k::Kind SimRx9k::kind() const
{
    return kindOfTypeByte(ramByte(typeAddress));
}

double SimRx9k::sourceMicroamps() const
{
    return 50.0 * (ramByte(typeAddress) & 0x0F);
}

double SimRx9k::pt100Millivolts(double celsius)
{
    // IEC 60751 above 0 degrees, used below it too: R = 100 (1 + A t + B t^2).
    constexpr double a = 3.9083e-3, b = -5.775e-7;
    return 100.0 * (a * celsius + b * celsius * celsius);
}

double SimRx9k::inputMillivolts() const
{
    if (sensor().bridge() != BridgeState::Ok)
        return signalMillivolts(); // open or shorted wiring, whatever the source
    if (kind() == Kind::Temperature)
        return pt100Millivolts(sensor().temperature());
    return signalMillivolts() * sourceMicroamps() / nominalSourceMicroamps;
}

double SimRx9k::referenceVolts() const
{
    return referenceVoltages[std::min<std::size_t>(ramByte(vrefAddress), referenceVoltages.size() - 1)];
}

int SimRx9k::pga() const
{
    return gains[std::min<std::size_t>(ramByte(pgaAddress), gains.size() - 1)];
}

double SimRx9k::rawAdc() const
{
    const double counts = inputMillivolts() / 1000.0 * pga() / referenceVolts() * fullScaleCounts;
    return std::clamp(counts, -(fullScaleCounts - 1), fullScaleCounts - 1);
}

double SimRx9k::normalised(double raw) const
{
    const double zeroTarget = floatAt(normZeroAddress);
    const double fullTarget = floatAt(normFullAddress);
    const double zeroRaw = floatAt(rawZeroAddress);
    const double fullRaw = floatAt(rawFullAddress);
    if (fullRaw == zeroRaw)
        return raw;
    return zeroTarget + (raw - zeroRaw) * (fullTarget - zeroTarget) / (fullRaw - zeroRaw);
}

double SimRx9k::displayValue(double n) const
{
    // The board's own correction: straight lines through the collected
    // points, extended beyond the outer ones.
    const int count = std::clamp<int>(ramByte(pointCountAddress), 1, maxPoints);
    std::vector<std::pair<double, double>> points; // collected, standard
    for (int k = 0; k < count; ++k)
        points.emplace_back(floatAt(collectedAddress + 4 * k), floatAt(standardsAddress + 4 * k));
    std::ranges::sort(points);

    double corrected = 0.0;
    if (points.size() == 1) {
        // One point moves the normalisation's own line (the calibration range
        // over the targets' range) through it.
        const double targetSpan = floatAt(normFullAddress) - floatAt(normZeroAddress);
        const double slope = targetSpan == 0 ? 1.0 : (s16At(calFullAddress) - s16At(calZeroAddress)) / targetSpan;
        corrected = points.front().second + (n - points.front().first) * slope;
    } else {
        std::size_t segment = 0;
        while (segment + 2 < points.size() && n > points[segment + 1].first)
            ++segment;
        const auto [x0, y0] = points[segment];
        const auto [x1, y1] = points[segment + 1];
        corrected = x1 == x0 ? y0 : y0 + (n - x0) * (y1 - y0) / (x1 - x0);
    }

    double value = s16At(gainAddress) / 10000.0 * corrected + s16At(offsetAddress) + s16At(zeroClearAddress);
    const double zero = s16At(zeroDisplayAddress);
    const double span = std::fabs(s16At(fullDisplayAddress) - zero);
    const double cutOffPercent = floatAt(cutOffAddress);
    if (cutOffPercent > 0 && std::fabs(value - zero) <= cutOffPercent / 100.0 * span)
        value = zero;
    return value;
}

double SimRx9k::outputMilliamps(double display) const
{
    const double zero = s16At(zeroDisplayAddress);
    const double full = s16At(fullDisplayAddress);
    double fraction = full == zero ? 0.0 : (display - zero) / (full - zero);
    if (ramByte(characteristicAddress) == 1)
        fraction = fraction > 0 ? std::sqrt(fraction) : 0.0;
    double milliamps = 4.0 + 16.0 * fraction;
    const double low = s16At(lowLimitAddress) / 1000.0;
    const double high = s16At(highLimitAddress) / 1000.0;
    if (ramByte(limitingAddress) == 0 && low < high)
        milliamps = std::clamp(milliamps, low, high);
    return milliamps;
}

void SimRx9k::refreshLiveItems(int address, int count, qint64 /*nowMs*/)
{
    if (overlaps(address, count, rawAdcAddress, 4))
        writeFloat(rawAdcAddress, static_cast<float>(std::round(rawAdc() + noise())));
    if (overlaps(address, count, normalisedAddress, 4))
        writeFloat(normalisedAddress, static_cast<float>(normalised(std::round(rawAdc() + noise()))));
}

double SimRx9k::normalOutputCode(qint64 /*nowMs*/)
{
    const double low = u16At(dacLowAddress) + s16At(trimLowAddress);
    const double high = u16At(dacHighAddress) + s16At(trimHighAddress);
    const double milliamps = outputMilliamps(displayValue(normalised(rawAdc())));
    return low + (milliamps - 4.0) / 16.0 * (high - low);
}

void registerRx9kControls(SimControl &control, SimRx9k &board)
{
    const QString usage = QStringLiteral(
        "board-kind [pressure|temperature]  (puts a factory RX-9K board of that kind on the socket: pressure "
        "reads the bridge fed by its current source, temperature a Pt100 at the bench temperature, 0-150 C)");
    control.add(QStringLiteral("board-kind"), usage, [&board, usage](const QStringList &a) {
        if (!a.isEmpty()) {
            const auto kind = SimRx9k::kindFromName(a.value(0));
            if (!kind || a.size() > 1)
                return QStringLiteral("usage: ") + usage;
            board.loadFactoryBoard(*kind);
        }
        const int saved = board.savedByte(0);
        QString text =
            QStringLiteral("%1 board saved (type byte %2)").arg(SimRx9k::kindName(kindOfTypeByte(saved))).arg(saved);
        if (board.isPowered())
            text += QStringLiteral(", %1 board in use").arg(SimRx9k::kindName(board.kind()));
        return text;
    });
}

} // namespace rx::sim
