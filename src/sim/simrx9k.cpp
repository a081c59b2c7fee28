#include "sim/simrx9k.h"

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

constexpr int typeAddress = 0, vrefAddress = 1, pgaAddress = 2, rateAddress = 3, calFullAddress = 6, dacLowAddress = 9,
              dacMidAddress = 11, dacHighAddress = 13, pointCountAddress = 15, standardsAddress = 16,
              collectedAddress = 36, zeroDisplayAddress = 57, fullDisplayAddress = 59, gainAddress = 61,
              offsetAddress = 63, zeroClearAddress = 65, limitingAddress = 67, lowLimitAddress = 68,
              highLimitAddress = 70, filterAddress = 72, cutOffAddress = 83, characteristicAddress = 87,
              calUnitAddress = 88, userUnitAddress = 89, normZeroAddress = 90, normFullAddress = 94,
              rawZeroAddress = 98, rawFullAddress = 102, trimLowAddress = 110, trimHighAddress = 112;
constexpr int maxPoints = 5;

} // namespace

SimRx9k::SimRx9k(SimSensor &sensor, std::uint32_t seed)
    : SimBoardFirmware(sensor, ByteOrder::BigEndian, 256, seed, SimOutputStage::fullRangeScale)
{
    setNoiseCounts(20.0);
    // Factory contents: the pressure-board preset, nominal DAC codes and an
    // uncalibrated two-point table.
    writeByte(typeAddress, 0x0F); // pressure board, 750 uA
    writeByte(vrefAddress, 0);    // 4.0 V
    writeByte(pgaAddress, 9);     // gain 48
    writeByte(rateAddress, 5);    // 75 Hz
    writeU16(calFullAddress, 10000);
    writeU16(dacLowAddress, 10923);
    writeU16(dacMidAddress, 32768);
    writeU16(dacHighAddress, 54613);
    writeByte(pointCountAddress, 2);
    writeFloat(standardsAddress + 4, 10000.0f);
    writeFloat(collectedAddress + 4, 100000.0f);
    writeU16(fullDisplayAddress, 10000);
    writeU16(gainAddress, 10000);
    writeU16(lowLimitAddress, 3800);
    writeU16(highLimitAddress, 20500);
    writeByte(filterAddress, 10);
    writeByte(calUnitAddress, 1); // kPa
    writeByte(userUnitAddress, 1);
    writeFloat(normFullAddress, 100000.0f);
    writeFloat(rawFullAddress, static_cast<float>(fullScaleCounts));
    storeFactoryContents();
}

bool SimRx9k::isActivation(const std::vector<std::uint8_t> &command) const
{
    // Only the byte at the command register counts; longer writes are cut there.
    return command.size() == 1 && command.front() == activationCommand;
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
    const double counts = signalMillivolts() / 1000.0 * pga() / referenceVolts() * fullScaleCounts;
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

    double corrected = points.front().second + (n - points.front().first);
    if (points.size() > 1) {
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

} // namespace rx::sim
