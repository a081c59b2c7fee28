#pragma once

#include "sim/simboardfirmware.h"

#include <array>

namespace rx::sim {

// RX-40M board firmware: little-endian data space, woken by the four-byte
// command AA BB 11 01, two acquisition modes for the live ADC item.
//
// Items it uses: 0 product type, 1-4 list positions of reference voltage,
// gain, sample rate and current source, 5 point count, 6-12 collected and
// 14-20 standard values of the points, 22/26/30/34 polynomial a0-a3 (float),
// 38 small-signal cut-off, 40/42 DAC codes for 4/20 mA, 44/46 display values
// at 4/20 mA, 48 zero-clear value, 51/53 calibration range, 60 gain x 10000,
// 62 offset.
// Live items: 77 raw ADC (signed 16-bit), 90 output value (float).
//
// Its output stage drives about 1.15 uA a DAC code: 4 mA near code 3560,
// 20 mA near 17500, the loop driver limiting at 24 mA.
class SimRx40m final : public SimBoardFirmware {
public:
    static constexpr std::uint8_t productType = 40;
    static constexpr SimOutputStage::CurrentScale currentScale{16.0 / (17500 - 3560),
                                                               4.0 - 3560 * 16.0 / (17500 - 3560), 24.0};
    static constexpr std::array<std::uint8_t, 4> activationCommand{0xAA, 0xBB, 0x11, 0x01};
    static constexpr std::array<std::uint8_t, 4> pressureModeCommand{0x78, 0x56, 0x34, 0x12};
    static constexpr std::array<std::uint8_t, 4> bridgeModeCommand{0x12, 0x34, 0x56, 0x78};
    static constexpr int rawAdcAddress = 77;
    static constexpr int outputValueAddress = 90;

    enum class Acquisition { Pressure, BridgeVoltage };

    explicit SimRx40m(SimSensor &sensor, std::uint32_t seed = 1);

    Acquisition acquisition() const { return acquisition_; }
    // Resistance of the current-excited bridge; with the source current it
    // sets the common-mode voltage that bridge mode reports.
    void setBridgeKiloohms(double kiloohms) { bridgeKiloohms_ = kiloohms; }
    // Noise-free readings from the present input and data space.
    double referenceVolts() const;
    int pga() const;
    double sourceCurrentMilliamps() const;
    double rawPressure() const;
    double rawBridge() const;
    double outputValue(double raw) const;

protected:
    bool isActivation(const std::vector<std::uint8_t> &command) const override;
    void activated() override { acquisition_ = Acquisition::Pressure; }
    void boardCommand(const std::vector<std::uint8_t> &command) override;
    void refreshLiveItems(int address, int count, qint64 nowMs) override;
    double normalOutputCode(qint64 nowMs) override;
    void resetVolatileState() override { acquisition_ = Acquisition::Pressure; }

private:
    Acquisition acquisition_ = Acquisition::Pressure;
    double bridgeKiloohms_ = 3.5;
};

} // namespace rx::sim
