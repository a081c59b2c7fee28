/*
 * Implements the two references that drive real instruments. Each bringTo sets the instrument's
 * point, switches the instrument on only until that first succeeds, then waits for its stable
 * report on the run's clock. It returns the measured value, or nothing with a problem text. The
 * problem text is cleared at the start of every call, so it describes only the latest attempt.
 */
#include "production/references.h"

#include "chamber/chamberwait.h"
#include "chamber/temperaturechamber.h"
#include "common/clock.h"
#include "controller/pressurecontroller.h"
#include "controller/stablewait.h"

namespace rx::production {

ControllerPressure::ControllerPressure(controller::PressureController &controller, Clock &clock, int timeoutMs,
                                       int settleMs, int pollMs)
    : controller_(controller), clock_(clock), timeoutMs_(timeoutMs), settleMs_(settleMs), pollMs_(pollMs)
{
}

std::optional<double> ControllerPressure::bringTo(double fraction)
{
    problem_.clear();
    // The assignment inside the condition latches outputOn_, so outputOn() is retried only until
    // it once succeeds; after that, later points only move the set point. The fraction goes out as
    // percent: 0.25 is sent as 25.
    if (!controller_.setPoint(fraction * 100.0) || (!outputOn_ && !(outputOn_ = controller_.outputOn()))) {
        problem_ = QStringLiteral("the pressure controller: %1").arg(controller_.lastError());
        return std::nullopt;
    }
    const controller::StableWaitResult waited = controller::waitUntilStable(controller_, clock_, timeoutMs_, pollMs_);
    // A stable report that carries no pressure still fails, because the reference must be a
    // measured value.
    if (!waited.stable() || !waited.pressure) {
        problem_ = waited.describe();
        return std::nullopt;
    }
    if (settleMs_ > 0)
        clock_.sleepMs(settleMs_);
    // The controller's percent becomes a fraction again: a reading of 66.5 returns 0.665.
    return *waited.pressure / 100.0;
}

ChamberTemperature::ChamberTemperature(chamber::TemperatureChamber &chamber, Clock &clock, int timeoutMs, int pollMs)
    : chamber_(chamber), clock_(clock), timeoutMs_(timeoutMs), pollMs_(pollMs)
{
}

std::optional<double> ChamberTemperature::bringTo(double celsius)
{
    problem_.clear();
    // The chamber uses the same latch as the controller: start() is called until it first
    // succeeds, then only the set point changes.
    if (!chamber_.setPoint(celsius) || (!started_ && !(started_ = chamber_.start()))) {
        problem_ = QStringLiteral("the chamber: %1").arg(chamber_.lastError());
        return std::nullopt;
    }
    const chamber::ChamberWaitResult waited = chamber::waitUntilChamberStable(chamber_, clock_, timeoutMs_, pollMs_);
    if (!waited.stable() || !waited.temperature) {
        problem_ = waited.describe();
        return std::nullopt;
    }
    // No pause follows here; the soak after reaching temperature is left to the caller.
    return waited.temperature;
}

} // namespace rx::production
