#pragma once

#include "sim/simboardfirmware.h"

namespace rx::sim {

// RX-9K board firmware: big-endian data space, woken by command 170, does
// its own correction from the stored point table.
//
// Items it uses: 0 product type (high 4 bits: 1 temperature, anything else
// pressure) and current-source position (low 4 bits, 50 uA a step, 0 open),
// 1/2 list positions of reference voltage and gain, 4/6 calibration zero and
// full (display values), 9/13 DAC codes for 4/20 mA (11, the 12 mA code, is
// kept but not used: the output runs on the line through 4 and 20 mA),
// 15 point count, 16+4k standard and 36+4k collected values (float),
// 57/59 display values at 4/20 mA, 61 gain x 10000, 63 offset, 65 zero-clear
// value, 67 output limiting (0 on), 68/70 limits in mA x 1000, 83 cut-off in %
// of span (float), 87 output characteristic (1 square root), 90/94 normalised
// zero/full targets and 98/102 raw values collected there (float), 110/112
// DAC trims at 4/20 mA in codes. 3 (rate), 8 (decimal point), 72 (display
// filter) and 88/89 (units) only concern the board's own display.
// Live items: 77 raw ADC (float, full scale 2^23), 106 normalised value (float).
//
// The input: a pressure board's bridge is fed by the board's current source
// (the sensor's output is that at 750 uA, so it scales with the source and
// an open source gives nothing); a temperature board measures the bench
// temperature with a Pt100 in a bridge against 100 ohm at a fixed 1 mA,
// whatever the current-source setting.
//
// The correction, from the raw value r to the loop current:
//  1. normalised n = Z + (r - R0) (F - Z) / (R1 - R0), Z/F the targets at
//     90/94, R0/R1 the raw values at 98/102;
//  2. display d: straight lines through the points (collected, standard),
//     extended beyond the outer ones; one point shifts the normalisation's
//     own line (calibration range over the targets' range) through it;
//  3. v = gain x d + offset + zero clear; within the cut-off of the 4 mA
//     display value, v is that value;
//  4. I = 4 + 16 (v - D4) / (D20 - D4), square-rooted when item 87 is 1,
//     held between the limits when limiting is on;
//  5. code = L + (I - 4) / 16 (H - L), L and H the DAC codes plus their trims.
// The loop driver runs out at 24 mA whatever the code.
class SimRx9k final : public SimBoardFirmware {
public:
    static constexpr std::uint8_t activationCommand = 170;
    static constexpr int rawAdcAddress = 77;
    static constexpr int normalisedAddress = 106;
    // 24 mA over the DAC's 65536 codes (4 mA near 10922, 20 mA near 54612).
    static constexpr SimOutputStage::CurrentScale currentScale{24.0 / 65536.0, 0.0, 24.0};

    enum class Kind { Pressure, Temperature };
    // The temperature board's range, as its factory calibration covers it.
    static constexpr double temperatureRangeCelsius = 150.0;

    explicit SimRx9k(SimSensor &sensor, std::uint32_t seed = 1, Kind kind = Kind::Pressure);

    // A factory board of that kind takes this one's place: its contents go
    // into the non-volatile store and, on a powered board, into use at once
    // (the board must be activated again). The output stage stays.
    void loadFactoryBoard(Kind kind);
    static QString kindName(Kind kind);
    static std::optional<Kind> kindFromName(const QString &name);

    // Noise-free readings from the present input and data space.
    Kind kind() const;
    double sourceMicroamps() const;
    double inputMillivolts() const;
    double referenceVolts() const;
    int pga() const;
    double rawAdc() const;
    double normalised(double raw) const;
    double displayValue(double normalisedValue) const;
    double outputMilliamps(double display) const;

    // Bridge output of a Pt100 against 100 ohm at 1 mA, in mV.
    static double pt100Millivolts(double celsius);

protected:
    bool isActivation(const std::vector<std::uint8_t> &command) const override;
    void refreshLiveItems(int address, int count, qint64 nowMs) override;
    double normalOutputCode(qint64 nowMs) override;

private:
    void writeFactoryContents(Kind kind);
};

// Bench command for an RX-9K board: board-kind.
void registerRx9kControls(SimControl &control, SimRx9k &board);

} // namespace rx::sim
