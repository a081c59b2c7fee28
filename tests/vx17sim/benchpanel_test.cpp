/*
 * Tests that a BenchPanel built over a SimBench drives that bench. Its two spin boxes set the
 * sensor's pressure and temperature. A line typed into its edit field runs as a bench command, and
 * the reply appears in its text area. A powered board's output appears as a label ending in " mA".
 * Each test gets a fresh bench and panel. A single QApplication is created before the first
 * fixture of the suite.
 */
#include "benchpanel.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Panel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // argc and argv are static because QApplication keeps a reference to argc and uses argv
        // for its whole life, and locals would be gone once this function returns.
        static int argc = 1;
        static char name[] = "benchpanel_test";
        static char *argv[] = {name, nullptr};
        // Only one QApplication may exist per process, so a later suite reuses the one already
        // there; it is never deleted and lives until exit.
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }

    // bench_ is declared before panel_, so it is built before the panel that is constructed from
    // it and destroyed after it.
    rx::sim::SimBench bench_{3};
    BenchPanel panel_{bench_, QStringLiteral("/dev/pts/9")};
};

} // namespace

TEST_F(Panel, PressureAndTemperatureReachTheSensor)
{
    auto spins = panel_.findChildren<QDoubleSpinBox *>();
    // The test takes the first spin box for pressure and the second for temperature; pressure is
    // entered in percent, so 62.5 reaches the sensor as 0.625, while 40.0 passes unchanged.
    ASSERT_EQ(spins.size(), 2);
    spins[0]->setValue(62.5);
    spins[1]->setValue(40.0);
    EXPECT_NEAR(bench_.sensor().pressure(), 0.625, 1e-9);
    EXPECT_NEAR(bench_.sensor().temperature(), 40.0, 1e-9);
}

TEST_F(Panel, TypedCommandRunsOnTheBenchAndShowsItsReply)
{
    auto *line = panel_.findChild<QLineEdit *>();
    ASSERT_TRUE(line);
    QTest::keyClicks(line, QStringLiteral("fault noreply always"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(bench_.adapter().faults().noReply, rx::sim::AdapterFaults::Always);
    EXPECT_TRUE(panel_.findChild<QPlainTextEdit *>()->toPlainText().contains(QStringLiteral("noreply")));
}

TEST_F(Panel, ShowsTheTrueOutputOfAPoweredBoard)
{
    bench_.answer(QStringLiteral("AVS_MA1"));
    panel_.show();
    // The event loop runs for 250 ms so queued events and timers can update the labels before they
    // are searched.
    QTest::qWait(250);
    bool shown = false;
    for (auto *label : panel_.findChildren<QLabel *>())
        shown = shown || label->text().endsWith(QStringLiteral(" mA"));
    EXPECT_TRUE(shown);
    // A screenshot is written only when RX_SHOTS_DIR is set and not empty; the folder is created
    // first if missing.
    const QString shots = qEnvironmentVariable("RX_SHOTS_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        panel_.grab().save(shots + QStringLiteral("/bench-panel.png"));
    }
}
