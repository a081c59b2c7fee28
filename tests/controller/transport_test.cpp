// Reading reply lines off a serial line: pieces, line endings, over-long
// lines, time-outs on the clock, and lines that never stop the wait.

#include "controller/serialscpitransport.h"
#include "scripted.h"

#include <gtest/gtest.h>

namespace rx::controller {
namespace {

class SerialLine : public ::testing::Test {
protected:
    SerialLine()
    {
        auto owned = std::make_unique<testing::ScriptedDevice>(clock);
        device = owned.get();
        transport = std::make_unique<SerialScpiTransport>(std::move(owned), clock, QStringLiteral("scripted"));
    }

    VirtualClock clock;
    testing::ScriptedDevice *device = nullptr;
    std::unique_ptr<SerialScpiTransport> transport;
};

TEST_F(SerialLine, LineInPiecesIsReadWhole)
{
    device->arrive(10, "2");
    device->arrive(20, "5.0\r");
    device->arrive(30, "\n1\n");
    EXPECT_EQ(transport->readLine(1000), QByteArray("25.0"));
    EXPECT_EQ(clock.nowMs(), 30);
    EXPECT_EQ(transport->readLine(1000), QByteArray("1")); // the rest of the chunk stays for the next read
}

TEST_F(SerialLine, TimeOutEndsAtTheClocksDeadline)
{
    device->arrive(500, "late\n");
    EXPECT_FALSE(transport->readLine(300));
    EXPECT_EQ(clock.nowMs(), 300);
    EXPECT_EQ(transport->readLine(1000), QByteArray("late"));
    EXPECT_EQ(clock.nowMs(), 500);
    // Half a line is no line either.
    device->arrive(600, "12.");
    EXPECT_FALSE(transport->readLine(200));
    EXPECT_EQ(clock.nowMs(), 700);
}

TEST_F(SerialLine, OverLongLineIsDroppedWhole)
{
    device->arrive(10, QByteArray(ScpiTransport::maxReplyBytes + 10, '7'));
    device->arrive(20, QByteArray(100, '7') + "\n");
    device->arrive(30, "42\n");
    EXPECT_EQ(transport->readLine(1000), QByteArray("42"));
}

TEST_F(SerialLine, CommandsEndInNewlineAndHoldNoneOfTheirOwn)
{
    EXPECT_TRUE(transport->sendLine(":OUTP:STAT ON"));
    EXPECT_FALSE(transport->sendLine(":OUTP:STAT ON\n:SOUR:PRES 5"));
    EXPECT_EQ(device->sent, QList<QByteArray>{":OUTP:STAT ON\n"});
}

TEST_F(SerialLine, IdleHookRunsWhileWaiting)
{
    int calls = 0;
    transport->setIdleHook([&calls] { ++calls; });
    EXPECT_FALSE(transport->readLine(300));
    EXPECT_EQ(clock.nowMs(), 300);
    EXPECT_GE(calls, 300 / 15 - 1); // waited in slices, not in one block
}

// A line that says input waits and delivers none (a hung-up terminal), and
// does not move the clock: the wait must still end at its deadline.
class HungUpDevice final : public SerialDevice {
public:
    explicit HungUpDevice(VirtualClock &clock) : clock_(clock) {}
    QByteArray readAll() override { return {}; }
    bool write(const QByteArray &) override { return true; }
    bool waitForInput(int) override
    {
        if (++waits > 100000) {
            ADD_FAILURE() << "the wait spins";
            clock_.advanceTo(clock_.nowMs() + 1000000);
        }
        return true;
    }
    int waits = 0;

private:
    VirtualClock &clock_;
};

TEST(SerialLineHungUp, WaitEndsOnTheClock)
{
    VirtualClock clock;
    SerialScpiTransport transport(std::make_unique<HungUpDevice>(clock), clock, QStringLiteral("hung up"));
    EXPECT_FALSE(transport.readLine(250));
    EXPECT_EQ(clock.nowMs(), 250);
}

} // namespace
} // namespace rx::controller
