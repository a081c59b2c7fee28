// The built-in profile on the wire, and what the controller makes of its
// replies: a number or a state, or a failure, never a 0 made of nothing.

#include "controller/pressurecontroller.h"
#include "controller/scpireply.h"
#include "controller/serialscpitransport.h"
#include "scripted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rx::controller {
namespace {

using Failure = PressureController::Failure;

// Each test gets a scripted line on virtual time, a transport over it and a controller with the
// common profile and the default reply timeout. A query with no scripted reply costs exactly that
// timeout on the virtual clock.
class ScpiController : public ::testing::Test {
protected:
    ScpiController()
    {
        auto owned = std::make_unique<testing::ScriptedDevice>(clock);
        // The raw pointer is taken before the move; the transport then owns the device, and the
        // pointer stays usable for sent and replies while the transport lives.
        device = owned.get();
        transport = std::make_unique<SerialScpiTransport>(std::move(owned), clock, QStringLiteral("scripted"));
        controller = std::make_unique<PressureController>(*transport);
    }

    VirtualClock clock;
    testing::ScriptedDevice *device = nullptr;
    std::unique_ptr<SerialScpiTransport> transport;
    std::unique_ptr<PressureController> controller;
};

TEST_F(ScpiController, CommonProfileOnTheWire)
{
    ASSERT_TRUE(ScpiProfile::common().isComplete());
    EXPECT_FALSE(ScpiProfile::common().hasUnits());
    EXPECT_TRUE(controller->setPoint(25));
    EXPECT_TRUE(controller->setPoint(12.5));
    EXPECT_TRUE(controller->setPoint(100.0 / 3.0));
    EXPECT_TRUE(controller->setPoint(-0.0));
    EXPECT_TRUE(controller->outputOn());
    controller->measuredPressure();
    controller->isStable();
    // Set points are written with no more than six decimals and no trailing zeros, so 100/3
    // becomes 33.333333 and -0.0 becomes 0. The two queries go out even though nothing answers
    // them.
    const QList<QByteArray> expected{":SOUR:PRES 25\n", ":SOUR:PRES 12.5\n", ":SOUR:PRES 33.333333\n", ":SOUR:PRES 0\n",
                                     ":OUTP:STAT ON\n", ":SENS:PRES?\n",     ":SENS:PRES:INL?\n"};
    EXPECT_EQ(device->sent, expected);
}

TEST_F(ScpiController, SetPointThatIsNoNumberSendsNothing)
{
    // NaN and infinity fail with BadValue before anything is written.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(controller->setPoint(bad));
        EXPECT_EQ(controller->lastFailure(), Failure::BadValue);
    }
    EXPECT_TRUE(device->sent.isEmpty());
}

TEST_F(ScpiController, SetPointThatIsNoNumberNamesNoEarlierCommand)
{
    // A command succeeds first, so an empty lastCommand shows the failure does not borrow it.
    ASSERT_TRUE(controller->outputOn());
    EXPECT_FALSE(controller->setPoint(std::nan("")));
    EXPECT_EQ(controller->lastFailure(), Failure::BadValue);
    // The value failed, not the command sent before it.
    EXPECT_TRUE(controller->lastCommand().isEmpty()) << controller->lastCommand().toStdString();
}

TEST_F(ScpiController, UnitsOnlyWhereTheProfileHasThem)
{
    // Without units in the profile, both calls fail with NotInProfile and nothing is sent.
    EXPECT_FALSE(controller->units());
    EXPECT_EQ(controller->lastFailure(), Failure::NotInProfile);
    EXPECT_FALSE(controller->setUnits(QStringLiteral("KPA")));
    EXPECT_TRUE(device->sent.isEmpty());

    ScpiProfile withUnits = ScpiProfile::common();
    withUnits.unitsQuery = QStringLiteral(":UNIT:PRES?");
    withUnits.unitsCommand = QStringLiteral(":UNIT:PRES %1");
    PressureController c(*transport, withUnits);
    device->replies[":UNIT:PRES?\n"] = "KPA\r\n";
    // setUnits writes only the command. "k Pa" is refused without sending anything, which is why
    // the sent list holds one command and two queries.
    EXPECT_TRUE(c.setUnits(QStringLiteral("KPA")));
    EXPECT_FALSE(c.setUnits(QStringLiteral("k Pa")));
    EXPECT_EQ(c.units(), QStringLiteral("KPA"));
    // An empty reply fails with BadReply rather than giving an empty unit.
    device->replies[":UNIT:PRES?\n"] = "\n";
    EXPECT_FALSE(c.units());
    EXPECT_EQ(c.lastFailure(), Failure::BadReply);
    EXPECT_EQ(device->sent, (QList<QByteArray>{":UNIT:PRES KPA\n", ":UNIT:PRES?\n", ":UNIT:PRES?\n"}));
}

struct NumberCase {
    QByteArray reply;
    std::optional<double> value;
};

TEST_F(ScpiController, MeasuredPressureReplies)
{
    // Accepted: signed decimals, exponents, padding and a leading dot. Refused: text, a unit
    // suffix, a comma, hex, nan, inf, the SCPI markers and out-of-range values such as 1e999.
    const NumberCase cases[] = {
        {"25.0\n", 25.0},
        {"0\n", 0.0}, // a real zero is a reading
        {"+1.25E+01\r\n", 12.5},
        {"-0.5\n", -0.5},
        {"  7.125  \n", 7.125},
        {".5\n", 0.5},
        {"Err\n", std::nullopt},
        {"\n", std::nullopt},
        {"garbage\n", std::nullopt},
        {"12.5 KPA\n", std::nullopt},
        {"1,2\n", std::nullopt},
        {"0x10\n", std::nullopt},
        {"nan\n", std::nullopt},
        {"inf\n", std::nullopt},
        {"9.91E37\n", std::nullopt}, // SCPI's not-a-number
        {"-9.9E37\n", std::nullopt}, // overload
        {"1e999\n", std::nullopt},
    };
    for (const auto &c : cases) {
        device->replies[":SENS:PRES?\n"] = c.reply;
        const auto value = controller->measuredPressure();
        EXPECT_EQ(value, c.value) << c.reply.toStdString();
        EXPECT_EQ(controller->lastFailure(), c.value ? Failure::None : Failure::BadReply) << c.reply.toStdString();
        if (!c.value) {
            // On a failure, lastReply keeps the trimmed reply so the message can show what came
            // back.
            EXPECT_EQ(controller->lastReply(), c.reply.trimmed()) << c.reply.toStdString();
        }
    }
}

struct StateCase {
    QByteArray reply;
    std::optional<bool> state;
};

TEST_F(ScpiController, InLimitsReplies)
{
    // Only 1, 0, +1 and ON or OFF in any case give a state; 2, 1.0 and yes are refused.
    const StateCase cases[] = {
        {"1\n", true},        {"0\n", false},          {"+1\r\n", true},        {"ON\n", true},
        {"off\n", false},     {"2\n", std::nullopt},   {"1.0\n", std::nullopt}, {"Err\n", std::nullopt},
        {"\n", std::nullopt}, {"yes\n", std::nullopt},
    };
    for (const auto &c : cases) {
        device->replies[":SENS:PRES:INL?\n"] = c.reply;
        EXPECT_EQ(controller->isStable(), c.state) << c.reply.toStdString();
        EXPECT_EQ(controller->lastFailure(), c.state ? Failure::None : Failure::BadReply) << c.reply.toStdString();
    }
}

TEST_F(ScpiController, NoReplyIsAFailureAfterTheReplyTimeout)
{
    const qint64 start = clock.nowMs();
    EXPECT_FALSE(controller->measuredPressure());
    EXPECT_EQ(controller->lastFailure(), Failure::NoReply);
    // With no reply scripted, the wait lasts exactly the default timeout on the virtual clock, and
    // the error names the query.
    EXPECT_EQ(clock.nowMs() - start, PressureController::defaultReplyTimeoutMs);
    EXPECT_TRUE(controller->lastError().contains(QStringLiteral(":SENS:PRES?")))
        << controller->lastError().toStdString();
}

TEST_F(ScpiController, LateReplyOfAnEarlierQueryIsNotTakenForTheAnswer)
{
    // The stale "99.0" arrives at the current time, before the query is sent, and the scripted
    // 25.0 arrives five milliseconds later; only that one is taken.
    device->replies[":SENS:PRES?\n"] = "25.0\n";
    // The reply to a query abandoned before, come now.
    device->arrive(clock.nowMs(), "99.0\n");
    EXPECT_EQ(controller->measuredPressure(), 25.0);
}

TEST_F(ScpiController, ErrorQueryReplyThatIsNoEntryFailsTheCommand)
{
    // With an error query, every command is followed by it; "+0,..." lets the command pass, and an
    // unreadable reply fails the command with BadReply.
    ScpiProfile checked = ScpiProfile::common();
    checked.errorQuery = QStringLiteral(":SYST:ERR?");
    PressureController c(*transport, checked);
    device->replies[":SYST:ERR?\n"] = "+0,\"No error\"\r\n";
    EXPECT_TRUE(c.outputOn());
    device->replies[":SYST:ERR?\n"] = "Err\n";
    EXPECT_FALSE(c.outputOn());
    EXPECT_EQ(c.lastFailure(), Failure::BadReply);
    EXPECT_EQ(device->sent, (QList<QByteArray>{":OUTP:STAT ON\n", ":SYST:ERR?\n", ":OUTP:STAT ON\n", ":SYST:ERR?\n"}));
}

TEST(ScpiReply, ParsersAloneMatchTheController)
{
    // The exponent needs digits, "10" is no boolean, and the error code is the leading integer,
    // with or without text after the comma.
    EXPECT_EQ(parseScpiNumber("  3.5e-1 "), 0.35);
    EXPECT_FALSE(parseScpiNumber("3.5e"));
    EXPECT_FALSE(parseScpiNumber("+"));
    EXPECT_EQ(parseScpiBool(" 0 "), false);
    EXPECT_FALSE(parseScpiBool("10"));
    EXPECT_EQ(parseScpiErrorCode("0,\"No error\""), 0);
    EXPECT_EQ(parseScpiErrorCode("-113,\"Undefined header\""), -113);
    EXPECT_EQ(parseScpiErrorCode("-350"), -350);
    EXPECT_FALSE(parseScpiErrorCode("No error"));
    EXPECT_FALSE(parseScpiErrorCode(""));
}

} // namespace
} // namespace rx::controller
