// The chamber's built-in profile on the wire, and what the driver makes of
// the replies: a temperature, a state or a command taken, or a failure,
// never a value made of nothing.

#include "chamber/temperaturechamber.h"
#include "controller/serialscpitransport.h"
#include "scripted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rx::chamber {
namespace {

using Failure = TemperatureChamber::Failure;
using controller::testing::ScriptedDevice;

// Fixture whose transport owns the scripted device. The raw pointer is kept before ownership moves
// so tests can still script replies and inspect what was sent.
class ScriptedChamber : public ::testing::Test {
protected:
    ScriptedChamber()
    {
        auto owned = std::make_unique<ScriptedDevice>(clock);
        device = owned.get();
        // By default the error query says "no error", so commands succeed unless a test replaces
        // this reply.
        device->replies[":SYST:ERR?\n"] = "0,\"No error\"\n";
        transport =
            std::make_unique<controller::SerialScpiTransport>(std::move(owned), clock, QStringLiteral("scripted"));
        // Built without a profile, the chamber uses the common one checked below.
        chamber = std::make_unique<TemperatureChamber>(*transport);
    }

    VirtualClock clock;
    ScriptedDevice *device = nullptr;
    std::unique_ptr<controller::SerialScpiTransport> transport;
    std::unique_ptr<TemperatureChamber> chamber;
};

TEST_F(ScriptedChamber, CommonProfileOnTheWire)
{
    ASSERT_TRUE(ChamberProfile::common().isComplete());
    EXPECT_TRUE(chamber->setPoint(85));
    EXPECT_TRUE(chamber->setPoint(-12.5));
    // 100/3 goes out with six decimals as 33.333333, and −0.0 goes out as 0 without a sign.
    EXPECT_TRUE(chamber->setPoint(100.0 / 3.0));
    EXPECT_TRUE(chamber->setPoint(-0.0));
    EXPECT_TRUE(chamber->start());
    EXPECT_TRUE(chamber->stop());
    device->replies[":SENS:TEMP?\n"] = "25.0\n";
    device->replies[":SENS:TEMP:INL?\n"] = "0\n";
    // Queries are not followed by the error query; only commands are, as the expected list shows.
    EXPECT_EQ(chamber->measuredTemperature(), 25.0);
    EXPECT_EQ(chamber->isStable(), false);
    // Every command is followed by the error query: a refusal cannot pass for a command taken.
    const QList<QByteArray> expected{":SOUR:TEMP 85\n",        ":SYST:ERR?\n",     ":SOUR:TEMP -12.5\n", ":SYST:ERR?\n",
                                     ":SOUR:TEMP 33.333333\n", ":SYST:ERR?\n",     ":SOUR:TEMP 0\n",     ":SYST:ERR?\n",
                                     ":OUTP:STAT ON\n",        ":SYST:ERR?\n",     ":OUTP:STAT OFF\n",   ":SYST:ERR?\n",
                                     ":SENS:TEMP?\n",          ":SENS:TEMP:INL?\n"};
    EXPECT_EQ(device->sent, expected);
}

TEST_F(ScriptedChamber, SetPointThatIsNoNumberSendsNothing)
{
    // NaN and both infinities fail as BadValue before anything reaches the wire.
    for (double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(chamber->setPoint(bad));
        EXPECT_EQ(chamber->lastFailure(), Failure::BadValue);
    }
    EXPECT_TRUE(device->sent.isEmpty());
}

struct CommandCase {
    std::optional<QByteArray> errorReply; // nothing: the error query is not answered
    Failure failure;
};

TEST_F(ScriptedChamber, CommandTakenOnlyWhenTheErrorQuerySaysNoError)
{
    // Zero, with an optional plus sign and anything after it, counts as no error, and a negative
    // code counts as Refused. A reply with no leading number is BadReply, and an unanswered query
    // is NoReply.
    const CommandCase cases[] = {
        {QByteArray("0,\"No error\"\r\n"), Failure::None},
        {QByteArray("+0,\"No error\"\n"), Failure::None},
        {QByteArray("0\n"), Failure::None},
        {QByteArray("-222,\"Data out of range\"\n"), Failure::Refused},
        {QByteArray("-113,\"Undefined header\"\n"), Failure::Refused},
        {QByteArray("Err\n"), Failure::BadReply},
        {QByteArray("\n"), Failure::BadReply},
        {QByteArray("No error\n"), Failure::BadReply},
        {std::nullopt, Failure::NoReply},
    };
    for (const auto &c : cases) {
        const std::string label = c.errorReply.value_or("(none)").toStdString();
        // Erasing the scripted reply leaves the error query unanswered. The driver then waits out
        // its reply timeout on the fixture's virtual clock.
        if (c.errorReply)
            device->replies[":SYST:ERR?\n"] = *c.errorReply;
        else
            device->replies.erase(":SYST:ERR?\n");
        // setPoint and start go through the same error check, so each case expects the same
        // outcome from both.
        EXPECT_EQ(chamber->setPoint(85), c.failure == Failure::None) << label;
        EXPECT_EQ(chamber->lastFailure(), c.failure) << label;
        EXPECT_EQ(chamber->start(), c.failure == Failure::None) << label;
        EXPECT_EQ(chamber->lastFailure(), c.failure) << label;
    }
    device->replies[":SYST:ERR?\n"] = "-222,\"Data out of range\"\n";
    // lastCommand holds the command without its line end. lastError quotes that command together
    // with the chamber's error reply.
    EXPECT_FALSE(chamber->setPoint(200));
    EXPECT_EQ(chamber->lastCommand(), ":SOUR:TEMP 200");
    EXPECT_EQ(chamber->lastError(),
              QStringLiteral("the chamber refused \":SOUR:TEMP 200\": -222,\"Data out of range\""));
}

TEST_F(ScriptedChamber, WithoutAnErrorQueryACommandIsTakenWhenSent)
{
    // Clearing the error query removes the check. Only the two commands are sent, and being sent
    // counts as success.
    ChamberProfile unchecked = ChamberProfile::common();
    unchecked.errorQuery.clear();
    TemperatureChamber c(*transport, unchecked);
    EXPECT_TRUE(c.setPoint(40));
    EXPECT_TRUE(c.start());
    EXPECT_EQ(device->sent, (QList<QByteArray>{":SOUR:TEMP 40\n", ":OUTP:STAT ON\n"}));
}

struct NumberCase {
    QByteArray reply;
    std::optional<double> value;
};

TEST_F(ScriptedChamber, MeasuredTemperatureReplies)
{
    // A reading must be a number filling the line; signs, exponents and surrounding spaces are
    // allowed. Unit text, a comma decimal, nan and out-of-range values fail as BadReply rather
    // than giving a number.
    const NumberCase cases[] = {
        {"25.0\n", 25.0},
        {"0\n", 0.0}, // a real 0 °C is a reading
        {"-40.000\r\n", -40.0},
        {"+1.25E+02\n", 125.0},
        {"  85.125  \n", 85.125},
        {"-273.15\n", -273.15},
        {"Err\n", std::nullopt},
        {"\n", std::nullopt},
        {"garbage\n", std::nullopt},
        {"85 C\n", std::nullopt},
        {"85,0\n", std::nullopt},
        {"nan\n", std::nullopt},
        {"9.91E37\n", std::nullopt}, // SCPI's not-a-number
        {"-300\n", std::nullopt},    // below absolute zero
        {"1500\n", std::nullopt},    // no chamber measures that
    };
    for (const auto &c : cases) {
        device->replies[":SENS:TEMP?\n"] = c.reply;
        EXPECT_EQ(chamber->measuredTemperature(), c.value) << c.reply.toStdString();
        EXPECT_EQ(chamber->lastFailure(), c.value ? Failure::None : Failure::BadReply) << c.reply.toStdString();
        // On a failure the reply is kept trimmed, and the error text names the query that got it.
        if (!c.value) {
            EXPECT_EQ(chamber->lastReply(), c.reply.trimmed()) << c.reply.toStdString();
            EXPECT_TRUE(chamber->lastError().contains(QStringLiteral(":SENS:TEMP?")));
        }
    }
}

struct StateCase {
    QByteArray reply;
    std::optional<bool> state;
};

TEST_F(ScriptedChamber, InLimitsReplies)
{
    // Only 0 or 1 (signed or not) and ON or OFF in any case count. Other digits, decimals, words
    // and temperatures are BadReply.
    const StateCase cases[] = {
        {"1\n", true},        {"0\n", false},          {"+1\r\n", true},         {"ON\n", true},
        {"off\n", false},     {"2\n", std::nullopt},   {"1.0\n", std::nullopt},  {"Err\n", std::nullopt},
        {"\n", std::nullopt}, {"yes\n", std::nullopt}, {"25.0\n", std::nullopt},
    };
    for (const auto &c : cases) {
        device->replies[":SENS:TEMP:INL?\n"] = c.reply;
        EXPECT_EQ(chamber->isStable(), c.state) << c.reply.toStdString();
        EXPECT_EQ(chamber->lastFailure(), c.state ? Failure::None : Failure::BadReply) << c.reply.toStdString();
    }
}

TEST_F(ScriptedChamber, NoReplyIsAFailureAfterTheReplyTimeout)
{
    // With no scripted reply, the driver waits exactly defaultReplyTimeoutMs on the virtual clock,
    // then reports NoReply. The empty optional tests false.
    const qint64 start = clock.nowMs();
    EXPECT_FALSE(chamber->isStable());
    EXPECT_EQ(chamber->lastFailure(), Failure::NoReply);
    EXPECT_EQ(clock.nowMs() - start, TemperatureChamber::defaultReplyTimeoutMs);
    EXPECT_EQ(chamber->lastError(), QStringLiteral("no reply to \":SENS:TEMP:INL?\" from scripted within 2000 ms"));
}

TEST_F(ScriptedChamber, LateReplyOfAnEarlierQueryIsNotTakenForTheAnswer)
{
    device->replies[":SENS:TEMP?\n"] = "85.0\n";
    // A stray line already waiting when the query goes out is not taken as its answer; the
    // scripted 85.0 is.
    device->arrive(clock.nowMs(), "25.0\n"); // the reply to a query abandoned before, come now
    EXPECT_EQ(chamber->measuredTemperature(), 85.0);
}

TEST_F(ScriptedChamber, StopOnlyWhereTheProfileHasIt)
{
    ChamberProfile noStop = ChamberProfile::common();
    // With stop removed from the profile, stop fails as NotInProfile and sends nothing.
    noStop.stop.clear();
    TemperatureChamber c(*transport, noStop);
    EXPECT_FALSE(c.stop());
    EXPECT_EQ(c.lastFailure(), Failure::NotInProfile);
    EXPECT_TRUE(device->sent.isEmpty());
}

TEST(ChamberProfile, IncompleteProfilesAreSaid)
{
    ChamberProfile p = ChamberProfile::common();
    // A set-point entry reduced to a bare header makes the profile incomplete, and
    // setPointCommand(20) then yields nothing. An empty in-limits query does the same to
    // completeness.
    p.setPoint = QStringLiteral(":SOUR:TEMP");
    EXPECT_FALSE(p.isComplete());
    EXPECT_FALSE(p.setPointCommand(20));
    p = ChamberProfile::common();
    p.inLimits.clear();
    EXPECT_FALSE(p.isComplete());
}

} // namespace
} // namespace rx::chamber
