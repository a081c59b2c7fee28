// The chamber driver against the simulated chamber on virtual time: waiting
// until it reports the temperature stable (as its rate, band and settling
// say, from a disturbance on the bench), a chamber that never settles, one
// that stops answering, one whose replies are no answer, and a set point the
// chamber refuses.

#include "chamber/chamberwait.h"
#include "controller/serialscpitransport.h"
#include "sim/simbench.h"
#include "sim/simchamberdevice.h"
#include "sim/simtemperaturechamber.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rx::chamber {
namespace {

using Outcome = ChamberWaitResult::Outcome;
using SimFault = sim::SimTemperatureChamber::Fault;

constexpr int pollMs = 500;
constexpr int replyDelayMs = sim::SimChamberDevice::defaultReplyDelayMs;
// The exchanges of one poll (in-limits query, then the measured temperature) take this long.
constexpr int exchangesMs = 2 * replyDelayMs;

class ChamberWait : public ::testing::Test {
protected:
    ChamberWait()
        : simulated(bench.sensor(), bench.clock()),
          transport(std::make_unique<sim::SimChamberDevice>(simulated, clock()), clock(), QStringLiteral("sim")),
          chamber(transport)
    {
    }
    VirtualClock &clock() { return *bench.virtualClock(); }

    // Sets the point, starts the run and waits.
    ChamberWaitResult go(double setPoint, int timeoutMs)
    {
        EXPECT_TRUE(chamber.setPoint(setPoint)) << chamber.lastError().toStdString();
        EXPECT_TRUE(chamber.start()) << chamber.lastError().toStdString();
        return waitUntilChamberStable(chamber, clock(), timeoutMs, pollMs);
    }

    sim::SimBench bench;
    sim::SimTemperatureChamber simulated;
    controller::SerialScpiTransport transport;
    TemperatureChamber chamber;
};

struct RampCase {
    double rate;     // °C a minute
    double band;     // °C
    double settleMs; // ms
    double from;     // °C
    double setPoint; // °C
};

TEST_F(ChamberWait, SettlesWhenTheRateBandAndSettlingSay)
{
    const RampCase cases[] = {
        {120, 0.2, 5000, 25, 85},  // the defaults: 30 s of ramp, 5 s of settling
        {120, 0.2, 5000, 25, -40}, // down to the coldest point
        {60, 1.0, 2000, 85, -20},  // slow, with a wide band
        {600, 0.1, 10000, 20, 21}, // a short step, a long settling
        {120, 0.2, 0, 25, 125},    // no settling
    };
    for (const auto &c : cases) {
        bench.sensor().setTemperature(c.from); // where the last point left it
        simulated.setRate(c.rate);
        simulated.setBand(c.band);
        simulated.setSettlingMs(c.settleMs);
        const qint64 start = clock().nowMs();
        const ChamberWaitResult r = go(c.setPoint, 600000);
        // Into the band of the set point, then the settling time.
        const double expected = (std::fabs(c.setPoint - c.from) - c.band) / c.rate * 60000.0 + c.settleMs;
        const double took = double(clock().nowMs() - start);
        ASSERT_EQ(r.outcome, Outcome::Stable) << r.describe().toStdString();
        EXPECT_GE(took, expected) << c.setPoint;
        EXPECT_LE(took, expected + pollMs + 4 * exchangesMs) << c.setPoint;
        ASSERT_TRUE(r.temperature);
        EXPECT_DOUBLE_EQ(*r.temperature, c.setPoint);
        EXPECT_DOUBLE_EQ(bench.sensor().temperature(), c.setPoint); // the chip sees the chamber's temperature
        EXPECT_LE(r.elapsedMs, took);
        EXPECT_GE(r.elapsedMs, took - exchangesMs * 3);
    }
}

TEST_F(ChamberWait, NeverStableEndsAtTheBoundTimedOut)
{
    simulated.setFault(SimFault::NeverStable);
    ASSERT_TRUE(chamber.setPoint(60));
    ASSERT_TRUE(chamber.start());
    int polls = 0;
    qint64 lastHeard = -1;
    const qint64 start = clock().nowMs();
    const ChamberWaitResult r = waitUntilChamberStable(chamber, clock(), 90000, pollMs, [&](qint64 elapsed) {
        EXPECT_GT(elapsed, lastHeard);
        lastHeard = elapsed;
        ++polls;
    });
    EXPECT_EQ(r.outcome, Outcome::TimedOut);
    EXPECT_FALSE(r.temperature);
    EXPECT_GE(r.elapsedMs, 90000);
    EXPECT_LE(clock().nowMs() - start, 90000 + exchangesMs);
    EXPECT_GE(polls, 90000 / (pollMs + replyDelayMs));
    EXPECT_EQ(r.describe(),
              QStringLiteral("the chamber did not report a stable temperature within %1 ms").arg(r.elapsedMs));
    // The chamber did reach the point; it only never said so.
    EXPECT_DOUBLE_EQ(simulated.temperature(), 60.0);
}

TEST_F(ChamberWait, SilentChamberStopsTheWaitAtItsFirstMissingReply)
{
    ASSERT_TRUE(chamber.setPoint(60));
    ASSERT_TRUE(chamber.start());
    clock().sleepMs(3000);
    simulated.setFault(SimFault::Silent);
    const qint64 start = clock().nowMs();
    const ChamberWaitResult r = waitUntilChamberStable(chamber, clock(), 600000, pollMs);
    EXPECT_EQ(r.outcome, Outcome::StoppedAnswering);
    EXPECT_EQ(clock().nowMs() - start, TemperatureChamber::defaultReplyTimeoutMs); // not the whole bound
    EXPECT_EQ(r.elapsedMs, TemperatureChamber::defaultReplyTimeoutMs);
    EXPECT_EQ(r.describe(), QStringLiteral("the chamber stopped answering: no reply to \":SENS:TEMP:INL?\" from "
                                           "sim within 2000 ms"));
    // A silent chamber takes no command either.
    EXPECT_FALSE(chamber.setPoint(20));
    EXPECT_EQ(chamber.lastFailure(), TemperatureChamber::Failure::NoReply);
}

TEST_F(ChamberWait, ReplyThatIsNoStateEndsTheWait)
{
    // A profile that asks the temperature where it means the state: "25.000" is no 1 or 0.
    ChamberProfile wrong = ChamberProfile::common();
    wrong.inLimits = wrong.measuredTemperature;
    TemperatureChamber misconfigured(transport, wrong);
    const ChamberWaitResult r = waitUntilChamberStable(misconfigured, clock(), 600000, pollMs);
    EXPECT_EQ(r.outcome, Outcome::BadReply);
    EXPECT_LT(r.elapsedMs, 100);
    EXPECT_EQ(r.describe(), QStringLiteral("the chamber gave no answer: reply \"25.000\" to \":SENS:TEMP?\" is no "
                                           "answer"));
}

TEST_F(ChamberWait, StableStateWithATemperatureThatIsNoAnswerIsNoSuccess)
{
    // A profile whose temperature query is the identity: the chamber reports stable, then the reply holds no
    // temperature.
    ChamberProfile wrong = ChamberProfile::common();
    wrong.measuredTemperature = QStringLiteral("*IDN?");
    TemperatureChamber misconfigured(transport, wrong);
    simulated.setSettlingMs(0);
    ASSERT_TRUE(misconfigured.setPoint(25));
    ASSERT_TRUE(misconfigured.start());
    const ChamberWaitResult r = waitUntilChamberStable(misconfigured, clock(), 60000, pollMs);
    EXPECT_EQ(r.outcome, Outcome::BadReply);
    EXPECT_FALSE(r.temperature);
}

TEST_F(ChamberWait, ZeroPollAndZeroBoundStillEnd)
{
    simulated.setFault(SimFault::NeverStable);
    EXPECT_EQ(go(50, 0).outcome, Outcome::TimedOut);
    EXPECT_EQ(waitUntilChamberStable(chamber, clock(), 500, 0).outcome, Outcome::TimedOut);
}

TEST_F(ChamberWait, DisturbanceOnTheBenchMustSettleAgain)
{
    ASSERT_EQ(go(40, 60000).outcome, Outcome::Stable);
    bench.control(QStringLiteral("temp 30")); // the door opened
    EXPECT_EQ(chamber.isStable(), false);
    const qint64 start = clock().nowMs();
    const ChamberWaitResult r = waitUntilChamberStable(chamber, clock(), 60000, pollMs);
    ASSERT_EQ(r.outcome, Outcome::Stable);
    EXPECT_GE(clock().nowMs() - start, (10.0 - 0.2) / 2.0 * 1000.0 + 5000.0 - exchangesMs);
    EXPECT_DOUBLE_EQ(*r.temperature, 40.0);
}

TEST_F(ChamberWait, SetPointBeyondTheChambersRangeIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(chamber.setPoint(50));
    for (double beyond : {125.5, -40.5, 200.0}) {
        EXPECT_FALSE(chamber.setPoint(beyond)) << beyond;
        EXPECT_EQ(chamber.lastFailure(), TemperatureChamber::Failure::Refused) << beyond;
        EXPECT_EQ(simulated.setPoint(), 50.0);
    }
    EXPECT_EQ(chamber.lastError(),
              QStringLiteral("the chamber refused \":SOUR:TEMP 200\": -222,\"Data out of range\""));
    EXPECT_TRUE(chamber.setPoint(125));
    EXPECT_TRUE(chamber.setPoint(-40));
    EXPECT_EQ(simulated.setPoint(), -40.0);
}

} // namespace
} // namespace rx::chamber
