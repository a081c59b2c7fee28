#pragma once

#include <QString>

#include <optional>

namespace rx {
class Clock;
}
namespace rx::chamber {
class TemperatureChamber;
}
namespace rx::controller {
class PressureController;
}

namespace rx::production {

// Brings the bench's pressure to a point of the range and says where it
// stands once steady, as a fraction 0-1 of the range; nothing when it cannot,
// and problem() says why.
class PressureReference {
public:
    virtual ~PressureReference() = default;
    virtual std::optional<double> bringTo(double fraction) = 0;
    virtual QString problem() const = 0;
};

// Brings the sensor to a temperature and says what it measures once steady
// (°C); nothing when it cannot, and problem() says why.
class TemperatureReference {
public:
    virtual ~TemperatureReference() = default;
    virtual std::optional<double> bringTo(double celsius) = 0;
    virtual QString problem() const = 0;
};

// A pressure controller in % of the range: sets the point, turns the output
// on once, waits until it reports stable within the bound, then the settling
// pause; its measured pressure is the reference.
class ControllerPressure final : public PressureReference {
public:
    ControllerPressure(controller::PressureController &controller, Clock &clock, int timeoutMs, int settleMs,
                       int pollMs = 500);
    std::optional<double> bringTo(double fraction) override;
    QString problem() const override { return problem_; }

private:
    controller::PressureController &controller_;
    Clock &clock_;
    int timeoutMs_, settleMs_, pollMs_;
    bool outputOn_ = false;
    QString problem_;
};

// A temperature chamber: sets the point, starts it once, waits until it
// reports stable within the bound; its measured temperature is the row's.
// The soak after it is the run's.
class ChamberTemperature final : public TemperatureReference {
public:
    ChamberTemperature(chamber::TemperatureChamber &chamber, Clock &clock, int timeoutMs, int pollMs = 2000);
    std::optional<double> bringTo(double celsius) override;
    QString problem() const override { return problem_; }

private:
    chamber::TemperatureChamber &chamber_;
    Clock &clock_;
    int timeoutMs_, pollMs_;
    bool started_ = false;
    QString problem_;
};

// A bench without a chamber: the one temperature the recipe names is the
// room's; nothing is waited for.
class RoomTemperature final : public TemperatureReference {
public:
    std::optional<double> bringTo(double celsius) override { return celsius; }
    QString problem() const override { return {}; }
};

} // namespace rx::production
