#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace rx::sim {

// The shape of a pressure bridge: output in mV is
// (s0 + s1·p + s2·p² + s3·p³)·(1 + a1·dT + a2·dT²) + o0 + b1·dT + b2·dT²,
// p the pressure as a fraction of the range, dT = T − 25 °C.
struct BridgeShape {
    double s0 = 0.0;
    double s1 = 20.0; // mV over the range
    double s2 = -2.4; // with s3: about 2 % bow against the end-point line
    double s3 = 0.6;
    double a1 = -1.5e-3; // span falls 0.15 %/°C
    double a2 = 2.0e-6;
    double o0 = 1.2;    // mV at zero pressure
    double b1 = 8.0e-3; // mV/°C
    double b2 = -3.0e-5;
};

enum class BridgeState { Ok, Open, Short };

// The sensor on the bench: applied pressure, temperature and the bridge's
// wiring. The converter noise lives here too, since it belongs to what the
// bench feeds the chip and takes the bench's seed.
class SimSensor {
public:
    explicit SimSensor(std::uint32_t seed = 1, BridgeShape shape = {});

    void setPressure(double fraction) { pressure_ = fraction; }
    double pressure() const { return pressure_; }
    void setTemperature(double celsius) { temperature_ = celsius; }
    double temperature() const { return temperature_; }
    void setBridge(BridgeState state) { bridge_ = state; }
    BridgeState bridge() const { return bridge_; }

    const BridgeShape &shape() const { return shape_; }
    void setShape(const BridgeShape &shape) { shape_ = shape; }
    // Standard deviation of the converter noise in counts; 0 turns it off.
    void setNoiseCounts(double sigma) { noiseSigma_ = sigma; }
    double noiseCounts() const { return noiseSigma_; }

    // Noise-free bridge output in mV at the present pressure and temperature.
    double bridgeMillivolts() const;
    // The noise of conversion number `sample`, in converter counts.
    double noiseForSample(std::uint64_t sample) const;

    static QString bridgeName(BridgeState state);
    static std::optional<BridgeState> bridgeFromName(const QString &name);

private:
    std::uint32_t seed_;
    BridgeShape shape_;
    double pressure_ = 0.0;
    double temperature_ = 25.0;
    BridgeState bridge_ = BridgeState::Ok;
    double noiseSigma_ = 2.0;
};

} // namespace rx::sim
