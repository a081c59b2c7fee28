#pragma once

#include "sim/simboardfirmware.h"

namespace rx::sim {

// RX-9K board firmware: big-endian data space, woken by command 170, does
// its own correction from the stored point table.
//
// Items it uses: 0 product type (high 4 bits) and current source (low 4
// bits), 1/2 list positions of reference voltage and gain, 9/13 DAC codes for
// 4/20 mA, 15 point count, 16+4k standard and 36+4k collected values (float),
// 57/59 display values at 4/20 mA, 61 gain x 10000, 63 offset, 65 zero-clear
// value, 67 output limiting (0 on), 68/70 limits in mA x 1000, 83 cut-off in %
// of span (float), 87 output characteristic (1 square root), 90/94 normalised
// zero/full targets and 98/102 raw values collected there (float), 110/112
// DAC trims at 4/20 mA.
// Live items: 77 raw ADC (float, full scale 2^23), 106 normalised value (float).
class SimRx9k final : public SimBoardFirmware {
public:
    static constexpr std::uint8_t activationCommand = 170;
    static constexpr int rawAdcAddress = 77;
    static constexpr int normalisedAddress = 106;

    explicit SimRx9k(SimSensor &sensor, std::uint32_t seed = 1);

    // Noise-free readings from the present input and data space.
    double referenceVolts() const;
    int pga() const;
    double rawAdc() const;
    double normalised(double raw) const;
    double displayValue(double normalisedValue) const;
    double outputMilliamps(double display) const;

protected:
    bool isActivation(const std::vector<std::uint8_t> &command) const override;
    void refreshLiveItems(int address, int count, qint64 nowMs) override;
    double normalOutputCode(qint64 nowMs) override;
};

} // namespace rx::sim
