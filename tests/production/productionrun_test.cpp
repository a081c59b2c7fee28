// Whole unattended runs on the simulated bench (adapter, chip, sensor and
// pressure controller, on virtual time): the run that passes, and the runs
// that end early, each with what the board holds and why.

#include "benchservices.h"
#include "qstringprint.h"

#include "chamber/temperaturechamber.h"
#include "coefficients/operations/coefficientsteps.h"
#include "coefficients/vexa001library.h"
#include "controller/pressurecontroller.h"
#include "controller/serialscpitransport.h"
#include "production/productionrun.h"
#include "production/references.h"
#include "production/runlog.h"
#include "production/runtimebook.h"
#include "records/calibrationrecord.h"
#include "records/recordrepository.h"
#include "records/verificationrecord.h"
#include "sim/simchamberdevice.h"
#include "sim/simcontrollerdevice.h"
#include "sim/simpressurecontroller.h"
#include "sim/simtemperaturechamber.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace rx::production {
namespace {

using sim::SimPressureController;

// The bench of one run: the adapter with the chip, a pressure controller
// moving the sensor's pressure, the calculation library, records in memory
// and the log in a buffer.
class RunOnTheBench : public ::testing::Test {
protected:
    // Members are built in declaration order. bench comes first, then the simulated controller and
    // chamber on the bench's sensor and clock, each behind a SerialScpiTransport. The time book
    // follows, and then the link that sleeps on it.
    RunOnTheBench()
        : controllerSim(bench.bench.sensor(), bench.bench.clock()),
          line(std::make_unique<sim::SimControllerDevice>(controllerSim, bench.clock()), bench.clock(),
               QStringLiteral("sim")),
          controller(line), chamberSim(bench.bench.sensor(), bench.bench.clock()),
          chamberLine(std::make_unique<sim::SimChamberDevice>(chamberSim, bench.clock()), bench.clock(),
                      QStringLiteral("sim")),
          chamber(chamberLine), book(bench.clock()), link(bench.profile, bench.ports, book, bench.status),
          log(&logBuffer, bench.clock())
    {
        // The link reaches the adapter through the bench's port provider, under the bench's fixed
        // adapter port.
        link.setPortNumber(testsupport::BenchServices::adapterPort);
        // The buffer must be open for writing before the log writes into it.
        logBuffer.open(QIODevice::WriteOnly);
        // Attaching the log to both transports is what puts controller and chamber traffic into
        // logText.
        log.attachTo(line, QStringLiteral("controller"));
        log.attachTo(chamberLine, QStringLiteral("chamber"));
        recipe.path = QStringLiteral("test.toml");
        recipe.controller = QStringLiteral("sim");
        // Certificates and logs go to a temporary directory that is removed along with the
        // fixture.
        recipe.certificates = out.path();
        recipe.logs = out.path();
        recipe.controllerTimeoutMs = 60000;
        // Slew and settling time make the simulated controller spend virtual time reaching each
        // set point.
        controllerSim.setSlew(50.0);
        controllerSim.setSettlingMs(500);
    }

    // Builds the run's services from the fixture's members and runs one ProductionRun to its end.
    RunResult go()
    {
        // The references are rebuilt from the current recipe on every call, so tests change recipe
        // before calling go.
        ControllerPressure pressure(controller, book, recipe.controllerTimeoutMs, recipe.settleMs, 200);
        ChamberTemperature inChamber(chamber, book, recipe.chamberTimeoutMs, 1000);
        // An empty recipe.chamber means room temperature; otherwise the simulated chamber is the
        // temperature reference.
        TemperatureReference &temperature =
            recipe.chamber.isEmpty() ? static_cast<TemperatureReference &>(room) : inChamber;
        RunServices services(link, book, pressure, temperature, library, log);
        services.timeBook = &book;
        services.records = &records;
        // Both stores succeed and keep what they are given, so tests can inspect verifications and
        // runRecords afterwards.
        services.storeVerification = [this](const records::VerificationRecord &r, QString *) {
            verifications.push_back(r);
            return true;
        };
        services.storeRunRecord = [this](const RunRecord &r, QString *) {
            runRecords.push_back(r);
            return true;
        };
        services.programName = QStringLiteral("RX-40M");
        services.program = QStringLiteral("RX-40M test");
        ProductionRun run(recipe, services);
        return run.run();
    }

    QString logText() const { return QString::fromUtf8(logBuffer.data()); }
    // Only addresses 0xA0 to 0xDF are read and the other bytes stay zero, so comparing two
    // snapshots compares just that range.
    std::array<std::uint8_t, 256> eeprom()
    {
        std::array<std::uint8_t, 256> bytes{};
        for (int a = 0xA0; a <= 0xDF; ++a)
            bytes[a] = bench.bench.chip().eepromValue(a, bench.now());
        return bytes;
    }

    testsupport::BenchServices bench;
    SimPressureController controllerSim;
    controller::SerialScpiTransport line;
    controller::PressureController controller;
    sim::SimTemperatureChamber chamberSim;
    controller::SerialScpiTransport chamberLine;
    chamber::TemperatureChamber chamber;
    // The run's clock books where the time goes; the link sleeps on it too.
    RunTimeBook book;
    AdapterLink link;
    RoomTemperature room;
    coefficients::Vexa001Library library;
    records::MemoryRecordRepository records;
    QBuffer logBuffer;
    RunLog log;
    QTemporaryDir out;
    Recipe recipe;
    std::vector<records::VerificationRecord> verifications;
    std::vector<RunRecord> runRecords;
};

TEST_F(RunOnTheBench, CalibratesVerifiesKeepsTheRecordsAndWritesTheCertificate)
{
    // A snapshot taken before the run, so the EEPROM range can be shown to change after a burn.
    const auto before = eeprom();
    const RunResult result = go();

    // On failure, the message prints the reason and the whole log.
    ASSERT_TRUE(result.record.passed) << result.record.reason.toStdString() << "\n" << logText().toStdString();
    EXPECT_EQ(result.record.reached, Stage::Done);
    EXPECT_EQ(result.record.board, BoardState::Burned);
    EXPECT_NE(eeprom(), before);
    // summary holds the verification's largest error, here within 0.02 percent.
    ASSERT_TRUE(result.summary);
    EXPECT_LT(std::fabs(result.summary->largestErrorPercent), 0.02);
    // Five points; the CSV below holds a header plus one line for each point.
    ASSERT_EQ(result.points.size(), 5u);

    // The calibration record under the chip's identity, the verification beside it, the run's own.
    const QString chipId = result.record.chipId;
    // The chip identity is eight characters long and keys the calibration record in records.
    ASSERT_EQ(chipId.size(), 8);
    EXPECT_TRUE(records.load(chipId).found());
    ASSERT_EQ(verifications.size(), 1u);
    EXPECT_EQ(verifications[0].chipId, chipId);
    EXPECT_TRUE(verifications[0].passed);
    ASSERT_EQ(runRecords.size(), 1u);
    EXPECT_TRUE(runRecords[0].passed);
    EXPECT_EQ(runRecords[0].reached, Stage::Done);

    EXPECT_TRUE(QFile::exists(result.certificatePath));
    // The certificate states this calibration: its DAC readings and coefficients, nothing left out.
    const QString calibration = result.calibration.join(u'\n');
    EXPECT_FALSE(calibration.isEmpty());
    EXPECT_FALSE(calibration.contains(QStringLiteral("本次未"))) << calibration.toStdString();
    QFile csv(result.csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().count('\n'), 6); // header and five points

    // Every adapter exchange is in the log with its reply.
    const QString text = logText();
    // Each log line starts with a fixed-width source label. "VER -> VX17V1.04" is an adapter
    // command with its reply, and ">" and "<" mark what the controller is sent and what it
    // answers.
    EXPECT_TRUE(text.contains(QStringLiteral("adapter    VER -> VX17V1.04"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("controller > :SOUR:PRES 100"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("controller < 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("result     PASS")));

    // On virtual time every millisecond is a pause, an exchange or a wait for the controller.
    EXPECT_GT(result.pausesMs, 0);
    EXPECT_GT(result.exchangesMs, 0);
    EXPECT_GT(result.referencesMs, 0);
    EXPECT_EQ(result.wallMs, result.pausesMs + result.exchangesMs + result.referencesMs);
}

TEST_F(RunOnTheBench, CalibratesAtThreeTemperaturesInTheChamberAndVerifiesAtTheLast)
{
    // Three temperatures through the simulated chamber, with a 30 s soak at each one.
    recipe.chamber = QStringLiteral("sim");
    recipe.temperatures = {25.0, -10.0, 60.0};
    recipe.soakS = 30;
    const RunResult result = go();

    ASSERT_TRUE(result.record.passed) << result.record.reason.toStdString() << "\n" << logText().toStdString();
    ASSERT_TRUE(result.summary);
    EXPECT_LT(std::fabs(result.summary->largestErrorPercent), 0.02);
    // The sensor ends near the last temperature, 60, which is where the verification runs.
    EXPECT_NEAR(bench.bench.sensor().temperature(), 60.0, 0.2);
    // Each row holds the chamber's measured temperature and its own readings.
    const records::LoadResult stored = records.load(result.record.chipId);
    ASSERT_TRUE(stored.found());
    // Position 2 is the index of the last of the three temperatures.
    EXPECT_EQ(stored.record.temperaturePointsPosition, 2);
    for (int t = 0; t < 3; ++t) {
        EXPECT_NEAR(stored.record.temperatureStandards[t].toDouble(), recipe.temperatures[t], 0.2);
        EXPECT_FALSE(stored.record.pressureReadings[t][3].isEmpty());
    }
    // The readings taken at 25 and at 60 differ, so each row was measured at its own temperature.
    EXPECT_NE(stored.record.pressureReadings[0][3], stored.record.pressureReadings[2][3]);
    EXPECT_TRUE(logText().contains(QStringLiteral("chamber    > :SOUR:TEMP -10")));
    // A 30 s soak at each of three temperatures adds up to at least 3 × 30000 ms of reference
    // time.
    EXPECT_GE(result.referencesMs, 3 * 30000);
    EXPECT_EQ(result.wallMs, result.pausesMs + result.exchangesMs + result.referencesMs);
}

TEST_F(RunOnTheBench, AChamberThatNeverSettlesEndsTheRunAtItsBound)
{
    recipe.chamber = QStringLiteral("sim");
    recipe.temperatures = {25.0, -10.0};
    recipe.chamberTimeoutMs = 120000;
    // The chamber never settles, so the run stops at the chamber's 120000 ms bound with the EEPROM
    // range unchanged.
    chamberSim.setFault(sim::SimTemperatureChamber::Fault::NeverStable);
    const auto before = eeprom();
    const RunResult result = go();

    EXPECT_FALSE(result.record.passed);
    // Acquisition together with WorkingRegistersOnly means the chamber wait ended the run before
    // the computing stage.
    EXPECT_EQ(result.record.reached, Stage::Acquisition);
    EXPECT_EQ(result.record.board, BoardState::WorkingRegistersOnly);
    EXPECT_EQ(eeprom(), before);
    EXPECT_LT(result.wallMs, 200000);
    EXPECT_FALSE(bench.bench.chip().answering(bench.now()));
}

TEST_F(RunOnTheBench, AGainThatClipsTheSignalStopsTheRunBeforeAnythingIsComputed)
{
    // A gain of 256 drives the pressure signal to the end of its range, and acquisition refuses
    // that before anything is computed.
    recipe.pressureGain = QStringLiteral("256");
    const auto before = eeprom();
    const RunResult result = go();

    EXPECT_FALSE(result.record.passed);
    EXPECT_EQ(result.record.reached, Stage::Acquisition);
    EXPECT_TRUE(result.record.reason.contains(QStringLiteral("end of its range")))
        << result.record.reason.toStdString();
    EXPECT_EQ(eeprom(), before);
}

TEST_F(RunOnTheBench, AControllerThatNeverSettlesEndsTheRunBoundedWithTheBoardReleasedAndUnburned)
{
    controllerSim.setFault(SimPressureController::Fault::NeverStable);
    // A 5000 ms time-out per point keeps the run well under the 60000 ms checked below.
    recipe.controllerTimeoutMs = 5000;
    const auto before = eeprom();
    const qint64 t0 = bench.now();
    const RunResult result = go();

    EXPECT_FALSE(result.record.passed);
    // The first point it is asked for is the top of the range for the automatic gain.
    EXPECT_EQ(result.record.reached, Stage::Channels);
    EXPECT_EQ(result.record.board, BoardState::WorkingRegistersOnly);
    EXPECT_TRUE(result.record.reason.contains(QStringLiteral("stable pressure"))) << result.record.reason.toStdString();
    EXPECT_EQ(eeprom(), before);
    EXPECT_LT(bench.now() - t0, 60000); // bounded by the point's time-out, not the verification's
    EXPECT_FALSE(bench.bench.chip().answering(bench.now())) << "the chip is left in its command mode";
    ASSERT_EQ(runRecords.size(), 1u);
    EXPECT_EQ(runRecords[0].reached, Stage::Channels);
    // Kept under the identity the activation read, before anything was computed.
    EXPECT_EQ(runRecords[0].chipId, records::chipIdFromImage(bench.bench.chip().registerValues(bench.now())));
    EXPECT_TRUE(logText().contains(QStringLiteral("controller < 0")));
    EXPECT_TRUE(logText().contains(QStringLiteral("failed     at channel settings"))) << logText().toStdString();
    // No verification is stored, because the run never reached it.
    EXPECT_TRUE(verifications.empty());
}

TEST_F(RunOnTheBench, AChipThatStopsAnsweringAfterTheCoefficientsIsReportedWrittenButNotBurned)
{
    const auto before = eeprom();
    // The chip goes silent as the burn starts.
    log.setListener([this](const QString &line) {
        if (line.contains(QStringLiteral("开始烧写数据代码")))
            bench.bench.control(QStringLiteral("chip silent"));
    });
    const RunResult result = go();

    EXPECT_FALSE(result.record.passed);
    // The coefficients reached the working registers but the EEPROM range still matches the
    // snapshot, so the board is WorkingRegistersOnly.
    EXPECT_EQ(result.record.reached, Stage::ComputeAndWrite);
    EXPECT_EQ(result.record.board, BoardState::WorkingRegistersOnly);
    EXPECT_TRUE(result.record.reason.contains(QStringLiteral("burn"))) << result.record.reason.toStdString();
    // With the window's own words for it.
    EXPECT_TRUE(result.record.reason.contains(coefficients::text::connectFailed)) << result.record.reason.toStdString();
    EXPECT_EQ(eeprom(), before);
    EXPECT_TRUE(verifications.empty());
    EXPECT_TRUE(logText().contains(QStringLiteral("failed     at compute, write and burn: the coefficients are "
                                                  "written but the EEPROM burn did not finish")))
        << logText().toStdString();
    // The log also states the board's state in boardStateText's words.
    EXPECT_TRUE(logText().contains(boardStateText(BoardState::WorkingRegistersOnly)));
}

TEST_F(RunOnTheBench, ARecordStoreThatFailsEndsTheRunAndSaysTheBoardIsBurned)
{
    // Stores fail only after the burn, so the board is already Burned when the run ends at
    // ComputeAndWrite, and no verification is stored.
    records.setStoresFail(true);
    const RunResult result = go();

    EXPECT_FALSE(result.record.passed);
    EXPECT_EQ(result.record.reached, Stage::ComputeAndWrite);
    EXPECT_EQ(result.record.board, BoardState::Burned);
    EXPECT_TRUE(result.record.reason.contains(QStringLiteral("calibration record")))
        << result.record.reason.toStdString();
    EXPECT_TRUE(verifications.empty());
    EXPECT_TRUE(logText().contains(QStringLiteral("failed     at compute, write and burn: the calibration record was "
                                                  "not stored")))
        << logText().toStdString();
    // The last log line names the board as burned even though the run failed.
    EXPECT_TRUE(logText().contains(QStringLiteral("result     FAIL; board: coefficients burned into the EEPROM")));
}

TEST_F(RunOnTheBench, ABoardThatDriftsAfterItsCalibrationFailsTheVerificationWithItsCertificate)
{
    // The output stage's gain moves by 0.2 % once the coefficients are burned.
    log.setListener([this](const QString &line) {
        // This is triggered on the release step's log line, after the burn.
        if (line.contains(QStringLiteral("step       release")))
            bench.bench.control(QStringLiteral("stage current 0.2 0"));
    });
    const RunResult result = go();

    EXPECT_FALSE(result.record.passed);
    // The run reached Verification with the board Burned, so the failure lies only in the
    // summary's errors.
    EXPECT_EQ(result.record.reached, Stage::Verification);
    EXPECT_EQ(result.record.board, BoardState::Burned);
    ASSERT_TRUE(result.summary);
    EXPECT_FALSE(result.summary->passed);
    ASSERT_EQ(verifications.size(), 1u);
    EXPECT_FALSE(verifications[0].passed);
    // A failed verification still produces its certificate.
    EXPECT_TRUE(QFile::exists(result.certificatePath));
}

} // namespace
} // namespace rx::production
