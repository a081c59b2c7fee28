// The simulated temperature chamber on the bench's virtual clock: how it
// moves the sensor's temperature, when it reports in limits, disturbances,
// its range, its faults, its SCPI and its bench commands.

#include "sim/simbench.h"
#include "sim/simchamberdevice.h"
#include "sim/simtemperaturechamber.h"

#include <gtest/gtest.h>

namespace rx::sim {
namespace {

using Fault = SimTemperatureChamber::Fault;

// Fixture pairing a bench with a chamber that drives the bench's sensor on the bench's clock.
// Registering the chamber's controls in the constructor is what lets bench.control("chamber…")
// reach this chamber.
class SimChamber : public ::testing::Test {
protected:
    SimChamber() { registerChamberControls(bench.control(), chamber); }
    // A missing reply becomes the text "(no reply)", so the comparison fails with a readable value
    // instead of reading an empty optional.
    QByteArray ask(const char *line) { return chamber.answer(line).value_or("(no reply)"); }
    // Commands and refused lines answer nothing, so a reply here is a failure; the line itself is
    // printed with it.
    void tell(const char *line) { EXPECT_FALSE(chamber.answer(line)) << line; }
    // Advances virtual time only. The chamber's temperature follows elapsed clock time, so no real
    // time passes.
    void wait(int ms) { bench.clock().sleepMs(ms); }

    SimBench bench;
    SimTemperatureChamber chamber{bench.sensor(), bench.clock()};
};

TEST_F(SimChamber, DefaultsAreWhatTheBenchCommandsSay)
{
    // Rate is in °C per minute, settling in ms and band in °C, matching the units in the status
    // line.
    EXPECT_EQ(chamber.rate(), 120.0);
    EXPECT_EQ(chamber.band(), 0.2);
    EXPECT_EQ(chamber.settlingMs(), 5000.0);
    EXPECT_EQ(bench.control(QStringLiteral("chamber")),
              QStringLiteral("chamber: set point 25.000 C, run off, temperature 25.000 C, in limits 0, rate 120 "
                             "C/min, settle 5000 ms, band 0.2 C, fault off"));
}

TEST_F(SimChamber, MovesTheSensorsTemperatureAtItsRateOnlyWhileRunning)
{
    tell(":SOUR:TEMP 85");
    // With the run off, ten seconds pass and the sensor stays at the bench's 25 °C although a set
    // point is given.
    wait(10000);
    EXPECT_EQ(bench.sensor().temperature(), 25.0); // run off: nothing moves
    tell(":OUTP:STAT ON");
    wait(1000);
    // 120 °C a minute is 2 °C a second, so one second from 25 °C reaches 27 °C.
    EXPECT_EQ(ask(":SENS:TEMP?"), "27.000"); // 120 °C a minute
    EXPECT_DOUBLE_EQ(bench.sensor().temperature(), 27.0);
    // The new rate applies from the current 27 °C: 30 °C a minute is 0.5 °C a second, so two
    // seconds add 1 °C.
    bench.control(QStringLiteral("chamber-rate 30"));
    wait(2000);
    EXPECT_EQ(ask(":SENS:TEMP?"), "28.000"); // 0.5 °C a second from now on
    // Ten minutes at 0.5 °C a second would carry it far past 85 °C; the reading stops at the set
    // point.
    wait(600000);
    EXPECT_EQ(ask(":SENS:TEMP?"), "85.000"); // lands on the set point, no overshoot
    tell(":SOUR:TEMP -40");
    wait(60000);
    // Downward at 0.5 °C a second for 60 s: 85 − 30 = 55 °C.
    EXPECT_EQ(ask(":SENS:TEMP?"), "55.000");
    tell(":OUTP:STAT OFF");
    wait(60000);
    EXPECT_EQ(ask(":SENS:TEMP?"), "55.000"); // it stays where the run left it
}

// An absolute virtual time and the in-limits reply expected at that time.
struct Moment {
    qint64 atMs;
    const char *inLimits;
};

TEST_F(SimChamber, InLimitsOnlyAfterTheSettlingTimeWithinTheBand)
{
    tell(":SOUR:TEMP 35");
    tell(":OUTP:STAT ON");
    // Just started from 25 °C, far from 35 °C, so not in limits.
    EXPECT_EQ(ask(":SENS:TEMP:INL?"), "0");
    // Into the band (34.8) at 4900 ms, then 5000 ms of settling.
    for (const Moment m :
         {Moment{4899, "0"}, Moment{5000, "0"}, Moment{9899, "0"}, Moment{9900, "1"}, Moment{20000, "1"}}) {
        // advanceTo sets absolute virtual time, and the run began at 0. From 25 °C at 2 °C a
        // second, 34.8 °C (35 less the 0.2 band) is reached at 4900 ms. 4900 + 5000 gives the
        // first "1" at 9900 ms; 9899 is one ms short.
        bench.virtualClock()->advanceTo(m.atMs);
        EXPECT_EQ(ask(":SENS:TEMP:INL?"), m.inLimits) << m.atMs;
    }
}

TEST_F(SimChamber, WiderBandAndShorterSettlingReportEarlier)
{
    // A band of 1 °C moves entry to 34 °C: 9 °C at 2 °C a second is 4500 ms. Adding 1000 ms of
    // settling gives 5500 ms.
    bench.control(QStringLiteral("chamber-band 1"));
    bench.control(QStringLiteral("chamber-settle 1000"));
    tell(":SOUR:TEMP 35");
    tell(":OUTP:STAT ON");
    // Into the band (34) at 4500 ms, then 1000 ms.
    for (const Moment m : {Moment{5499, "0"}, Moment{5500, "1"}}) {
        bench.virtualClock()->advanceTo(m.atMs);
        EXPECT_EQ(ask(":SENS:TEMP:INL?"), m.inLimits) << m.atMs;
    }
}

TEST_F(SimChamber, NewSetPointAndDisturbanceSettleAgain)
{
    tell(":SOUR:TEMP 30");
    tell(":OUTP:STAT ON");
    wait(10000);
    // The ramp reaches 30 °C at 2500 ms and enters the band at 2400 ms, so it is settled by 7400
    // ms, inside the ten seconds waited.
    ASSERT_EQ(ask(":SENS:TEMP:INL?"), "1");
    tell(":SOUR:TEMP 30.1"); // within the band, yet a new point settles from now
    EXPECT_EQ(ask(":SENS:TEMP:INL?"), "0");
    // Exactly the settling time after the new set point, it reports in limits again.
    wait(5000);
    EXPECT_EQ(ask(":SENS:TEMP:INL?"), "1");
    // Moving the bench's sensor restarts settling just as a new set point does. The bench echoes
    // the sensor with two decimals.
    EXPECT_EQ(bench.control(QStringLiteral("temp 50")), QStringLiteral("temperature 50.00 C")); // the door opened
    EXPECT_EQ(ask(":SENS:TEMP:INL?"), "0");
    wait(5000);
    EXPECT_EQ(ask(":SENS:TEMP?"), "40.000"); // on its way back from 50 °C
    wait(4900);                              // into the band at 9850 ms, 5000 ms of settling to go
    EXPECT_EQ(ask(":SENS:TEMP:INL?"), "0");
    wait(5000);
    // 50 °C down to 30.3 °C (30.1 plus the band) takes 9850 ms, so in limits comes at 14850 ms.
    // The checks fall at 9900 ms ("0") and 14900 ms ("1").
    EXPECT_EQ(ask(":SENS:TEMP:INL?"), "1");
}

TEST_F(SimChamber, TemperatureSetOnTheBenchIsWhereTheRunStarts)
{
    // The bench's temperature is the ramp's starting point: 2.5 s at 2 °C a second from −10 °C
    // gives −5 °C.
    bench.control(QStringLiteral("temp -10"));
    tell(":SOUR:TEMP 0");
    tell(":OUTP:STAT ON");
    wait(2500);
    EXPECT_EQ(ask(":SENS:TEMP?"), "-5.000");
}

TEST_F(SimChamber, SetPointsBeyondItsRangeAreRefusedAndChangeNothing)
{
    // The accepted range is −40 to 125 °C with both ends included.
    tell(":SOUR:TEMP -40");
    EXPECT_EQ(chamber.setPoint(), -40.0);
    tell(":SOUR:TEMP 125");
    EXPECT_EQ(chamber.setPoint(), 125.0);
    // Each of the three refused values queues one −222 error and leaves 125 in place. Reading the
    // queue past them gives "No error".
    tell(":SOUR:TEMP 125.001");
    tell(":SOUR:TEMP -40.5");
    tell(":SOUR:TEMP 1e3");
    EXPECT_EQ(chamber.setPoint(), 125.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ask(":SYST:ERR?"), "-222,\"Data out of range\"");
    EXPECT_EQ(ask(":SYST:ERR?"), "0,\"No error\"");
}

TEST_F(SimChamber, RefusedLinesLeaveTheStateAndQueueTheirErrors)
{
    // The errors come back in the order the lines were refused. A non-number gives −104, a missing
    // value −109, an unknown header −113, an argument on a query −108 and an unknown state −224.
    tell(":SOUR:TEMP 30");
    tell(":SOUR:TEMP warm");
    tell(":SOUR:TEMP");
    // A refused query gets no reply at all, so answer() returns an empty optional.
    EXPECT_FALSE(chamber.answer(":SENS:PRES?")); // a pressure controller's query: no reply
    EXPECT_FALSE(chamber.answer(":SENS:TEMP? 5"));
    tell(":OUTP:STAT MAYBE");
    EXPECT_EQ(chamber.setPoint(), 30.0);
    EXPECT_FALSE(chamber.running());
    for (const char *error : {"-104,\"Data type error\"", "-109,\"Missing parameter\"", "-113,\"Undefined header\"",
                              "-108,\"Parameter not allowed\"", "-224,\"Illegal parameter value\"", "0,\"No error\""})
        EXPECT_EQ(ask(":SYST:ERR?"), error);
}

TEST_F(SimChamber, ScpiForms)
{
    // Headers are accepted in any case, in short or long form, with or without the leading colon.
    // Exponent numbers are accepted, and replies carry three decimals.
    tell(":sour:temp 12.5");
    EXPECT_EQ(ask(":SOUR:TEMP?"), "12.500");
    tell("SOURCE:TEMPERATURE -2.5E+01");
    EXPECT_EQ(ask(":SOURce:TEMPerature?"), "-25.000");
    // "1" switches the run on, like ON.
    tell(":OUTPUT:STATE 1");
    EXPECT_EQ(ask(":OUTP:STAT?"), "1");
    EXPECT_EQ(ask(":SENSE:TEMPERATURE:INLIMITS?"), "0");
    EXPECT_TRUE(ask("*IDN?").startsWith("RX500,SIMULATED TEMPERATURE CHAMBER"));
    // *RST answers nothing and restores the set point of 25 °C with the run off.
    tell("*RST");
    EXPECT_EQ(ask(":SOUR:TEMP?"), "25.000");
    EXPECT_EQ(ask(":OUTP:STAT?"), "0");
}

TEST_F(SimChamber, NeverStableReachesThePointButNeverSaysSo)
{
    // With never-stable the chamber still ramps onto the set point; only the in-limits reply is
    // held at 0. Clearing the mode reports 1 at once because the settling time has long passed.
    bench.control(QStringLiteral("chamber-fault never-stable"));
    tell(":SOUR:TEMP -20");
    tell(":OUTP:STAT ON");
    wait(600000);
    EXPECT_EQ(ask(":SENS:TEMP?"), "-20.000");
    EXPECT_EQ(ask(":SENS:TEMP:INL?"), "0");
    bench.control(QStringLiteral("chamber-fault off"));
    EXPECT_EQ(ask(":SENS:TEMP:INL?"), "1");
}

TEST_F(SimChamber, SilentAnswersNothingAndDoesNothing)
{
    // With silent, queries get no reply and commands are not applied: the set point stays 25 and
    // the run stays off.
    bench.control(QStringLiteral("chamber-fault silent"));
    for (const char *line : {":SENS:TEMP?", ":SENS:TEMP:INL?", "*IDN?", ":SYST:ERR?"})
        EXPECT_FALSE(chamber.answer(line)) << line;
    tell(":SOUR:TEMP 40");
    tell(":OUTP:STAT ON");
    EXPECT_EQ(chamber.setPoint(), 25.0);
    EXPECT_FALSE(chamber.running());
}

// A bench command line and the text its reply must begin with.
struct BenchLine {
    const char *line;
    const char *replyStart;
};

TEST_F(SimChamber, BenchCommandsSetOrExplain)
{
    // Accepted settings reply with the status line. Zero or negative rates and bands, negative
    // settling, non-numbers, extra arguments and unknown fault names reply with the usage text.
    // Settling may be zero.
    const BenchLine lines[] = {
        {"chamber", "chamber: set point 25.000 C, run off"}, {"chamber-rate 2.5", "chamber: set point"},
        {"chamber-rate 0", "usage: chamber-rate"},           {"chamber-rate -1", "usage: chamber-rate"},
        {"chamber-rate fast", "usage: chamber-rate"},        {"chamber-settle 0", "chamber: set point"},
        {"chamber-settle 250", "chamber: set point"},        {"chamber-settle -5", "usage: chamber-settle"},
        {"chamber-band 0", "usage: chamber-band"},           {"chamber-band 0.5", "chamber: set point"},
        {"chamber-band 1 2", "usage: chamber-band"},         {"chamber-fault sometimes", "usage: chamber-fault"},
        {"chamber-fault silent", "chamber: set point"},
    };
    for (const auto &l : lines) {
        const QString reply = bench.control(QString::fromLatin1(l.line));
        EXPECT_TRUE(reply.startsWith(QString::fromLatin1(l.replyStart))) << l.line << ": " << reply.toStdString();
    }
    // Only accepted lines change the chamber, so the last accepted value of each setting remains.
    EXPECT_EQ(chamber.rate(), 2.5);
    EXPECT_EQ(chamber.settlingMs(), 250.0);
    EXPECT_EQ(chamber.band(), 0.5);
    EXPECT_EQ(chamber.fault(), Fault::Silent);
    EXPECT_TRUE(bench.control(QStringLiteral("chamber")).endsWith(QStringLiteral("fault silent")));
}

// SimChamberDevice exposes the chamber as a byte line whose replies appear 25 ms after the line
// that asked, on the virtual clock.
TEST(SimChamberDevice, RepliesComeAfterTheirDelayOnVirtualTime)
{
    SimBench bench;
    SimTemperatureChamber chamber(bench.sensor(), bench.clock());
    SimChamberDevice line(chamber, *bench.virtualClock(), 25);
    // One full line and the start of another are written. Only the complete line is answered, and
    // nothing is readable before its delay.
    EXPECT_TRUE(line.write(":SENS:TEMP?\n*ID"));
    EXPECT_TRUE(line.readAll().isEmpty());
    // waitForInput advances virtual time to the reply, exactly 25 ms.
    EXPECT_TRUE(line.waitForInput(1000));
    EXPECT_EQ(bench.nowMs(), 25);
    EXPECT_EQ(line.readAll(), "25.000\n");
    // This write completes "*IDN?", whose reply comes 25 ms later.
    EXPECT_TRUE(line.write("N?\n:SOUR:TEMP 5\n"));
    EXPECT_TRUE(line.waitForInput(1000));
    EXPECT_TRUE(line.readAll().startsWith("RX500,SIMULATED TEMPERATURE CHAMBER"));
    // The set-point line has no reply, so the wait runs its full 300 ms: 25 + 25 + 300 = 350.
    EXPECT_FALSE(line.waitForInput(300)); // a command has no reply
    EXPECT_EQ(bench.nowMs(), 350);
    EXPECT_EQ(chamber.setPoint(), 5.0);
}

} // namespace
} // namespace rx::sim
