// The chamber as an unattended run reaches it: vx17sim --chamber (beside
// --controller) on a pseudo-terminal and a loopback port, opened with the
// controller's address text, on the wall clock.

#include "chamber/chamberwait.h"
#include "controller/controlleraddress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace rx::chamber {
namespace {

// Creates one QCoreApplication for the process if none exists yet. argc and argv are static
// because the application refers to them for its whole lifetime, and it is never deleted.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "chamber_vx17sim_test";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// vx17sim with the given options; its first lines of standard output, and
// bench commands on its standard input.
class Simulator {
public:
    // Starts the simulator and gathers up to `lines` lines of standard output. It gives up if
    // starting takes over 5 s or reading over 10 s of real time, so lines() may hold fewer; the
    // tests assert the count.
    Simulator(const QStringList &options, int lines)
    {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral(VX17SIM_PATH), options);
        if (!process_.waitForStarted(5000))
            return;
        QElapsedTimer real;
        real.start();
        while (lines_.size() < lines && real.elapsed() < 10000) {
            // Waits at most 500 ms for data; a timeout loops back to the deadline check.
            if (!process_.canReadLine() && !process_.waitForReadyRead(500))
                continue;
            while (process_.canReadLine() && lines_.size() < lines)
                lines_ << QString::fromLocal8Bit(process_.readLine()).trimmed();
        }
    }
    // Standard input is closed first, then the process is asked to end, and it is killed if it has
    // not exited within 5 s.
    ~Simulator()
    {
        process_.closeWriteChannel();
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }
    const QStringList &lines() const { return lines_; }
    // A bench command; its reply line.
    QString bench(const QString &line)
    {
        // Sends one line, then waits up to 5 s of real time for a whole reply line. If none comes,
        // the read gives an empty string.
        process_.write(line.toUtf8() + '\n');
        process_.waitForBytesWritten(1000);
        QElapsedTimer real;
        real.start();
        while (!process_.canReadLine() && real.elapsed() < 5000)
            process_.waitForReadyRead(100);
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

private:
    QProcess process_;
    QStringList lines_;
};

class Vx17simChamber : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // Opens the chamber at `address` as a run does, speeds it up and waits for it at 40 °C.
    void runTo40(Simulator &sim, const QString &address)
    {
        // The simulator runs on real time, so the driver and the wait use the wall clock.
        SystemClock clock;
        QString why;
        const auto parsed = controller::parseControllerAddress(address, &why);
        ASSERT_TRUE(parsed) << why.toStdString();
        auto transport = controller::openController(*parsed, clock, &why);
        ASSERT_TRUE(transport) << address.toStdString() << ": " << why.toStdString();
        TemperatureChamber chamber(*transport);
        ASSERT_TRUE(chamber.setPoint(40)) << chamber.lastError().toStdString();
        ASSERT_TRUE(chamber.start()) << chamber.lastError().toStdString();
        QElapsedTimer real;
        real.start();
        // The wait must end as Stable with the reading exactly 40 °C.
        const ChamberWaitResult r = waitUntilChamberStable(chamber, clock, 10000, 50);
        ASSERT_EQ(r.outcome, ChamberWaitResult::Outcome::Stable) << r.describe().toStdString();
        EXPECT_DOUBLE_EQ(*r.temperature, 40.0);
        // 15 °C at 20 °C a second, then 300 ms of settling.
        EXPECT_GE(real.elapsed(), 1040);
        // The bench's sensor follows the chamber, so the bench reports the same 40 °C.
        EXPECT_EQ(sim.bench(QStringLiteral("temp")), QStringLiteral("temperature 40.00 C")); // the bench's sensor
        // 130 °C is outside the simulator's range, so its error queue reports the refusal and the
        // driver classes it as Refused.
        EXPECT_FALSE(chamber.setPoint(130));
        EXPECT_EQ(chamber.lastFailure(), TemperatureChamber::Failure::Refused);
        ASSERT_TRUE(chamber.stop());
    }
};

TEST_F(Vx17simChamber, BesideTheControllerOnItsOwnLines)
{
    // Port 0 for both lets the simulator pick free ports; it prints five lines.
    Simulator sim({QStringLiteral("--controller"), QStringLiteral("--controller-tcp"), QStringLiteral("0"),
                   QStringLiteral("--chamber"), QStringLiteral("--chamber-tcp"), QStringLiteral("0")},
                  5);
    ASSERT_EQ(sim.lines().size(), 5) << sim.lines().join(QLatin1Char('|')).toStdString();
    const QStringList &l = sim.lines();
    // Adapter, controller, its port, chamber, its port.
    for (int i : {0, 1, 3})
        EXPECT_TRUE(l[i].startsWith(QStringLiteral("/dev/pts/"))) << l[i].toStdString();
    for (int i : {2, 4})
        EXPECT_TRUE(l[i].startsWith(QStringLiteral("127.0.0.1:"))) << l[i].toStdString();
    // The chamber gets its own terminal and port, distinct from the controller's.
    EXPECT_NE(l[3], l[1]);
    EXPECT_NE(l[4], l[2]);

    SystemClock clock;
    for (int i : {1, 2, 3, 4}) {
        auto transport = controller::openController(*controller::parseControllerAddress(l[i]), clock);
        ASSERT_TRUE(transport) << l[i].toStdString();
        const auto identity = transport->query("*IDN?", 2000);
        ASSERT_TRUE(identity) << l[i].toStdString();
        EXPECT_TRUE(identity->contains(i < 3 ? "PRESSURE CONTROLLER" : "TEMPERATURE CHAMBER")) << l[i].toStdString();
    }

    // 1200 °C a minute is 20 °C a second, so the 15 °C climb takes 750 ms plus 300 ms of settling.
    // The run must last at least 1040 ms.
    EXPECT_TRUE(sim.bench(QStringLiteral("chamber-rate 1200")).startsWith(QStringLiteral("chamber: ")));
    EXPECT_TRUE(sim.bench(QStringLiteral("chamber-settle 300")).startsWith(QStringLiteral("chamber: ")));
    runTo40(sim, l[3]);
    // Back to 25 °C so the run over TCP makes the same 15 °C climb.
    sim.bench(QStringLiteral("temp 25"));
    runTo40(sim, l[4]);

    EXPECT_TRUE(sim.bench(QStringLiteral("chamber-fault silent")).endsWith(QStringLiteral("fault silent")));
    auto transport = controller::openController(*controller::parseControllerAddress(l[4]), clock);
    ASSERT_TRUE(transport);
    // With the chamber silent, the wait must end as StoppedAnswering in under a second, well
    // inside its 10000 ms bound.
    TemperatureChamber chamber(*transport, ChamberProfile::common(), 300);
    const ChamberWaitResult r = waitUntilChamberStable(chamber, clock, 10000, 50);
    EXPECT_EQ(r.outcome, ChamberWaitResult::Outcome::StoppedAnswering);
    EXPECT_LT(r.elapsedMs, 1000);
}

TEST_F(Vx17simChamber, ChamberAloneIsTheSecondLine)
{
    // Without --controller the chamber's terminal is the second line, and the bench knows no
    // controller command.
    Simulator sim({QStringLiteral("--chamber")}, 2);
    ASSERT_EQ(sim.lines().size(), 2);
    EXPECT_TRUE(sim.lines()[1].startsWith(QStringLiteral("/dev/pts/")));
    EXPECT_TRUE(sim.bench(QStringLiteral("controller")).startsWith(QStringLiteral("unknown command \"controller\"")));
    EXPECT_TRUE(sim.bench(QStringLiteral("chamber")).startsWith(QStringLiteral("chamber: set point 25.000 C")));
}

TEST_F(Vx17simChamber, BadPortIsAUsageError)
{
    QProcess sim;
    // 70000 lies above the largest TCP port, 65535. The simulator exits with code 2 and names the
    // option on standard error.
    sim.start(QStringLiteral(VX17SIM_PATH), {QStringLiteral("--chamber-tcp"), QStringLiteral("70000")});
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(sim.readAllStandardError().contains("--chamber-tcp"));
}

} // namespace
} // namespace rx::chamber
