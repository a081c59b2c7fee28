// The verification window opened from step 8 on the simulated bench: a board
// calibrated through the main window passes, one calibrated from readings at
// the wrong pressures fails, a reading that never settles ends the point in
// time and leaves no verdict; the entries, the certificate and the CSV.

#include "verificationrig.h"

#include "coefficients/ui/coefficientcontroller.h"
#include "controller/serialscpitransport.h"
#include "records/recordstoresettings.h"
#include "sim/simcontrollerdevice.h"
#include "sim/simpressurecontroller.h"
#include "verification/calibrationsummary.h"
#include "workflow/ui/workflowcontroller.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableWidget>

#include <cmath>

namespace rx::verificationuitest {
namespace {

constexpr std::array<double, 5> kFivePoints{0.0, 0.25, 0.5, 0.75, 1.0};

QStringList exported(const QTemporaryDir &dir, const QString &pattern)
{
    return QDir(dir.path()).entryList({pattern}, QDir::Files);
}

// The CSV's lines split into fields; each line must have the header's count.
std::vector<QStringList> parsedCsv(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<QStringList> rows;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (!line.isEmpty())
            rows.push_back(line.split(u','));
    }
    return rows;
}

class CalibratedBoard : public ::testing::TestWithParam<const Mode *> {};

TEST_P(CalibratedBoard, PassesAtFivePointsWithTableChartRecordCertificateAndCsv)
{
    const Mode &m = *GetParam();
    VerificationRig r;
    ASSERT_NO_FATAL_FAILURE(r.calibrate(m));
    const QString chipId = r.window().state().ChipID;
    ASSERT_EQ(chipId.size(), 8);
    // The meters settle after each change and read with noise of 0.002 % of span.
    r.rig.bench.control(QStringLiteral("meter-settle 200"));
    r.rig.bench.control(QStringLiteral("meter-noise %1").arg((m.high - m.low) * 2e-5));

    verification::ui::VerificationWindow &w = r.open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowModality(), Qt::NonModal);
    EXPECT_EQ(w.parent(), nullptr); // a window of its own
    EXPECT_EQ(r.vtext(vf::Text_vf_chip), chipId);
    EXPECT_TRUE(r.vtext(vf::Text_vf_target).contains(QString::number(m.high, 'f', 3)));
    r.vctl<QLineEdit>(vf::Text_vf_operator)->setText(QStringLiteral("张工"));
    r.vctl<QLineEdit>(vf::Text_vf_bench)->setText(QStringLiteral("工位 3"));

    for (std::size_t k = 0; k < kFivePoints.size(); ++k) {
        EXPECT_EQ(r.vtext(vf::Text_vf_reference).toDouble(), kFivePoints[k] * 100.0); // the nominal point
        r.takeAt(kFivePoints[k]);
        ASSERT_EQ(w.points().size(), k + 1) << w.statusText().toStdString();
        EXPECT_EQ(r.vstate(vf::Command_vf_take), shell::StepState::Done);
    }
    EXPECT_FALSE(r.vctl(vf::Command_vf_take)->isEnabled()); // every point taken
    EXPECT_EQ(r.vctl<QLabel>(vf::Label_vf_verdict)->text(), QStringLiteral("未完成"));

    r.vclick(vf::Command_vf_finish);
    const auto points = w.points();
    const verification::Summary summary = verification::summarise(points, 0.05);
    std::printf("[ %s ] largest error %.5f %% of span\n", m.name, summary.largestErrorPercent);
    EXPECT_LT(std::fabs(summary.largestErrorPercent), 0.02);
    EXPECT_TRUE(summary.passed);
    EXPECT_EQ(r.vctl<QLabel>(vf::Label_vf_verdict)->text(), QStringLiteral("合格"));
    EXPECT_EQ(r.vstate(vf::Label_vf_verdict), shell::StepState::Done);
    EXPECT_EQ(r.vstate(vf::Command_vf_finish), shell::StepState::Done) << w.statusText().toStdString();
    EXPECT_TRUE(w.statusText().contains(QStringLiteral("合格")));

    // The table shows the five points as taken.
    auto *table = r.vctl<QTableWidget>(vf::Grid_vf_points);
    ASSERT_EQ(table->rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        const verification::Point &p = points[static_cast<std::size_t>(row)];
        EXPECT_EQ(table->item(row, 1)->text().toDouble(), kFivePoints[static_cast<std::size_t>(row)] * 100.0);
        EXPECT_NEAR(table->item(row, 4)->text().toDouble(), p.reading, 1e-4);
        EXPECT_NEAR(table->item(row, 5)->text().toDouble(), p.errorPercent, 1e-4);
        EXPECT_NEAR(p.ideal, m.low + (m.high - m.low) * kFivePoints[static_cast<std::size_t>(row)], 1e-12);
    }
    // The chart: five rising points at the references, no falling ones, the band at ±0.05.
    QLineSeries *rising = r.series(verification::ui::ErrorChart::risingName);
    QLineSeries *falling = r.series(verification::ui::ErrorChart::fallingName);
    ASSERT_TRUE(rising && falling);
    ASSERT_EQ(rising->count(), 5);
    EXPECT_EQ(falling->count(), 0);
    for (int k = 0; k < 5; ++k) {
        EXPECT_DOUBLE_EQ(rising->at(k).x(), kFivePoints[static_cast<std::size_t>(k)] * 100.0);
        EXPECT_DOUBLE_EQ(rising->at(k).y(), points[static_cast<std::size_t>(k)].errorPercent);
    }

    // The entry under the chip's identity, the certificate and the table.
    const auto kept = r.rig.memory.verifications(chipId);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].passed);
    EXPECT_EQ(kept[0].rangeLow, m.low);
    EXPECT_EQ(kept[0].rangeHigh, m.high);
    EXPECT_EQ(kept[0].tolerancePercent, 0.05);
    EXPECT_DOUBLE_EQ(kept[0].largestErrorPercent, summary.largestErrorPercent);
    EXPECT_EQ(kept[0].program, QStringLiteral("RX-40M"));
    EXPECT_FALSE(kept[0].adapterVersion.isEmpty());
    EXPECT_EQ(kept[0].target.startsWith(QStringLiteral("current")), &m == &kCurrent);
    const QStringList pdfs = exported(r.exports, QStringLiteral("*.pdf"));
    const QStringList csvs = exported(r.exports, QStringLiteral("*.csv"));
    ASSERT_EQ(pdfs.size(), 1);
    ASSERT_EQ(csvs.size(), 1);
    EXPECT_TRUE(pdfs[0].startsWith(chipId));
    QFile pdf(QDir(r.exports.path()).filePath(pdfs[0]));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    const auto rows = parsedCsv(QDir(r.exports.path()).filePath(csvs[0]));
    ASSERT_EQ(rows.size(), 6u); // header + 5 points
    for (std::size_t k = 1; k < rows.size(); ++k)
        EXPECT_EQ(rows[k].size(), rows[0].size()) << k;
    EXPECT_EQ(kept[0].points.toUtf8(), [&] {
        QFile f(QDir(r.exports.path()).filePath(csvs[0]));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());

    // The names are the settings' now, for the next start.
    const records::RecordStoreSettings settings(r.rig.folder.path());
    EXPECT_EQ(settings.operatorName(), QStringLiteral("张工"));
    EXPECT_EQ(settings.benchName(), QStringLiteral("工位 3"));

    // The certificate's calibration summary: the point table as used, the
    // coefficients as written and the DAC calibration's readings.
    const coefficients::ComputeAndWrite *computation = r.rig.app().coefficients().lastComputation();
    const workflow::DacCalibration &dac = r.rig.app().workflow().workflow().dacCalibration();
    ASSERT_TRUE(computation && computation->accepted() && dac.highReading());
    const QString summaryText =
        verification::calibrationSummary(computation, &dac, kept[0].target == QLatin1String("current") ? "mA" : "V")
            .join(u'\n');
    const double span = m.high - m.low;
    EXPECT_TRUE(summaryText.contains(QStringLiteral("%1 / %2").arg(m.low, 0, 'f', 3).arg(m.low + span / 3, 0, 'f', 3)))
        << summaryText.toStdString();
    EXPECT_TRUE(summaryText.contains(QString::number(computation->accepted()->coefficients.gain, 'f', 6)));
    EXPECT_TRUE(summaryText.contains(QString::number(*dac.highReading(), 'f', 3)));
    EXPECT_TRUE(summaryText.contains(QString::number(computation->table()->adc[0][3], 'f', 0)));
    const QStringList nothing = verification::calibrationSummary(nullptr, nullptr, QStringLiteral("mA"));
    EXPECT_EQ(nothing.size(), 2);

    // A second verification of the same board is a second entry.
    r.vclick(vf::Command_vf_new);
    EXPECT_EQ(table->item(0, 4)->text(), QString());
    EXPECT_EQ(rising->count(), 0);
    r.vctl<QComboBox>(vf::Combo_vf_points)->setCurrentIndex(0); // 2 points
    r.takeAt(0.0);
    r.takeAt(1.0);
    r.vclick(vf::Command_vf_finish);
    EXPECT_EQ(r.rig.memory.verifications(chipId).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(CurrentAndVoltage, CalibratedBoard, ::testing::Values(&kCurrent, &kFiveVoltAbsolute),
                         [](const auto &info) { return std::string(info.param->name); });

TEST(WronglyCalibratedBoard, FailsTheVerificationSaysSoAndIsStoredAsFailed)
{
    VerificationRig r;
    // The readings taken at 0.30 and 0.70 of the range where the table says a third and two thirds.
    ASSERT_NO_FATAL_FAILURE(r.calibrate(kCurrent, {0.0, 0.30, 0.70, 1.0}));
    const QString chipId = r.window().state().ChipID;
    verification::ui::VerificationWindow &w = r.open();
    for (double f : kFivePoints)
        r.takeAt(f);
    ASSERT_EQ(w.points().size(), 5u) << w.statusText().toStdString();
    r.vclick(vf::Command_vf_finish);

    EXPECT_EQ(r.vctl<QLabel>(vf::Label_vf_verdict)->text(), QStringLiteral("不合格"));
    EXPECT_EQ(r.vstate(vf::Label_vf_verdict), shell::StepState::Failed);
    EXPECT_EQ(r.vstate(vf::Command_vf_finish), shell::StepState::Failed);
    EXPECT_TRUE(w.statusText().contains(QStringLiteral("不合格"))) << w.statusText().toStdString();
    const auto kept = r.rig.memory.verifications(chipId);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(kept[0].passed);
    EXPECT_GT(std::fabs(kept[0].largestErrorPercent), 0.05);
    // The certificate is written for a failed board too: it says so.
    EXPECT_EQ(exported(r.exports, QStringLiteral("*.pdf")).size(), 1);
}

TEST(NeverSettlingReading, EndsThePointWithinItsBoundWithNoVerdictAndNothingStored)
{
    VerificationRig r;
    ASSERT_NO_FATAL_FAILURE(r.calibrate(kCurrent));
    r.rig.bench.control(QStringLiteral("meter-noise 0.05"));
    verification::ui::VerificationWindow &w = r.open();
    r.vctl<QLineEdit>(vf::Text_vf_timeout)->setText(QStringLiteral("5"));

    const qint64 start = r.rig.now();
    r.takeAt(0.0);
    EXPECT_LE(r.rig.now() - start, 5000 + 1000);
    EXPECT_GE(r.rig.now() - start, 4000); // it did wait
    EXPECT_TRUE(w.points().empty());
    EXPECT_EQ(r.vstate(vf::Command_vf_take), shell::StepState::Failed);
    EXPECT_TRUE(w.statusText().contains(QStringLiteral("没有稳定"))) << w.statusText().toStdString();
    EXPECT_EQ(r.vctl<QTableWidget>(vf::Grid_vf_points)->item(0, 4)->text(), QStringLiteral("未稳定"));
    EXPECT_EQ(r.series(verification::ui::ErrorChart::risingName)->count(), 0);
    EXPECT_EQ(r.vctl<QLabel>(vf::Label_vf_verdict)->text(), QStringLiteral("未完成"));
    EXPECT_TRUE(r.vctl(vf::Command_vf_take)->isEnabled()); // the point may be taken again

    r.vclick(vf::Command_vf_finish);
    EXPECT_EQ(r.vstate(vf::Command_vf_finish), shell::StepState::Failed);
    EXPECT_EQ(r.vctl<QLabel>(vf::Label_vf_verdict)->text(), QStringLiteral("未完成"));
    EXPECT_EQ(r.rig.memory.verificationCount(), 0);
    EXPECT_TRUE(exported(r.exports, QStringLiteral("*")).isEmpty());

    // Nothing recorded yet: the settings may still change, and the point is taken again.
    EXPECT_TRUE(r.vctl(vf::Frame_vf_settings)->isEnabled());
    r.rig.bench.control(QStringLiteral("meter-noise 0"));
    r.takeAt(0.0);
    EXPECT_EQ(w.points().size(), 1u) << w.statusText().toStdString();
    EXPECT_EQ(r.vstate(vf::Command_vf_take), shell::StepState::Done);
    EXPECT_FALSE(r.vctl(vf::Frame_vf_settings)->isEnabled());
}

// Without compute-and-write in this session the chip tells its identity; a
// chip that does not answer leaves nothing stored.
TEST(BoardAsFound, IsKeptUnderTheIdentityTheChipHoldsAndRefusedWithoutOne)
{
    VerificationRig r;
    ASSERT_NO_FATAL_FAILURE(r.activate(kCurrent));
    ASSERT_TRUE(r.window().state().ChipID.isEmpty());
    verification::ui::VerificationWindow &w = r.open();
    r.vctl<QComboBox>(vf::Combo_vf_points)->setCurrentIndex(0); // 2 points
    r.takeAt(0.0);
    r.takeAt(1.0);
    ASSERT_EQ(w.points().size(), 2u) << w.statusText().toStdString();

    r.rig.bench.control(QStringLiteral("chip silent"));
    r.vclick(vf::Command_vf_finish);
    EXPECT_EQ(w.statusText(), verification::ui::VerificationWindow::noChipIdText);
    EXPECT_EQ(r.vstate(vf::Command_vf_finish), shell::StepState::Failed);
    EXPECT_EQ(r.rig.memory.verificationCount(), 0);
    EXPECT_TRUE(exported(r.exports, QStringLiteral("*")).isEmpty());

    // The store refuses: reported, no files; the next finish keeps it once.
    r.rig.bench.control(QStringLiteral("chip ok"));
    r.rig.memory.setStoresFail(true);
    r.vclick(vf::Command_vf_finish);
    EXPECT_TRUE(w.statusText().contains(QStringLiteral("保存失败"))) << w.statusText().toStdString();
    EXPECT_EQ(r.vstate(vf::Command_vf_finish), shell::StepState::Failed);
    EXPECT_TRUE(exported(r.exports, QStringLiteral("*")).isEmpty());

    r.rig.memory.setStoresFail(false);
    r.vclick(vf::Command_vf_finish);
    const QString chipId = r.chipIdInEeprom();
    EXPECT_EQ(r.vtext(vf::Text_vf_chip), chipId);
    ASSERT_EQ(r.rig.memory.verificationCount(), 1) << w.statusText().toStdString();
    EXPECT_EQ(r.rig.memory.verifications(chipId).size(), 1u);
    EXPECT_EQ(exported(r.exports, QStringLiteral("*.pdf")).size(), 1);
    EXPECT_EQ(exported(r.exports, QStringLiteral("*.csv")).size(), 1);
}

// A typed reference is the one recorded; a redo replaces its point.
TEST(TypedReferences, AreRecordedAndARedoneReferenceReplacesItsPoint)
{
    VerificationRig r;
    ASSERT_NO_FATAL_FAILURE(r.calibrate(kCurrent));
    verification::ui::VerificationWindow &w = r.open();
    r.vctl<QComboBox>(vf::Combo_vf_points)->setCurrentIndex(1); // 3 points
    r.takeAt(0.0);
    // The bench stands at 52 %; the operator types what the reference shows.
    r.rig.bench.control(r.pressureCommand(0.52));
    r.vctl<QLineEdit>(vf::Text_vf_reference)->setText(QStringLiteral("52"));
    r.vclick(vf::Command_vf_take);
    ASSERT_EQ(w.points().size(), 2u);
    EXPECT_DOUBLE_EQ(w.points()[1].fraction, 0.52);
    EXPECT_LT(std::fabs(w.points()[1].errorPercent), 0.02);
    EXPECT_FALSE(r.vctl<QWidget>(vf::Frame_vf_settings)->isEnabled()); // the plan stands once points are taken

    // A point taken with the wrong reference typed shows a large error ...
    r.rig.bench.control(r.pressureCommand(1.0));
    r.vctl<QLineEdit>(vf::Text_vf_reference)->setText(QStringLiteral("90"));
    r.vclick(vf::Command_vf_take);
    ASSERT_EQ(w.points().size(), 3u);
    EXPECT_NEAR(w.points()[2].errorPercent, 10.0, 0.05);
    // ... and is taken again: selecting it puts its nominal point in the box.
    r.vctl<QTableWidget>(vf::Grid_vf_points)->selectRow(2);
    EXPECT_EQ(r.vtext(vf::Text_vf_reference), QStringLiteral("100"));
    EXPECT_FALSE(r.vctl(vf::Command_vf_take)->isEnabled());
    r.vclick(vf::Command_vf_redo);
    EXPECT_EQ(r.vstate(vf::Command_vf_redo), shell::StepState::Done);
    ASSERT_EQ(w.points().size(), 3u);
    EXPECT_LT(std::fabs(w.points()[2].errorPercent), 0.02);
    EXPECT_EQ(r.series(verification::ui::ErrorChart::risingName)->count(), 3);
}

// A reference box that holds no number takes no reading.
TEST(TypedReferences, ANonNumberIsRefusedBeforeAnyReading)
{
    VerificationRig r;
    ASSERT_NO_FATAL_FAILURE(r.activate(kCurrent));
    verification::ui::VerificationWindow &w = r.open();
    r.vctl<QLineEdit>(vf::Text_vf_reference)->setText(QStringLiteral("abc"));
    r.rig.forgetSent();
    r.vclick(vf::Command_vf_take);
    EXPECT_EQ(w.statusText(), verification::ui::VerificationWindow::badReferenceText);
    EXPECT_TRUE(w.points().empty());
    EXPECT_FALSE(r.rig.log().join(u' ').contains(QStringLiteral("A_ADP")));
}

} // namespace
} // namespace rx::verificationuitest

namespace rx::verificationuitest {
namespace {

// Success only when the record is kept and both files are written; a retry
// writes the files without a second entry.
TEST(FinishingAVerification, ReportsAFileThatCannotBeWrittenAndKeepsTheRecordOnce)
{
    VerificationRig r;
    ASSERT_NO_FATAL_FAILURE(r.calibrate(kCurrent));
    const QString chipId = r.window().state().ChipID;
    verification::ui::VerificationWindow &w = r.open();
    r.vctl<QComboBox>(vf::Combo_vf_points)->setCurrentIndex(0); // 2 points
    r.takeAt(0.0);
    r.takeAt(1.0);
    QFile plain(r.exports.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    r.vctl<QLineEdit>(vf::Text_vf_folder)->setText(plain.fileName() + QStringLiteral("/below"));

    r.vclick(vf::Command_vf_finish);
    EXPECT_EQ(r.vstate(vf::Command_vf_finish), shell::StepState::Failed);
    EXPECT_TRUE(w.statusText().contains(QStringLiteral("无法"))) << w.statusText().toStdString();
    EXPECT_EQ(r.vctl<QLabel>(vf::Label_vf_verdict)->text(), QStringLiteral("合格")); // the verdict stands
    EXPECT_EQ(r.rig.memory.verificationCount(), 1);
    EXPECT_FALSE(r.vctl(vf::Command_vf_take)->isEnabled()); // the stored points stay as they are

    r.vctl<QLineEdit>(vf::Text_vf_folder)->setText(r.exports.path());
    r.vclick(vf::Command_vf_finish);
    EXPECT_EQ(r.vstate(vf::Command_vf_finish), shell::StepState::Done) << w.statusText().toStdString();
    EXPECT_EQ(r.rig.memory.verifications(chipId).size(), 1u);
    EXPECT_EQ(exported(r.exports, QStringLiteral("*.pdf")).size(), 1);
    EXPECT_EQ(exported(r.exports, QStringLiteral("*.csv")).size(), 1);
}

// The bench's pressure controller, in process on the bench's clock, as the
// verification window reaches it by the address typed into its field.
struct BenchController {
    explicit BenchController(VerificationRig &r) : simulated(r.rig.bench.sensor(), r.rig.bench.clock())
    {
        simulated.setSlew(50.0);
        simulated.setSettlingMs(500);
        r.rig.app().setControllerOpener(
            [this, &r](const QString &address, QString *why) -> std::unique_ptr<controller::ScpiTransport> {
                opened << address;
                if (address != QLatin1String("sim")) {
                    *why = QStringLiteral("no such device");
                    return nullptr;
                }
                return std::make_unique<controller::SerialScpiTransport>(
                    std::make_unique<sim::SimControllerDevice>(simulated, r.rig.clock()), r.rig.clock(), address);
            });
    }
    sim::SimPressureController simulated;
    QStringList opened;
};

TEST(ControlledVerification, TheControllerSetsEachPointAndItsMeasuredPressureIsTheReference)
{
    VerificationRig r;
    BenchController bench(r);
    ASSERT_NO_FATAL_FAILURE(r.calibrate(kCurrent));
    verification::ui::VerificationWindow &w = r.open();
    r.vctl<QLineEdit>(vf::Text_vf_controller)->setText(QStringLiteral("sim"));

    for (std::size_t k = 0; k < kFivePoints.size(); ++k) {
        r.vclick(vf::Command_vf_take); // nobody touches the bench: the controller brings the pressure
        ASSERT_EQ(w.points().size(), k + 1) << w.statusText().toStdString();
        EXPECT_NEAR(r.rig.bench.sensor().pressure(), kFivePoints[k], 1e-3);
        EXPECT_NEAR(w.points()[k].fraction, kFivePoints[k], 1e-3);
    }
    EXPECT_EQ(bench.opened, QStringList{QStringLiteral("sim")}); // one line for the run
    r.vclick(vf::Command_vf_finish);
    EXPECT_EQ(r.vctl<QLabel>(vf::Label_vf_verdict)->text(), QStringLiteral("合格")) << w.statusText().toStdString();
    // The address is a setting of the bench.
    EXPECT_EQ(records::RecordStoreSettings(r.rig.folder.path()).controllerAddress(), QString());
    r.vctl<QLineEdit>(vf::Text_vf_controller)->editingFinished();
    EXPECT_EQ(records::RecordStoreSettings(r.rig.folder.path()).controllerAddress(), QStringLiteral("sim"));
}

TEST(ControlledVerification, AControllerThatNeverSettlesOrCannotBeReachedRecordsNothing)
{
    VerificationRig r;
    BenchController bench(r);
    ASSERT_NO_FATAL_FAILURE(r.calibrate(kCurrent));
    verification::ui::VerificationWindow &w = r.open();

    r.vctl<QLineEdit>(vf::Text_vf_controller)->setText(QStringLiteral("/dev/nothing"));
    r.vclick(vf::Command_vf_take);
    EXPECT_TRUE(w.points().empty());
    EXPECT_EQ(r.vstate(vf::Command_vf_take), shell::StepState::Failed);
    EXPECT_TRUE(w.statusText().contains(QStringLiteral("连接不上"))) << w.statusText().toStdString();

    r.vctl<QLineEdit>(vf::Text_vf_controller)->setText(QStringLiteral("sim"));
    r.vctl<QLineEdit>(vf::Text_vf_controller)->editingFinished();
    bench.simulated.setFault(sim::SimPressureController::Fault::NeverStable);
    const qint64 t0 = r.rig.now();
    r.vclick(vf::Command_vf_take);
    EXPECT_TRUE(w.points().empty());
    EXPECT_LE(r.rig.now() - t0, verification::ui::VerificationWindow::controllerTimeoutMs + 5000);
    EXPECT_EQ(r.vstate(vf::Command_vf_take), shell::StepState::Failed);
    EXPECT_TRUE(w.statusText().contains(QStringLiteral("stable"))) << w.statusText().toStdString();
    EXPECT_TRUE(r.vctl(vf::Command_vf_take)->isEnabled()); // input is given back
}

} // namespace
} // namespace rx::verificationuitest
