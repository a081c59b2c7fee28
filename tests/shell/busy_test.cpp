#include "programrig.h"
#include "testapplication.h"

#include "shell/guardedtimer.h"
#include "shell/operationguard.h"
#include "sim/simfaults.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace rx;
using namespace rx::shell;
using rx::testsupport::ProgramRig;

class Busy : public ::testing::Test {
protected:
    Busy() { testsupport::ensureApplication(); }
    OperationGuard guard;
};

TEST_F(Busy, ATimerWithoutIntervalNeverRunsEvenWhenStarted)
{
    GuardedTimer timer(guard, QStringLiteral("Timer_x"));
    timer.start();
    EXPECT_TRUE(timer.isEnabled());
    EXPECT_FALSE(timer.isRunning());
    timer.setInterval(200);
    EXPECT_TRUE(timer.isRunning());
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.interval(), 200);
}

TEST_F(Busy, ATickSkipsWhileTheGuardIsHeldAndHoldsItWhileItRuns)
{
    GuardedTimer timer(guard, QStringLiteral("Timer_x"));
    int ticks = 0;
    bool heldDuringTick = false;
    QObject::connect(&timer, &GuardedTimer::timeout, [&] {
        ++ticks;
        heldDuringTick = guard.isHeld();
    });
    {
        OperationGuard::Hold hold(guard);
        EXPECT_FALSE(timer.fire());
    }
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer.fire());
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(heldDuringTick);
    EXPECT_FALSE(guard.isHeld());
}

// Two timers of the same period must not starve each other: a tick that came
// due inside another operation runs, once, right after it.
TEST_F(Busy, ATickThatFellInsideAnOperationRunsOnceItHasEnded)
{
    GuardedTimer timer(guard, QStringLiteral("Timer_x"));
    int ticks = 0;
    QObject::connect(&timer, &GuardedTimer::timeout, [&] { ++ticks; });
    timer.setInterval(60000);
    timer.start();
    {
        OperationGuard::Hold hold(guard);
        EXPECT_FALSE(timer.fire());
        EXPECT_FALSE(timer.fire());
        QTest::qWait(40);
        EXPECT_EQ(ticks, 0);
    }
    QTest::qWait(40);
    EXPECT_EQ(ticks, 1);

    // A stopped timer forgets the tick it owed.
    {
        OperationGuard::Hold hold(guard);
        timer.fire();
        timer.stop();
    }
    QTest::qWait(40);
    EXPECT_EQ(ticks, 1);
}

TEST_F(Busy, PumpingRunsPendingEventsWithTheGuardHeld)
{
    GuardedTimer timer(guard, QStringLiteral("Timer_x"));
    int ticks = 0;
    QObject::connect(&timer, &GuardedTimer::timeout, [&] { ++ticks; });
    bool ran = false;
    bool skipped = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        skipped = !timer.fire();
    });
    guard.pumpEvents();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(skipped);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(guard.isHeld());
}

// A meter tick that comes due while the link waits for a reply is skipped:
// nothing reaches the adapter between the request and its reply.
TEST_F(Busy, NoTimerExchangeStartsInsideAWaitingExchange)
{
    ProgramRig rig;
    frmTest &w = rig.makeWindow();
    w.attachIdleHooks(nullptr);
    rig.link.setPortNumber(3);
    GuardedTimer timer(w.guard(), QStringLiteral("Timer_x"));
    int ticks = 0;
    QObject::connect(&timer, &GuardedTimer::timeout, [&] {
        ++ticks;
        rig.link.Comm_Send(QStringLiteral("V_ADP"), 400);
    });
    bool pumped = false;
    QTimer::singleShot(0, [&] {
        pumped = true;
        timer.fire();
    });
    rig.bench.adapter().faults().noReply = 1; // the first exchange waits its whole time-out
    EXPECT_EQ(rig.link.Comm_Send(QStringLiteral("VER"), 400), QStringLiteral("Err"));

    EXPECT_TRUE(pumped);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(rig.log(), QStringList{QStringLiteral("VER")});
    // Once the exchange is over, the next tick runs.
    EXPECT_TRUE(timer.fire());
    EXPECT_EQ(rig.log(), (QStringList{QStringLiteral("VER"), QStringLiteral("V_ADP")}));
}

TEST_F(Busy, ClosingDuringAnOperationWaitsForItsEnd)
{
    ProgramRig rig;
    frmTest &w = rig.makeWindow();
    w.show();
    {
        OperationGuard::Hold hold(w.guard());
        w.close();
        EXPECT_TRUE(w.isVisible());
    }
    QTest::qWait(150);
    EXPECT_FALSE(w.isVisible());
}
