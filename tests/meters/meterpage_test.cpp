/*
 * Tests the meter page on the ProgramRig bench. It covers what start-up reads from the adapter,
 * and how the ticks of the two 200 ms timers choose their commands from the selected tab and the
 * display text. It also covers how the write, single-write and capture buttons talk to the
 * adapter, and how replies land in the main window's fields.
 */
#include "programrig.h"

#include "meters/ui/meterpage.h"
#include "shell/stepstate.h"
#include "sim/simfaults.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace rx;
using namespace rx::shell;
using rx::meters::MeterPage;
using rx::testsupport::ProgramRig;

class Meters : public ::testing::Test {
protected:
    // rig is declared first, so the window and page references taken from it here are valid.
    Meters() : w(rig.window()), page(rig.app().meters()) {}

    // text and click look controls up on the main window by their object names.
    QLineEdit *text(const char *name) { return w.control<QLineEdit>(QString::fromLatin1(name)); }
    void click(const char *name) { w.control<QPushButton>(QString::fromLatin1(name))->click(); }
    // Clearing the log after startUp leaves each test's log holding only its own exchanges.
    void startConnected()
    {
        ASSERT_TRUE(w.startUp());
        rig.bench.adapter().clearLog();
    }
    // Sets an adapter value directly, as if the adapter had kept it.
    void adapterHas(const QString &assignment) { rig.bench.answer(assignment); }

    ProgramRig rig;
    frmTest &w;
    MeterPage &page;
};

TEST_F(Meters, StartUpReadsTheAmmeterThenTheVoltmeterAfterTheVersion)
{
    ASSERT_TRUE(w.startUp());
    // After VER come the ammeter's seven reads, A_ADL to AJZH, and then the voltmeter's seven,
    // V_ADL to VJZH, in the same order.
    const QStringList expected{QStringLiteral("VER"),   QStringLiteral("A_ADL"), QStringLiteral("A_ADH"),
                               QStringLiteral("A_DSL"), QStringLiteral("A_DSH"), QStringLiteral("A_ADP"),
                               QStringLiteral("AJZL"),  QStringLiteral("AJZH"),  QStringLiteral("V_ADL"),
                               QStringLiteral("V_ADH"), QStringLiteral("V_DSL"), QStringLiteral("V_DSH"),
                               QStringLiteral("V_ADP"), QStringLiteral("VJZL"),  QStringLiteral("VJZH")};
    EXPECT_EQ(rig.log(), expected);
    EXPECT_EQ(text("Text_bs_ajl")->text(), QStringLiteral("4.000"));
    EXPECT_EQ(text("Text_bs_ajh")->text(), QStringLiteral("20.000"));
    EXPECT_EQ(text("Text_bs_vjl")->text(), QStringLiteral("0.500"));
    EXPECT_EQ(text("Text_bs_vjh")->text(), QStringLiteral("4.500"));
    EXPECT_EQ(text("Text_A_DSH")->text(), QStringLiteral("20"));
    // The field is compared with the simulator's stored value, so it shows the reply text
    // unchanged.
    EXPECT_EQ(text("Text_V_ADL")->text(), rig.bench.adapter().storedValue(QStringLiteral("V_ADL")));
    for (GuardedTimer *t : {page.Timer_amp(), page.Timer_VOT()}) {
        EXPECT_TRUE(t->isRunning()) << t->objectName().toStdString();
        EXPECT_EQ(t->interval(), 200);
    }
    // w.control finds the page's timer by its object name, so both lookups reach the same timer.
    EXPECT_EQ(w.control<GuardedTimer>(QStringLiteral("Timer_amp")), page.Timer_amp());
}

TEST_F(Meters, TimersDoNotTickBeforeTheirFirstFullRead)
{
    // start before the first full read is ignored, so neither timer runs.
    page.Timer_amp()->start();
    page.Timer_VOT()->start();
    EXPECT_FALSE(page.Timer_amp()->isRunning());
    EXPECT_FALSE(page.Timer_VOT()->isRunning());
}

TEST_F(Meters, OnTheCalibrationPageTicksMeasureOnlyTheShownValue)
{
    startConnected();
    // Start-up leaves tab 1 selected; there each tick sends one ADP read, and with the output off
    // both displays read zero.
    ASSERT_EQ(w.selectedTab(), 1);
    page.Timer_VOT_Timer();
    page.Timer_amp_Timer();
    EXPECT_EQ(rig.log(), (QStringList{QStringLiteral("V_ADP"), QStringLiteral("A_ADP")}));
    EXPECT_EQ(text("Text_VOL")->text(), QStringLiteral("0.000V"));
    EXPECT_EQ(text("Text_AMP")->text(), QStringLiteral("0.000mA"));
    EXPECT_EQ(text("Text_V_ADP")->text(), QStringLiteral("0.000"));
}

TEST_F(Meters, OnTheAdapterPageTicksAlsoReadTheRawConverter)
{
    startConnected();
    w.selectTab(0);
    page.Timer_VOT_Timer();
    page.Timer_amp_Timer();
    // Tab 0 adds each meter's raw ADC read before its ADP read; the simulator's raw(0.0) is the
    // expected converter count at zero input.
    EXPECT_EQ(rig.log(), (QStringList{QStringLiteral("V_ADC"), QStringLiteral("V_ADP"), QStringLiteral("A_ADC"),
                                      QStringLiteral("A_ADP")}));
    EXPECT_EQ(text("Text_V_ADC")->text(), QString::number(rig.bench.adapter().voltmeter().raw(0.0)));
    EXPECT_EQ(text("Text_A_ADC")->text(), QString::number(rig.bench.adapter().ammeter().raw(0.0)));
}

TEST_F(Meters, SevenDashesInADisplayStopItsMeasurement)
{
    startConnected();
    // Seven dashes stop the ADP reads and leave the display as it is; on tab 0 only the ADC reads
    // still go out.
    text("Text_VOL")->setText(QStringLiteral("-------"));
    text("Text_AMP")->setText(QStringLiteral("-------"));
    page.Timer_VOT_Timer();
    page.Timer_amp_Timer();
    EXPECT_TRUE(rig.log().isEmpty());
    w.selectTab(0);
    page.Timer_VOT_Timer();
    page.Timer_amp_Timer();
    EXPECT_EQ(rig.log(), (QStringList{QStringLiteral("V_ADC"), QStringLiteral("A_ADC")}));
    EXPECT_EQ(text("Text_VOL")->text(), QStringLiteral("-------"));
    EXPECT_EQ(text("Text_AMP")->text(), QStringLiteral("-------"));

    // Six dashes are only a text: the meter goes on measuring.
    text("Text_AMP")->setText(QStringLiteral("------"));
    page.Timer_amp_Timer();
    // The next tick replaced the six dashes with a reading.
    EXPECT_EQ(text("Text_AMP")->text(), QStringLiteral("0.000mA"));
}

// The adapter shows its low true value while its output is off, so the
// stored point sets the reading the display receives.
TEST_F(Meters, LiveAmmeterAppliesItsDisplayLimits)
{
    startConnected();
    // Each case stores a low display point, and a tick then shows that reading through
    // ammeterDisplay, so 31.2 gives err in the field and errmA live.
    const std::tuple<const char *, const char *, const char *> cases[] = {{"W_A_DSL=12.3456", "12.346", "12.346mA"},
                                                                          {"W_A_DSL=0.008", "0.000", "0.000mA"},
                                                                          {"W_A_DSL=31.2", "err", "errmA"}};
    for (const auto &[assignment, field, live] : cases) {
        adapterHas(QString::fromLatin1(assignment));
        page.Timer_amp_Timer();
        EXPECT_EQ(text("Text_A_ADP")->text(), QString::fromLatin1(field)) << assignment;
        EXPECT_EQ(text("Text_AMP")->text(), QString::fromLatin1(live)) << assignment;
    }
    adapterHas(QStringLiteral("W_V_DSL=4.5"));
    page.Timer_VOT_Timer();
    EXPECT_EQ(text("Text_V_ADP")->text(), QStringLiteral("4.500"));
    EXPECT_EQ(text("Text_VOL")->text(), QStringLiteral("4.500V"));
}

TEST_F(Meters, AFailedMeasurementShowsErr)
{
    startConnected();
    rig.bench.adapter().faults().noReply = sim::AdapterFaults::Always;
    page.Timer_VOT_Timer();
    page.Timer_amp_Timer();
    // The field and the live display both show Err, without a unit.
    for (const char *name : {"Text_V_ADP", "Text_VOL", "Text_A_ADP", "Text_AMP"})
        EXPECT_EQ(text(name)->text(), QStringLiteral("Err")) << name;
}

TEST_F(Meters, FullWriteSendsTheFourPointsThenMakesThemPermanent)
{
    startConnected();
    text("Text_A_ADL")->setText(QStringLiteral("60"));
    text("Text_A_ADH")->setText(QStringLiteral("39000"));
    text("Text_A_DSL")->setText(QStringLiteral("0.5"));
    text("Text_A_DSH")->setText(QStringLiteral("19.5"));
    const qint64 t0 = rig.clock().nowMs();
    // Command_A_WRITE sends the four ammeter points as typed and then A_V_SAVE!; the fields then
    // show the values the adapter stored.
    click("Command_A_WRITE");

    EXPECT_EQ(rig.log(),
              (QStringList{QStringLiteral("W_A_ADL=60"), QStringLiteral("W_A_ADH=39000"), QStringLiteral("W_A_DSL=0.5"),
                           QStringLiteral("W_A_DSH=19.5"), QStringLiteral("A_V_SAVE!")}));
    EXPECT_EQ(w.statusText(), QStringLiteral("SAVE_OK"));
    EXPECT_EQ(text("Text_A_DSL")->text(), rig.bench.adapter().storedValue(QStringLiteral("A_DSL")));
    EXPECT_TRUE(rig.bench.adapter().isSaved(QStringLiteral("A_ADH")));
    EXPECT_GE(rig.clock().nowMs() - t0, 100);
}

TEST_F(Meters, FullWriteSavesEvenWhenSingleWritesFailed)
{
    startConnected();
    // With the adapter's noReply fault set to 4, the single writes fail and their fields show Err,
    // yet the save is still sent last and reports SAVE_OK.
    rig.bench.adapter().faults().noReply = 4;
    click("Command_V_WRITE");
    EXPECT_EQ(rig.log().last(), QStringLiteral("A_V_SAVE!"));
    EXPECT_EQ(text("Text_V_ADL")->text(), QStringLiteral("Err"));
    EXPECT_EQ(text("Text_V_DSH")->text(), QStringLiteral("Err"));
    EXPECT_EQ(w.statusText(), QStringLiteral("SAVE_OK"));
}

TEST_F(Meters, SingleWritesSendOneValueWithoutMakingItPermanent)
{
    startConnected();
    text("Text_V_DSH")->setText(QStringLiteral("9.5"));
    click("Command_WR_V_DSH");
    // Only the one W_ write goes out. The field then shows the adapter's stored value, "9.500",
    // and no save follows, so isSaved stays false.
    EXPECT_EQ(rig.log(), QStringList{QStringLiteral("W_V_DSH=9.5")});
    EXPECT_EQ(text("Text_V_DSH")->text(), rig.bench.adapter().storedValue(QStringLiteral("V_DSH")));
    EXPECT_EQ(text("Text_V_DSH")->text(), QStringLiteral("9.500"));
    EXPECT_FALSE(rig.bench.adapter().isSaved(QStringLiteral("V_DSH")));
}

TEST_F(Meters, CapturesPutTheRawReadingIntoTheirPoint)
{
    startConnected();
    const std::tuple<const char *, const char *, const char *> cases[] = {{"Command_CJ_A_ADL", "A_ADC", "Text_A_ADL"},
                                                                          {"Command_CJ_A_ADH", "A_ADC", "Text_A_ADH"},
                                                                          {"Command_CJ_V_ADL", "V_ADC", "Text_V_ADL"},
                                                                          {"Command_CJ_V_ADH", "V_ADC", "Text_V_ADH"}};
    for (const auto &[button, command, field] : cases) {
        rig.bench.adapter().clearLog();
        // "x" makes sure the field's text comes from the capture and not from start-up.
        text(field)->setText(QStringLiteral("x"));
        click(button);
        EXPECT_EQ(rig.log(), QStringList{QString::fromLatin1(command)}) << button;
        // Commands starting with A belong to the ammeter and the rest to the voltmeter; raw(0.0)
        // is each meter's count at zero input.
        const auto &meter =
            QByteArray(command).startsWith('A') ? rig.bench.adapter().ammeter() : rig.bench.adapter().voltmeter();
        EXPECT_EQ(text(field)->text(), QString::number(meter.raw(0.0))) << button;
    }
}

TEST_F(Meters, AConnectThatFindsNoAdapterLeavesTheMetersStopped)
{
    startConnected();
    rig.bench.adapter().faults().noReply = sim::AdapterFaults::Always;
    // Command_LJ_EVM sends only VER; with no reply the meters stay off, which shows as disabled
    // timers and not merely stopped ones.
    click("Command_LJ_EVM");
    EXPECT_EQ(rig.log(), QStringList{QStringLiteral("VER")});
    EXPECT_FALSE(page.Timer_amp()->isEnabled());
    EXPECT_FALSE(page.Timer_VOT()->isEnabled());
}
