// The adapter's meters as the program's pauses meet them: a first-order
// settling after an output step and an optional reading noise, both set on
// the bench.

#include "simchip_fixture.h"

#include <algorithm>
#include <memory>

namespace rx::sim::testing {
namespace {

// A board whose output the test sets directly.
class LevelBoard : public SimBoard {
public:
    // The value output() returns at any moment; tests assign it to step the output without sending
    // a command.
    double level = 0.0;
    void powerOn(OutputMode, qint64) override {}
    void powerOff(qint64) override {}
    // Activation and every register read or write fail, so the board does nothing but supply an
    // output level to the meters.
    bool activate(const QByteArray &, qint64) override { return false; }
    std::optional<std::vector<std::uint8_t>> readRegisters(int, int, qint64) override { return std::nullopt; }
    bool writeRegisters(int, const std::vector<std::uint8_t> &, qint64) override { return false; }
    double output(qint64) override { return level; }
};

class Meters : public ChipBench {
protected:
    // Non-owning: the bench owns the board after SetUp, so the pointer stays valid for as long as
    // the bench holds it.
    LevelBoard *board = nullptr;

    void SetUp() override
    {
        auto owned = std::make_unique<LevelBoard>();
        // The pointer is taken before the move, because owned is empty afterwards.
        board = owned.get();
        bench.useBoard(std::move(owned));
    }
    // Powers the socket with the output standing at `from` long enough to
    // have settled, then steps it to `to` as a command would.
    void step(const QString &power, double from, double to)
    {
        // The socket is powered first; the level set afterwards is what the meters then track.
        ask(power);
        board->level = from;
        // A command brings the adapter's settled reading up to the current time. This VER starts
        // the settling on `from`, and the one after the 10 s wait leaves the reading settled
        // there: 400 time constants at 25 ms, about 17 at 600 ms.
        ask(QStringLiteral("VER"));
        wait(10000);
        ask(QStringLiteral("VER"));
        // No time has passed since the last VER, so the settling toward `to` is timed from this
        // moment.
        board->level = to;
    }
    // Rounds to three decimals, the meter's last digit, so EXPECT_EQ can compare the result with a
    // level written to three decimals or fewer.
    double reading(const QString &meter) { return QString::number(ask(meter).toDouble(), 'f', 3).toDouble(); }
};

// One output step, which meter reads it, and how long after the step the reading is taken.
struct SettleCase {
    const char *what;
    // The meter's time constant in ms; with 0 the reading follows the output at once.
    double settleMs;
    // The socket power command; names beginning AVS_MA choose the ammeter, any other the
    // voltmeter.
    const char *power;
    double from, to;
    // Virtual time between the step and the reading.
    int pauseMs;
    bool settled; // the reading shows the new level to the meter's last digit
};

// Lets gtest name each case by its text in failure output.
void PrintTo(const SettleCase &c, std::ostream *os)
{
    *os << c.what;
}

class Settling : public Meters, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(Settling, AReadingShowsTheStepOnlyAfterItHasSettled)
{
    const SettleCase &c = GetParam();
    // Set before step(), so the pre-settling inside step() already runs with this case's time
    // constant.
    bench.adapter().setMeterSettleMs(c.settleMs);
    const bool current = QString::fromLatin1(c.power).startsWith(QLatin1String("AVS_MA"));
    const QString meter = current ? QStringLiteral("A_ADP") : QStringLiteral("V_ADP");
    step(QString::fromLatin1(c.power), c.from, c.to);
    wait(c.pauseMs);
    const double shown = reading(meter);
    // The adapter's unrounded settled value just after the reading, checked far tighter than the
    // display can show.
    const double seen = current ? bench.adapter().settledMilliamps() : bench.adapter().settledVolts();
    if (c.settled) {
        EXPECT_EQ(shown, c.to);
        // Far below the last digit: 0.001 mA, 0.1 mV.
        EXPECT_LT(std::fabs(seen - c.to), current ? 1e-4 : 1e-5);
    } else {
        // The pause alone leaves the unsettled cases well off. At 20 ms with a 25 ms constant,
        // about 16 × e^-0.8 ≈ 7.2 mA is still to go; at 1.5 s with 600 ms, about 14 × e^-2.5 ≈ 1.1
        // mA.
        EXPECT_GT(std::fabs(shown - c.to), 0.1);
    }
}

// With a 25 ms constant, 1.5 s, 1 s and 400 ms are 60, 40 and 16 time constants. At 16 constants,
// 11 V × e^-16 ≈ 1.2 µV, which is within the 1e-5 check.
INSTANTIATE_TEST_SUITE_P(
    Steps, Settling,
    ::testing::Values(SettleCase{"current, 1.5 s after a step", 25, "AVS_MA1", 4.5, 18.5, 1500, true},
                      SettleCase{"current, 1 s after a step", 25, "AVS_MA1", 20.0, 4.0, 1000, true},
                      SettleCase{"voltage, 400 ms after a step", 25, "AVS_VO3", 0.0, 11.0, 400, true},
                      SettleCase{"current, read at once", 25, "AVS_MA1", 4.0, 20.0, 20, false},
                      SettleCase{"voltage, read at once", 25, "AVS_VO1", 4.5, 0.5, 20, false},
                      SettleCase{"a slow ammeter, 1.5 s", 600, "AVS_MA1", 4.5, 18.5, 1500, false},
                      SettleCase{"no settling, at once", 0, "AVS_MA1", 4.0, 20.0, 0, true}));

TEST_F(Meters, DefaultSettlingIsTheBenchDefault)
{
    // A fresh bench starts at the adapter's default time constant and with no noise.
    EXPECT_EQ(bench.adapter().meterSettleMs(), SimAdapter::defaultMeterSettleMs);
    EXPECT_EQ(bench.adapter().meterNoise(), 0.0);
    EXPECT_EQ(bench.control(QStringLiteral("meter-settle 600")),
              QStringLiteral("meters settle with a time constant of 600 ms"));
    EXPECT_EQ(bench.adapter().meterSettleMs(), 600.0);
    EXPECT_EQ(bench.control(QStringLiteral("meter-noise 0.05")),
              QStringLiteral("meter noise 0.05 (mA on the ammeter, V on the voltmeter)"));
    EXPECT_EQ(bench.adapter().meterNoise(), 0.05);
    // Negative, non-numeric, extra-argument and nan values must each be refused with a usage line.
    for (const char *bad :
         {"meter-settle -1", "meter-settle x", "meter-settle 5 6", "meter-noise -0.1", "meter-noise nan"})
        EXPECT_TRUE(bench.control(QString::fromLatin1(bad)).startsWith(QStringLiteral("usage: meter-"))) << bad;
    // The values from the last good lines must survive every refused line.
    EXPECT_EQ(bench.adapter().meterSettleMs(), 600.0) << "a bad line changes nothing";
    EXPECT_EQ(bench.adapter().meterNoise(), 0.05);
}

TEST_F(Meters, TheSettlingFollowsTheOutputThroughEveryCommand)
{
    // Two steps in a row: the second starts from wherever the first had got to.
    step(QStringLiteral("AVS_MA1"), 4.0, 20.0);
    wait(25); // one time constant
    // The settled value moves only when a command is answered, so each check follows a VER.
    ask(QStringLiteral("VER"));
    // From 4 toward 20 for one time constant gives 20 − 16/e ≈ 14.114 mA.
    EXPECT_NEAR(bench.adapter().settledMilliamps(), 20.0 - 16.0 / M_E, 1e-9);
    board->level = 4.0;
    wait(25);
    ask(QStringLiteral("VER"));
    // The second step starts from 14.114, not from a settled 20: 4 + 10.114/e ≈ 7.721 mA.
    const double expected = 4.0 + (20.0 - 16.0 / M_E - 4.0) / M_E;
    EXPECT_NEAR(bench.adapter().settledMilliamps(), expected, 1e-9);
    // The other meter sees nothing in current mode.
    EXPECT_NEAR(bench.adapter().settledVolts(), 0.0, 1e-12);
}

struct NoiseCase {
    double sigma;
    // Allowed range for the number of distinct values among the six readings.
    int leastDistinct, mostDistinct; // among six readings to three decimals
};

class Noise : public Meters, public ::testing::WithParamInterface<NoiseCase> {};

TEST_P(Noise, MakesConsecutiveReadingsDiffer)
{
    // Sigma is set through the bench control line, the same parser the earlier test checks.
    bench.control(QStringLiteral("meter-noise %1").arg(GetParam().sigma));
    // From and to are equal, so there is no step and every difference between readings comes from
    // noise.
    step(QStringLiteral("AVS_MA1"), 4.012, 4.012);
    wait(1000);
    QStringList readings;
    double sum = 0;
    for (int k = 0; k < 6; ++k) {
        const double r = reading(QStringLiteral("A_ADP"));
        readings << QString::number(r, 'f', 3);
        sum += r;
        wait(15);
    }
    // With duplicates removed, the list size is the number of distinct three-decimal readings.
    readings.removeDuplicates();
    EXPECT_GE(readings.size(), GetParam().leastDistinct) << readings.join(' ').toStdString();
    EXPECT_LE(readings.size(), GetParam().mostDistinct) << readings.join(' ').toStdString();
    // The mean must lie within 4 sigma, plus half the last digit, of the true level; at sigma 0
    // only the 0.0005 rounding is allowed.
    EXPECT_NEAR(sum / 6, 4.012, 4 * GetParam().sigma + 0.0005) << "noise about the true value";
}

// Sigma 0 must give one value six times. 0.05 and 0.5 mA are 50 and 500 last digits, so five or
// six distinct readings are expected.
INSTANTIATE_TEST_SUITE_P(Sigmas, Noise,
                         ::testing::Values(NoiseCase{0.0, 1, 1}, NoiseCase{0.05, 5, 6}, NoiseCase{0.5, 5, 6}));

TEST_F(Meters, NoiseFollowsTheSeed)
{
    // Builds a separate bench from a seed, so the fixture's own bench plays no part.
    auto readings = [](std::uint32_t seed) {
        SimBench other(seed);
        auto owned = std::make_unique<LevelBoard>();
        owned->level = 12.0;
        other.useBoard(std::move(owned));
        other.adapter().setMeterNoise(0.01);
        other.answer(QStringLiteral("AVS_MA1"));
        // One second of virtual time lets the 12 mA output settle before the readings.
        other.virtualClock()->sleepMs(1000);
        QStringList out;
        for (int k = 0; k < 4; ++k)
            out << other.answer(QStringLiteral("A_ADP"));
        return out;
    };
    // The same seed must repeat the noise exactly, and another seed must change it.
    EXPECT_EQ(readings(3), readings(3));
    EXPECT_NE(readings(3), readings(4));
}

} // namespace
} // namespace rx::sim::testing
