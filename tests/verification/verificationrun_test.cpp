// A verification run over the adapter's meter on the simulated bench (the
// meter's replies set by the test), and the CSV of its table.

#include "benchrecord.h"
#include "benchservices.h"
#include "qstringprint.h"
#include "verification/csvexport.h"
#include "verification/verificationrun.h"

#include <gtest/gtest.h>

namespace rx::verification {
namespace {

// The ammeter shows the ideal output of the reference plus `bias`; with
// `wobble` it never holds still.
struct MeterBench : testsupport::BenchServices, testsupport::BenchRecord {
    // BenchServices is built first, so bench.adapter() and clock() already exist when BenchRecord
    // hooks the adapter's replies.
    MeterBench() : BenchRecord(bench.adapter(), clock())
    {
        link.setPortNumber(adapterPort);
        EXPECT_TRUE(link.openPort());
        // Every command is still recorded, and only A_ADP replies are replaced with 4 + 16 ×
        // standing + bias to four decimals; for example, standing 0.5 and bias 0.01 give 12.0100.
        filter = [this](const QString &command, const QString &reply) {
            if (command != QLatin1String("A_ADP"))
                return reply;
            // ++reads % 2 adds 0.01 on odd reads and nothing on even ones, a swing larger than the
            // run's 0.002 band.
            const double wobbled = wobble ? 0.01 * (++reads % 2) : 0.0;
            return QString::number(4.0 + 16.0 * standing + bias + wobbled, 'f', 4);
        };
    }
    ReferenceSource nominal()
    {
        // Each step's fraction is stored for the meter filter to read, and the same fraction is
        // returned as the reference value.
        return [this](const PointPlan::Step &step) -> std::optional<double> {
            standing = step.fraction;
            return step.fraction;
        };
    }
    VerificationRun run()
    {
        // Three readings within 0.002, 200 ms apart, with 5000 ms allowed per point, against a
        // 0.05 % tolerance.
        return VerificationRun(link, clock(), MeterTarget::current(), {3, 0.002, 200, 5000}, 0.05);
    }

    double standing = 0.0;
    double bias = 0.0;
    bool wobble = false;
    int reads = 0;
};

TEST(VerificationRun, ATrueBoardPassesWithNoError)
{
    MeterBench b;
    VerificationRun run = b.run();
    ASSERT_EQ(run.takeAll(PointPlan{5, false}, b.nominal()), VerificationRun::Outcome::Recorded);
    ASSERT_EQ(run.points().size(), 5u);
    // Point 2 of five is fraction 0.5, so its ideal is 4 + 16 × 0.5 = 12 mA.
    EXPECT_DOUBLE_EQ(run.points()[2].ideal, 12.0);
    EXPECT_NEAR(run.summary().largestErrorPercent, 0.0, 1e-9);
    EXPECT_TRUE(run.summary().passed);
}

TEST(VerificationRun, AnOffsetBeyondTheToleranceFails)
{
    MeterBench b;
    b.bias = 0.01; // 0.0625 % of a 16 mA span
    VerificationRun run = b.run();
    ASSERT_EQ(run.takeAll(PointPlan{3, true}, b.nominal()), VerificationRun::Outcome::Recorded);
    // Three points with hysteresis are five steps, and the constant bias gives 0.0625 % at every
    // one.
    EXPECT_EQ(run.points().size(), 5u);
    EXPECT_NEAR(run.summary().largestErrorPercent, 0.0625, 1e-9);
    ASSERT_TRUE(run.summary().hysteresisPercent);
    EXPECT_FALSE(run.summary().passed);
}

TEST(VerificationRun, AReadingThatNeverSettlesEndsTheRunWithinItsBound)
{
    MeterBench b;
    b.wobble = true;
    VerificationRun run = b.run();
    const qint64 start = b.now();
    EXPECT_EQ(run.takeAll(PointPlan{5, false}, b.nominal()), VerificationRun::Outcome::NotSteady);
    // The run must stop within one 5000 ms bound plus a margin, which means it stops at the first
    // point that never settles.
    EXPECT_LE(b.now() - start, 5000 + 1000);
    EXPECT_TRUE(run.points().empty());
    EXPECT_FALSE(run.summary().passed);
    EXPECT_FALSE(run.lastProblem().isEmpty());
}

TEST(VerificationRun, NoReferenceNoPoint)
{
    MeterBench b;
    VerificationRun run = b.run();
    // The reference returns nothing, so no meter read may be sent.
    EXPECT_EQ(run.take(PointPlan{5, false}, 0, [](const PointPlan::Step &) { return std::optional<double>(); }),
              VerificationRun::Outcome::NoReference);
    EXPECT_TRUE(run.points().empty());
    EXPECT_TRUE(b.commands().filter(QStringLiteral("A_ADP")).isEmpty());
}

TEST(VerificationRun, APointTakenAgainReplacesTheFirst)
{
    MeterBench b;
    VerificationRun run = b.run();
    const PointPlan plan{2, false};
    b.bias = 0.1;
    ASSERT_EQ(run.takeAll(plan, b.nominal()), VerificationRun::Outcome::Recorded);
    EXPECT_FALSE(run.summary().passed);
    b.bias = 0.0;
    // Retaking both steps without bias must replace the biased points rather than add to them, so
    // two points remain and the summary passes.
    ASSERT_EQ(run.take(plan, 0, b.nominal()), VerificationRun::Outcome::Recorded);
    ASSERT_EQ(run.take(plan, 1, b.nominal()), VerificationRun::Outcome::Recorded);
    EXPECT_EQ(run.points().size(), 2u);
    EXPECT_TRUE(run.summary().passed);
}

TEST(VerificationCsv, OneHeaderLineAndALineAPoint)
{
    const OutputRange r{4, 20};
    const std::vector<Point> points{measuredPoint(r, 0.0, Direction::Rising, 4.001),
                                    measuredPoint(r, 0.5, Direction::Falling, 11.996)};
    const QStringList lines =
        QString::fromUtf8(tableCsv(points, QStringLiteral("mA"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].split(u',').size(), 6);
    const QStringList second = lines[2].split(u',');
    ASSERT_EQ(second.size(), 6);
    EXPECT_EQ(second[1], QStringLiteral("falling"));
    // The third column holds the fraction in percent, so 0.5 becomes 50.
    EXPECT_DOUBLE_EQ(second[2].toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(second[3].toDouble(), 12.0);
    // 11.996 against 12 is −0.004 mA, which is −0.025 % of the 16 mA span.
    EXPECT_NEAR(second[5].toDouble(), -0.025, 1e-9);
}

} // namespace
} // namespace rx::verification
