// The controller against the simulated one on virtual time: waiting until
// it reports the pressure stable (settling as the slew says, a controller
// that never settles, one that stops answering, one whose replies are no
// answer), and commands checked through its error queue.

#include "controller/serialscpitransport.h"
#include "controller/stablewait.h"
#include "sim/simbench.h"
#include "sim/simcontrollerdevice.h"
#include "sim/simpressurecontroller.h"

#include <gtest/gtest.h>

namespace rx::controller {
namespace {

using Outcome = StableWaitResult::Outcome;

constexpr int pollMs = 100;
constexpr int replyDelayMs = sim::SimControllerDevice::defaultReplyDelayMs;

class StableWait : public ::testing::Test {
protected:
    StableWait()
        : simulated(bench.sensor(), bench.clock()),
          transport(std::make_unique<sim::SimControllerDevice>(simulated, clock()), clock(), QStringLiteral("sim")),
          controller(transport)
    {
        simulated.setSettlingMs(1000);
        simulated.setBand(0.02);
    }
    VirtualClock &clock() { return *bench.virtualClock(); }

    // Sets the point, turns the output on and waits.
    StableWaitResult go(double setPoint, int timeoutMs)
    {
        EXPECT_TRUE(controller.setPoint(setPoint));
        EXPECT_TRUE(controller.outputOn());
        return waitUntilStable(controller, clock(), timeoutMs, pollMs);
    }

    sim::SimBench bench;
    sim::SimPressureController simulated;
    SerialScpiTransport transport;
    PressureController controller;
};

struct SlewCase {
    double slew;     // % of range a second
    double from;     // % of range
    double setPoint; // % of range
};

TEST_F(StableWait, SettlesWhenTheSlewAndSettlingSay)
{
    const SlewCase cases[] = {{10, 0, 50}, {25, 0, 100}, {50, 80, 25}, {5, 50, 52}};
    for (const auto &c : cases) {
        bench.sensor().setPressure(c.from / 100.0);
        simulated.setSlew(c.slew);
        const qint64 start = clock().nowMs();
        const StableWaitResult r = go(c.setPoint, 60000);
        // Into the band of the set point, then the settling time.
        const double expected = (std::fabs(c.setPoint - c.from) - simulated.band()) / c.slew * 1000.0 + 1000.0;
        const double took = double(clock().nowMs() - start);
        ASSERT_EQ(r.outcome, Outcome::Stable) << r.describe().toStdString();
        EXPECT_GE(took, expected) << c.slew;
        EXPECT_LE(took, expected + pollMs + 4 * replyDelayMs) << c.slew;
        ASSERT_TRUE(r.pressure);
        EXPECT_DOUBLE_EQ(*r.pressure, c.setPoint);
        EXPECT_DOUBLE_EQ(bench.sensor().pressure(), c.setPoint / 100.0); // the bench's pressure went there
    }
}

TEST_F(StableWait, NeverStableEndsAtTheBoundTimedOut)
{
    simulated.setFault(sim::SimPressureController::Fault::NeverStable);
    int polls = 0;
    qint64 lastHeard = -1;
    EXPECT_TRUE(controller.setPoint(50));
    EXPECT_TRUE(controller.outputOn());
    const qint64 start = clock().nowMs();
    const StableWaitResult r = waitUntilStable(controller, clock(), 8000, pollMs, [&](qint64 elapsed) {
        EXPECT_GT(elapsed, lastHeard);
        lastHeard = elapsed;
        ++polls;
    });
    EXPECT_EQ(r.outcome, Outcome::TimedOut);
    EXPECT_FALSE(r.pressure);
    EXPECT_GE(r.elapsedMs, 8000);
    EXPECT_LE(clock().nowMs() - start, 8000 + 2 * replyDelayMs);
    EXPECT_GE(polls, 8000 / (pollMs + replyDelayMs));
    // The controller did reach the point; it only never said so.
    EXPECT_DOUBLE_EQ(simulated.pressure(), 50.0);
}

TEST_F(StableWait, SilentControllerStopsTheWaitAtItsFirstMissingReply)
{
    simulated.setSlew(10);
    EXPECT_TRUE(controller.setPoint(50));
    EXPECT_TRUE(controller.outputOn());
    clock().sleepMs(1000);
    simulated.setFault(sim::SimPressureController::Fault::Silent);
    const qint64 start = clock().nowMs();
    const StableWaitResult r = waitUntilStable(controller, clock(), 60000, pollMs);
    EXPECT_EQ(r.outcome, Outcome::StoppedAnswering);
    EXPECT_EQ(clock().nowMs() - start, PressureController::defaultReplyTimeoutMs); // not the whole bound
    EXPECT_TRUE(r.error.contains(QStringLiteral(":SENS:PRES:INL?"))) << r.error.toStdString();
}

TEST_F(StableWait, ReplyThatIsNoStateEndsTheWait)
{
    // A profile that asks the pressure where it means the state: "50.00000" is no 1 or 0.
    ScpiProfile wrong = ScpiProfile::common();
    wrong.inLimits = wrong.measuredPressure;
    PressureController misconfigured(transport, wrong);
    EXPECT_TRUE(misconfigured.setPoint(50));
    EXPECT_TRUE(misconfigured.outputOn());
    const StableWaitResult r = waitUntilStable(misconfigured, clock(), 60000, pollMs);
    EXPECT_EQ(r.outcome, Outcome::BadReply);
    EXPECT_LT(r.elapsedMs, 100);
}

TEST_F(StableWait, ZeroPollAndZeroBoundStillEnd)
{
    simulated.setFault(sim::SimPressureController::Fault::NeverStable);
    EXPECT_EQ(go(50, 0).outcome, Outcome::TimedOut);
    EXPECT_EQ(waitUntilStable(controller, clock(), 500, 0).outcome, Outcome::TimedOut);
}

TEST_F(StableWait, DisturbanceOnTheBenchMustSettleAgain)
{
    simulated.setSlew(50);
    ASSERT_EQ(go(50, 10000).outcome, Outcome::Stable);
    bench.control(QStringLiteral("pressure 0.3"));
    EXPECT_EQ(controller.isStable(), false);
    const qint64 start = clock().nowMs();
    const StableWaitResult r = waitUntilStable(controller, clock(), 10000, pollMs);
    ASSERT_EQ(r.outcome, Outcome::Stable);
    EXPECT_GE(clock().nowMs() - start, (20.0 - 0.02) / 50.0 * 1000.0 + 1000.0 - replyDelayMs);
}

TEST_F(StableWait, ErrorQueryMakesARefusedCommandAFailure)
{
    ScpiProfile checked = ScpiProfile::common();
    checked.errorQuery = QStringLiteral(":SYST:ERR?");
    PressureController c(transport, checked);
    EXPECT_TRUE(c.setPoint(50));
    EXPECT_FALSE(c.setPoint(101)); // beyond the controller's range: refused, not silently ignored
    EXPECT_EQ(c.lastFailure(), PressureController::Failure::Refused);
    EXPECT_EQ(c.lastError(), QStringLiteral("the controller refused \":SOUR:PRES 101\": -222,\"Data out of range\""));
    EXPECT_EQ(simulated.setPoint(), 50.0);
    EXPECT_TRUE(c.outputOn());
    EXPECT_TRUE(simulated.outputOn());
    simulated.setFault(sim::SimPressureController::Fault::Silent);
    EXPECT_FALSE(c.setPoint(60));
    EXPECT_EQ(c.lastFailure(), PressureController::Failure::NoReply);
}

} // namespace
} // namespace rx::controller
