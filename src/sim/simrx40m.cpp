/*
 * Simulates the RX-40M board's firmware on top of SimBoardFirmware. The constructor writes a
 * calibrated factory data space and stores it as the factory contents. Board commands choose
 * whether the live raw ADC item reports the pressure signal or the bridge's common-mode voltage.
 * Live items are recomputed only when a read covers them. The output value runs raw counts through
 * the stored cubic, gain, offset, zero clear and cut-off, and the normal output code maps that
 * value onto the stored 4 and 20 mA DAC codes.
 */
#include "sim/simrx40m.h"

#include <algorithm>
#include <cmath>

namespace rx::sim {

namespace {

// These are indexed by the list position in item 1.
constexpr std::array<double, 4> referenceVoltages{2.4, 2.6, 2.9, 3.3};
constexpr int gainSteps = 9;    // 1, 2, 4 ... 256
constexpr int sourceSteps = 22; // 50, 100 ... 1100
// An input equal to the reference voltage reads 32768 counts.
constexpr double fullScaleCounts = 32768.0;

constexpr int typeAddress = 0, vrefAddress = 1, pgaAddress = 2, rateAddress = 3, sourceAddress = 4,
              pointCountAddress = 5, cutOffAddress = 38, dacLowAddress = 40, dacHighAddress = 42,
              zeroDisplayAddress = 44, fullDisplayAddress = 46, zeroClearAddress = 48, calZeroAddress = 51,
              calFullAddress = 53, gainAddress = 60, offsetAddress = 62;
constexpr std::array<int, 4> collectedAddresses{6, 8, 10, 12};
constexpr std::array<int, 4> standardAddresses{14, 16, 18, 20};
constexpr std::array<int, 4> coefficientAddresses{22, 26, 30, 34};

// Out-of-range positions are held at the ends of the list. For example, a gain position of 12 is
// read as 8, which is gain 256.
int listPosition(int value, int size)
{
    return std::clamp(value, 0, size - 1);
}

// The value is clamped to the signed 16-bit range first, so lround cannot go outside it.
int clampedCounts(double counts)
{
    return static_cast<int>(std::lround(std::clamp(counts, -32768.0, 32767.0)));
}

} // namespace

SimRx40m::SimRx40m(SimSensor &sensor, std::uint32_t seed)
    : SimBoardFirmware(sensor, ByteOrder::LittleEndian, 259, seed, currentScale)
{
    setNoiseCounts(1.0);
    // Factory contents: a board calibrated some time ago. Four points over a
    // compound range of -1000 to 10000, collected when the sensor's zero stood
    // about 0.1 mV higher than today's default sensor, with the cubic through
    // them; DAC codes from a calibration of this board's own output stage.
    writeByte(typeAddress, productType);
    writeByte(vrefAddress, 0);    // 2.4 V
    writeByte(pgaAddress, 6);     // gain 64
    writeByte(rateAddress, 1);    // 10 Hz
    writeByte(sourceAddress, 14); // 750
    writeByte(pointCountAddress, 4);
    constexpr std::array<int, 4> collected{1136, 6747, 12010, 17039};
    constexpr std::array<int, 4> standards{-1000, 2666, 6333, 10000};
    constexpr std::array<float, 4> cubic{-1706.767333984375f, 0.6164953112602234f, 5.041602889832575e-06f,
                                         -5.284368428948305e-11f};
    for (std::size_t k = 0; k < 4; ++k) {
        writeU16(collectedAddresses[k], collected[k]);
        writeU16(standardAddresses[k], standards[k]);
        writeFloat(coefficientAddresses[k], cubic[k]);
    }
    writeU16(cutOffAddress, 5);
    // The DAC codes are computed from this board's own seeded output stage and rounded, so 4 and
    // 20 mA come out within one code.
    writeU16(dacLowAddress, static_cast<int>(std::lround(outputStage().codeForMilliamps(4.0))));
    writeU16(dacHighAddress, static_cast<int>(std::lround(outputStage().codeForMilliamps(20.0))));
    // Signed display values are written here and read back through s16At.
    writeU16(zeroDisplayAddress, -1000);
    writeU16(fullDisplayAddress, 10000);
    writeU16(calZeroAddress, -1000);
    writeU16(calFullAddress, 10000);
    // Gain 10000 is a factor of 1.0, as outputValue divides by 10000.
    writeU16(gainAddress, 10000);
    // This must come after all the writes above, so that the factory contents include them.
    storeFactoryContents();
}

bool SimRx40m::isActivation(const std::vector<std::uint8_t> &command) const
{
    // The match must be exact in length and bytes.
    return std::ranges::equal(command, activationCommand);
}

void SimRx40m::boardCommand(const std::vector<std::uint8_t> &command)
{
    // Any other command leaves the acquisition mode as it is.
    if (std::ranges::equal(command, pressureModeCommand))
        acquisition_ = Acquisition::Pressure;
    else if (std::ranges::equal(command, bridgeModeCommand))
        acquisition_ = Acquisition::BridgeVoltage;
}

double SimRx40m::referenceVolts() const
{
    return referenceVoltages[listPosition(ramByte(vrefAddress), referenceVoltages.size())];
}

int SimRx40m::pga() const
{
    return 1 << listPosition(ramByte(pgaAddress), gainSteps);
}

double SimRx40m::sourceCurrentMilliamps() const
{
    // Example: position 14 gives 750, and 750 / 4096 * 2.4 V ≈ 0.439 mA.
    const int setting = 50 * (listPosition(ramByte(sourceAddress), sourceSteps) + 1);
    return setting / 4096.0 * referenceVolts();
}

double SimRx40m::rawPressure() const
{
    // The signal goes from mV to V and is multiplied by the gain, then set against the reference.
    // For example, 10 mV at gain 64 with 2.4 V gives 0.01 * 64 / 2.4 * 32768 ≈ 8738 counts.
    return signalMillivolts() / 1000.0 * pga() / referenceVolts() * fullScaleCounts;
}

double SimRx40m::rawBridge() const
{
    // The bridge's midpoint above the current source's sense resistor.
    const double commonModeVolts = sourceCurrentMilliamps() * bridgeKiloohms_ / 2.0;
    // mA times kΩ gives V. The factory settings with 3.5 kΩ give 0.439 * 3.5 / 2 ≈ 0.769 V, about
    // 10500 counts, before clamping.
    return commonModeVolts / referenceVolts() * fullScaleCounts;
}

double SimRx40m::outputValue(double raw) const
{
    double polynomial = 0.0;
    // Horner's rule from a3 down to a0 gives ((a3 * raw + a2) * raw + a1) * raw + a0.
    for (auto it = coefficientAddresses.rbegin(); it != coefficientAddresses.rend(); ++it)
        polynomial = polynomial * raw + floatAt(*it);
    const double zero = s16At(zeroDisplayAddress);
    // The zero display value is taken before the zero clear is added and is the point the cut-off
    // snaps to.
    double value = s16At(gainAddress) / 10000.0 * polynomial + s16At(offsetAddress) + s16At(zeroClearAddress);
    const int cutOff = s16At(cutOffAddress);
    // A cut-off of 0 or less turns snapping off. With cut-off 5 and zero -1000, a value of -997
    // becomes -1000.
    if (cutOff > 0 && std::fabs(value - zero) <= cutOff)
        value = zero;
    return value;
}

void SimRx40m::refreshLiveItems(int address, int count, qint64 /*nowMs*/)
{
    // Each live item is recomputed only when the read covers part of it: 2 bytes for the raw ADC
    // and 4 for the float.
    if (overlaps(address, count, rawAdcAddress, 2)) {
        const double raw = acquisition_ == Acquisition::Pressure ? rawPressure() : rawBridge();
        // Noise is added before clamping, and the low 16 bits are stored, so negative counts
        // become their two's-complement pattern.
        writeU16(rawAdcAddress, clampedCounts(raw + noise()) & 0xFFFF);
    }
    // The output value uses the pressure signal in either acquisition mode, with its own noise()
    // call, separate from the raw item's.
    if (overlaps(address, count, outputValueAddress, 4))
        writeFloat(outputValueAddress, static_cast<float>(outputValue(clampedCounts(rawPressure() + noise()))));
}

double SimRx40m::normalOutputCode(qint64 /*nowMs*/)
{
    const double zero = s16At(zeroDisplayAddress);
    const double full = s16At(fullDisplayAddress);
    const double low = u16At(dacLowAddress);
    const double high = u16At(dacHighAddress);
    // Equal display values would divide by zero, so the 4 mA code is used.
    if (full == zero)
        return low;
    // No noise is added here, unlike the live items. A value midway between the zero and full
    // display values gives the code midway between the two DAC codes.
    const double value = outputValue(clampedCounts(rawPressure()));
    return low + (value - zero) / (full - zero) * (high - low);
}

} // namespace rx::sim
