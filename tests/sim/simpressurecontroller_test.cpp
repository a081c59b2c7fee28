// The simulated pressure controller on the bench's virtual clock: how it
// moves the pressure, when it reports in limits, its faults, its SCPI and
// its bench commands.

#include "sim/simbench.h"
#include "sim/simcontrollerdevice.h"
#include "sim/simpressurecontroller.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rx::sim {
namespace {

using Fault = SimPressureController::Fault;

// Every test starts with a 10 %/s slew, 1000 ms settling and a 0.02 % band, with the controller's
// bench commands registered on this bench.
class SimController : public ::testing::Test {
protected:
    SimController()
    {
        // Lets bench.control() lines such as controller-fault reach this controller.
        registerControllerControls(bench.control(), controller);
        controller.setSlew(10);
        controller.setSettlingMs(1000);
        controller.setBand(0.02);
    }
    // Turns a missing reply into text, so an unanswered query fails the comparison visibly.
    QByteArray ask(const char *line) { return controller.answer(line).value_or("(no reply)"); }
    // Commands must not reply; a reply fails the test and names the line that caused it.
    void tell(const char *line) { EXPECT_FALSE(controller.answer(line)) << line; }
    void wait(int ms) { bench.clock().sleepMs(ms); }

    SimBench bench;
    // Declared after bench, so the sensor and clock it refers to already exist when it is built.
    SimPressureController controller{bench.sensor(), bench.clock()};
};

TEST_F(SimController, MovesThePressureAtItsSlewOnlyWithTheOutputOn)
{
    tell(":SOUR:PRES 50");
    wait(2000);
    // The sensor pressure is a fraction of range, and a set point alone moves nothing.
    EXPECT_EQ(bench.sensor().pressure(), 0.0); // output off: nothing moves
    tell(":OUTP:STAT ON");
    wait(1000);
    // 1 s at 10 %/s from 0.
    EXPECT_EQ(ask(":SENS:PRES?"), "10.00000");
    EXPECT_NEAR(bench.sensor().pressure(), 0.10, 1e-12); // the unit is % of the sensor's range
    wait(10000);
    EXPECT_EQ(ask(":SENS:PRES?"), "50.00000"); // lands on the set point, no overshoot
    tell(":SOUR:PRES 20");
    wait(1500);
    // Down from 50 at 10 %/s for 1.5 s.
    EXPECT_EQ(ask(":SENS:PRES?"), "35.00000");
    tell(":OUTP:STAT OFF");
    wait(5000);
    // Turning the output off again freezes the pressure where it stands.
    EXPECT_EQ(ask(":SENS:PRES?"), "35.00000");
}

TEST_F(SimController, InLimitsOnlyAfterTheSettlingTimeWithinTheBand)
{
    tell(":SOUR:PRES 50");
    tell(":OUTP:STAT ON");
    // In limits reads 0 right after a new set point.
    EXPECT_EQ(ask(":SENS:PRES:INL?"), "0");
    // Into the band (49.98) at 4998 ms, then 1000 ms of settling.
    struct Moment {
        qint64 atMs;
        const char *inLimits;
    };
    // At 5000 ms the pressure is on the set point but only 2 ms into settling. 5998 ms is 4998 +
    // 1000, the first moment reported in limits.
    for (const Moment m :
         {Moment{4997, "0"}, Moment{5000, "0"}, Moment{5997, "0"}, Moment{5998, "1"}, Moment{9000, "1"}}) {
        // advanceTo takes absolute times on the virtual clock, counted from the start of the test.
        bench.virtualClock()->advanceTo(m.atMs);
        EXPECT_EQ(ask(":SENS:PRES:INL?"), m.inLimits) << m.atMs;
    }
}

TEST_F(SimController, NewSetPointAndDisturbanceSettleAgain)
{
    tell(":SOUR:PRES 10");
    tell(":OUTP:STAT ON");
    // 10 % is reached after 1 s and settled by 2 s, so 3 s is well inside the limits.
    wait(3000);
    ASSERT_EQ(ask(":SENS:PRES:INL?"), "1");
    tell(":SOUR:PRES 10.01"); // within the band, yet a new point settles from now
    // A new set point restarts the settling even though the pressure is already inside the band.
    EXPECT_EQ(ask(":SENS:PRES:INL?"), "0");
    wait(1000);
    EXPECT_EQ(ask(":SENS:PRES:INL?"), "1");
    bench.control(QStringLiteral("pressure 0.3")); // a leak, a knock on the line
    // A knock to 30 % takes the pressure out of the band at once.
    EXPECT_EQ(ask(":SENS:PRES:INL?"), "0");
    wait(1000);
    EXPECT_EQ(ask(":SENS:PRES?"), "20.00000"); // on its way back from 30 %
    // It needs 1 s more to reach 10 % and then 1 s of settling; 2.5 s covers both.
    wait(2500);
    EXPECT_EQ(ask(":SENS:PRES:INL?"), "1");
}

TEST_F(SimController, NeverStableReachesThePointButNeverSaysSo)
{
    bench.control(QStringLiteral("controller-fault never-stable"));
    tell(":SOUR:PRES 40");
    tell(":OUTP:STAT ON");
    wait(60000);
    EXPECT_EQ(ask(":SENS:PRES?"), "40.00000");
    // The pressure is on the point, yet the fault keeps the report at 0.
    EXPECT_EQ(ask(":SENS:PRES:INL?"), "0");
    bench.control(QStringLiteral("controller-fault off"));
    // Clearing the fault reports in limits at once, since the pressure stayed in the band long
    // enough while the fault was set.
    EXPECT_EQ(ask(":SENS:PRES:INL?"), "1");
}

TEST_F(SimController, SilentAnswersNothingAndDoesNothing)
{
    bench.control(QStringLiteral("controller-fault silent"));
    // In silent mode a query gets no reply at all, not even an error.
    for (const char *line : {":SENS:PRES?", ":SENS:PRES:INL?", "*IDN?", ":SYST:ERR?"})
        EXPECT_FALSE(controller.answer(line)) << line;
    tell(":SOUR:PRES 40");
    tell(":OUTP:STAT ON");
    // Commands are ignored too: the set point and output keep their starting values.
    EXPECT_EQ(controller.setPoint(), 0.0);
    EXPECT_FALSE(controller.outputOn());
}

TEST_F(SimController, NoiseIsInTheReportNotInThePressure)
{
    bench.control(QStringLiteral("controller-noise 0.01"));
    tell(":SOUR:PRES 50");
    tell(":OUTP:STAT ON");
    wait(10000);
    double sum = 0, squares = 0;
    constexpr int n = 400;
    for (int i = 0; i < n; ++i) {
        // Each query draws a fresh noisy report around the true 50 %.
        const double v = ask(":SENS:PRES?").toDouble() - 50.0;
        sum += v;
        squares += v * v;
    }
    // Over 400 samples the mean falls near 0 and the RMS near the 0.01 sigma, each to within
    // 0.002.
    EXPECT_NEAR(sum / n, 0.0, 0.002);
    EXPECT_NEAR(std::sqrt(squares / n), 0.01, 0.002);
    // The sensor keeps the exact pressure; noise is added only to what is reported.
    EXPECT_EQ(bench.sensor().pressure(), 0.5);
    // Noise in the report does not take the controller out of limits.
    EXPECT_EQ(ask(":SENS:PRES:INL?"), "1");
}

TEST_F(SimController, ScpiForms)
{
    // Headers are case-insensitive, and long and short forms are accepted alike.
    tell(":sour:pres 12.5");
    EXPECT_EQ(ask(":SOUR:PRES?"), "12.50000");
    // Signed numbers with an exponent are accepted.
    tell("SOURCE:PRESSURE +2.5E+01");
    EXPECT_EQ(ask(":SOURce:PRESsure?"), "25.00000");
    // 1 is accepted for ON, and the state query answers 1.
    tell(":OUTPUT:STATE 1");
    EXPECT_EQ(ask(":OUTP:STAT?"), "1");
    EXPECT_EQ(ask(":UNIT:PRES?"), "PCT");
    EXPECT_TRUE(ask("*IDN?").startsWith("RX500,SIMULATED PRESSURE CONTROLLER"));
    // No error is queued after accepted lines.
    EXPECT_EQ(ask(":SYST:ERR?"), "0,\"No error\"");
}

TEST_F(SimController, RefusedLinesLeaveTheStateAndQueueTheirErrors)
{
    tell(":SOUR:PRES 30");
    tell(":SOUR:PRES 101");                         // out of range
    tell(":SOUR:PRES half");                        // no number
    tell(":SOUR:PRES");                             // no value
    // An unknown query gets no reply but still queues an error.
    EXPECT_FALSE(controller.answer(":SENS:TEMP?")); // unknown query: no reply
    EXPECT_FALSE(controller.answer(":SENS:PRES? 5"));
    tell(":OUTP:STAT MAYBE");
    // None of the refused lines touched the state; only the first set point stands.
    EXPECT_EQ(controller.setPoint(), 30.0);
    EXPECT_FALSE(controller.outputOn());
    // Errors come back oldest first, one for each refused line, then 0 once the queue is empty.
    // The order is 101 → −222, half → −104, no value → −109, :SENS:TEMP? → −113, the query with an
    // argument → −108, MAYBE → −224.
    for (const char *error : {"-222,\"Data out of range\"", "-104,\"Data type error\"", "-109,\"Missing parameter\"",
                              "-113,\"Undefined header\"", "-108,\"Parameter not allowed\"",
                              "-224,\"Illegal parameter value\"", "0,\"No error\""})
        EXPECT_EQ(ask(":SYST:ERR?"), error);
}

struct BenchLine {
    const char *line;
    const char *replyStart;
};

TEST_F(SimController, BenchCommandsSetOrExplain)
{
    // Rows run in order, and later valid rows override earlier ones, so each final value comes
    // from the last accepted line for that command. Settle 0 is accepted, while slew 0 and band 0
    // are not.
    const BenchLine lines[] = {
        {"controller", "controller: set point 0.00000 %, output off"},
        {"controller-slew 2.5", "controller: set point"},
        {"controller-slew 0", "usage: controller-slew"},
        {"controller-slew -1", "usage: controller-slew"},
        {"controller-slew fast", "usage: controller-slew"},
        {"controller-settle 0", "controller: set point"},
        {"controller-settle 250", "controller: set point"},
        {"controller-settle -5", "usage: controller-settle"},
        {"controller-band 0", "usage: controller-band"},
        {"controller-band 0.05", "controller: set point"},
        {"controller-noise 0.001", "controller: set point"},
        {"controller-noise 1 2", "usage: controller-noise"},
        {"controller-fault sometimes", "usage: controller-fault"},
        {"controller-fault silent", "controller: set point"},
    };
    // Each accepted line answers with the controller status line, and each refused one with its
    // usage text.
    for (const auto &l : lines)
        EXPECT_TRUE(bench.control(QString::fromLatin1(l.line)).startsWith(QString::fromLatin1(l.replyStart)))
            << l.line << ": " << bench.control(QString::fromLatin1(l.line)).toStdString();
    EXPECT_EQ(controller.slew(), 2.5);
    EXPECT_EQ(controller.settlingMs(), 250.0);
    EXPECT_EQ(controller.band(), 0.05);
    EXPECT_EQ(controller.noise(), 0.001);
    EXPECT_EQ(controller.fault(), Fault::Silent);
    // The status line ends with the active fault.
    EXPECT_TRUE(bench.control(QStringLiteral("controller")).endsWith(QStringLiteral("fault silent")));
}

TEST(SimLineSplitter, LinesFromPiecesEndingsAndOverLongLines)
{
    SimLineSplitter s;
    // A piece without a line end is held for the next feed.
    EXPECT_TRUE(s.feed(":SENS").isEmpty());
    // CRLF and LF both end a line, and the trailing :OUT is kept as the start of the next line.
    EXPECT_EQ(s.feed(":PRES?\r\n*IDN?\n:OUT"), (QList<QByteArray>{":SENS:PRES?", "*IDN?"}));
    // One byte over maxLineBytes: the line is dropped and nothing is returned.
    EXPECT_TRUE(s.feed(QByteArray(SimLineSplitter::maxLineBytes + 1, 'x')).isEmpty());
    // The rest of the over-long line, up to its newline, is discarded too; only the line after it
    // comes out.
    EXPECT_EQ(s.feed("still the long line\n*IDN?\n"), QList<QByteArray>{"*IDN?"});
}

TEST(SimControllerDevice, RepliesComeAfterTheirDelayOnVirtualTime)
{
    SimBench bench;
    SimPressureController controller(bench.sensor(), bench.clock());
    // Replies arrive 25 ms of virtual time after the line that asked for them.
    SimControllerDevice line(controller, *bench.virtualClock(), 25);
    EXPECT_TRUE(line.write(":SENS:PRES?\n*ID"));
    // Nothing can be read before the delay has passed.
    EXPECT_TRUE(line.readAll().isEmpty());
    // waitForInput advances the virtual clock to the reply, here to 25 ms.
    EXPECT_TRUE(line.waitForInput(1000));
    EXPECT_EQ(bench.nowMs(), 25);
    // Only the complete :SENS:PRES? line was answered; *ID waits for the rest of its line.
    EXPECT_EQ(line.readAll(), "0.00000\n");
    // N? completes *IDN?, and the set point command after it has no reply.
    EXPECT_TRUE(line.write("N?\n:SOUR:PRES 5\n"));
    EXPECT_TRUE(line.waitForInput(1000));
    EXPECT_TRUE(line.readAll().startsWith("RX500,"));
    // The full 300 ms pass with nothing to read: the second reply came at 50 ms, and 50 + 300 =
    // 350.
    EXPECT_FALSE(line.waitForInput(300)); // a command has no reply
    EXPECT_EQ(bench.nowMs(), 350);
    EXPECT_EQ(controller.setPoint(), 5.0);
}

} // namespace
} // namespace rx::sim
