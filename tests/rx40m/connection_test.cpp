// How each operation brings the board into communication: what it sends, in
// which order, with which pauses, and what a board that never answers costs.

#include "rx40mbench.h"

#include "rx40m/boardconnection.h"
#include "rx40m/rx40mtexts.h"

namespace rx::rx40m::test {
namespace {

// P "POWER_OFF!", A activation, R the type read, M "AVS_MA1", X command 93.
QString shorthand(const Rx40mBench &b)
{
    return b.shorthand({{QStringLiteral("POWER_OFF!"), QStringLiteral("P")},
                        {QStringLiteral("OWIWA=255N=3D=170E=187F=17G=1"), QStringLiteral("A")},
                        {QStringLiteral("OWIRA=0N=0"), QStringLiteral("R")},
                        {QStringLiteral("AVS_MA1"), QStringLiteral("M")},
                        {QStringLiteral("OWIWA=255N=0D=93"), QStringLiteral("X")}});
}

struct Variant {
    const char *name;
    Connect operation;
    const char *failing; // the whole sequence against a board that never answers
    const char *first;   // a board that answers the first attempt
};

// Written from the operations' descriptions, not from the code's table.
const Variant variants[] = {
    {"read all", Connect::ReadAll, "P 100 A 100 R M 100 P 100 A 100 R P 100 A 100 R P 100 A 100 R P 100 A 100 R",
     "P 100 A 100 R"},
    {"write all", Connect::WriteAll,
     "P 100 A 100 R M 50 P 100 A 100 R M 50 P 100 A 100 R M 50 P 100 A 100 R M 50 P 100 A 100 R X", "P 100 A 100 R"},
    {"apply settings", Connect::ApplySettings, "P 100 A 100 R M 50 A 100 R M 50 A 100 R M 50 A 100 R M 50 A 100 R X",
     "P 100 A 100 R"},
    {"acquisition on", Connect::AcquisitionOn,
     "P 100 A 100 R M 50 P 100 A 100 R M 50 P 100 A 100 R M 50 P 100 A 100 R M 50 P 100 A 100 R", "P 100 A 100 R"},
    {"DAC calibration", Connect::DacCalibration, "P 100 A 100 R M 50 A 100 R M 50 A 100 R M 50 A 100 R M 50 A 100 R",
     "P 100 A 100 R"},
    {"20 mA output", Connect::Output20mA, "P 100 A 100 R M 50 A 100 R M 50 A 100 R M 50 A 100 R M 50 A 100 R",
     "P 100 A 100 R"},
    {"4 mA output", Connect::Output4mA, "P P 100 A 100 R M 50 A 100 R M 50 A 100 R M 50 A 100 R M 50 A 100 R",
     "P P 100 A 100 R"},
    {"zero clear", Connect::ZeroClear, "P 50 A R M 50 P 50 A R M 50 P 50 A R M 50 P 50 A R M 50 P 50 A R X",
     "P 50 A R"},
};

class ConnectionVariants : public ::testing::TestWithParam<Variant> {};

TEST_P(ConnectionVariants, FiveAttemptsAgainstASilentBoardThenTheMessage)
{
    Rx40mBench b;
    b.bench.adapter().attachBoard(nullptr); // nothing on the socket answers
    EXPECT_FALSE(connectBoard(b.ops.session(), GetParam().operation));
    EXPECT_EQ(shorthand(b), QString::fromLatin1(GetParam().failing));
    EXPECT_EQ(b.view.messages(), QStringList{text::noBoard});
}

TEST_P(ConnectionVariants, AnAnsweringBoardTakesOneAttempt)
{
    Rx40mBench b;
    EXPECT_TRUE(connectBoard(b.ops.session(), GetParam().operation));
    EXPECT_EQ(shorthand(b), QString::fromLatin1(GetParam().first));
    EXPECT_TRUE(b.view.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Operations, ConnectionVariants, ::testing::ValuesIn(variants), [](const auto &info) {
    QString name = QString::fromLatin1(info.param.name);
    return name.replace(u' ', u'_').toStdString();
});

TEST(Connection, TheLaterAttemptThatSucceedsEndsTheSequence)
{
    Rx40mBench b;
    int typeReads = 0;
    b.filter = [&](const QString &command, const QString &reply) {
        if (command == QLatin1String("OWIRA=0N=0") && ++typeReads < 3)
            return QStringLiteral("Err");
        return reply;
    };
    EXPECT_TRUE(connectBoard(b.ops.session(), Connect::ReadAll));
    EXPECT_EQ(shorthand(b), QStringLiteral("P 100 A 100 R M 100 P 100 A 100 R P 100 A 100 R"));
}

TEST(Connection, ZeroClearWantsTheRx40mTypeNotJustAnAnswer)
{
    Rx40mBench b;
    b.filter = [](const QString &command, const QString &reply) {
        return command == QLatin1String("OWIRA=0N=0") ? QStringLiteral("41") : reply;
    };
    EXPECT_TRUE(connectBoard(b.ops.session(), Connect::ReadAll)); // any answer does for the others
    b.clearRecord();
    EXPECT_FALSE(connectBoard(b.ops.session(), Connect::ZeroClear));
    EXPECT_EQ(b.commands().count(QStringLiteral("OWIRA=0N=0")), 5);
    EXPECT_EQ(b.commands().last(), QStringLiteral("OWIWA=255N=0D=93"));
}

} // namespace
} // namespace rx::rx40m::test
