/*
 * Drives the Form1_moren window through the ProgramRig and its simulated adapter. Opening it from
 * the main window's Command_tuoji button reads six stored points into its fields, and its write
 * button sends them back and saves. Closing it reads the meters into the main window again and
 * restarts the ammeter timer.
 */
#include "programrig.h"

#include "meters/ui/form1moren.h"
#include "meters/ui/meterpage.h"
#include "sim/simfaults.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace rx;
using namespace rx::shell;
using rx::meters::Form1_moren;
using rx::meters::MeterPage;
using rx::testsupport::ProgramRig;

namespace {

// The six reads in the order the form sends them, which matches the field order of fieldTexts.
const QStringList readCommands{QStringLiteral("AJZL"), QStringLiteral("AJZM"), QStringLiteral("AJZH"),
                               QStringLiteral("VJZL"), QStringLiteral("VJZM"), QStringLiteral("VJZH")};

QStringList fieldTexts(const Form1_moren &form)
{
    QStringList out;
    for (int i = 0; i < 3; ++i)
        out << form.Text1_ajz(i)->text();
    for (int i = 0; i < 3; ++i)
        out << form.Text1_vjz(i)->text();
    return out;
}

} // namespace

class ToolDefaults : public ::testing::Test {
protected:
    // rig is declared before w and page, so it already exists when these references are taken from
    // it.
    ToolDefaults() : w(rig.window()), page(rig.app().meters()) {}

    // The log is cleared after startUp, so rig.log() holds only what opening the form sent.
    Form1_moren &open()
    {
        EXPECT_TRUE(w.startUp());
        rig.bench.adapter().clearLog();
        w.control<QPushButton>(QStringLiteral("Command_tuoji"))->click();
        Form1_moren *form = page.toolDefaults();
        EXPECT_NE(form, nullptr);
        return *form;
    }

    ProgramRig rig;
    frmTest &w;
    MeterPage &page;
};

TEST_F(ToolDefaults, OpensBesideTheMainWindowAndReadsTheSixPoints)
{
    Form1_moren &form = open();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isModal());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("工具默认设置"));
    EXPECT_EQ(rig.log(), readCommands);
    EXPECT_EQ(fieldTexts(form),
              (QStringList{QStringLiteral("4.000"), QStringLiteral("12.000"), QStringLiteral("20.000"),
                           QStringLiteral("0.500"), QStringLiteral("2.500"), QStringLiteral("4.500")}));

    // Asking again brings the open window forward without reading again.
    w.control<QPushButton>(QStringLiteral("Command_tuoji"))->click();
    EXPECT_EQ(page.toolDefaults(), &form);
    EXPECT_EQ(rig.log(), readCommands);
}

TEST_F(ToolDefaults, WritesTheSixPointsInOrderAndConfirmsTheSave)
{
    Form1_moren &form = open();
    rig.bench.adapter().clearLog();
    // Typed texts go out as typed ("11", "4.8") and untouched fields go out as shown; the save
    // follows the six writes, and afterwards the field shows "11" as "11.000".
    form.Text1_ajz(1)->setText(QStringLiteral("11"));
    form.Text1_vjz(2)->setText(QStringLiteral("4.8"));
    form.findChild<QPushButton *>(QStringLiteral("Command_wr_jz"))->click();

    EXPECT_EQ(rig.log(),
              (QStringList{QStringLiteral("AJZL=4.000"), QStringLiteral("AJZM=11"), QStringLiteral("AJZH=20.000"),
                           QStringLiteral("VJZL=0.500"), QStringLiteral("VJZM=2.500"), QStringLiteral("VJZH=4.8"),
                           QStringLiteral("A_V_SAVE!")}));
    EXPECT_EQ(form.Text1_ajz(1)->text(), QStringLiteral("11.000"));
    EXPECT_EQ(w.statusText(), QStringLiteral("SAVE_OK"));
    EXPECT_EQ(rig.prompt.messages, QStringList{Form1_moren::savedMessage});
    EXPECT_TRUE(rig.bench.adapter().isSaved(QStringLiteral("VJZH")));
    EXPECT_EQ(rig.bench.adapter().storedValue(QStringLiteral("VJZH")), QStringLiteral("4.800"));
}

TEST_F(ToolDefaults, AFailedSaveIsReported)
{
    Form1_moren &form = open();
    rig.bench.adapter().faults().noReply = sim::AdapterFaults::Always;
    // This calls the handler directly rather than through the button; with no replies, all six
    // writes and the save fail.
    form.Command_wr_jz_Click();
    EXPECT_EQ(fieldTexts(form), QStringList(6, QStringLiteral("Err")));
    EXPECT_EQ(w.statusText(), QStringLiteral("Err"));
    EXPECT_EQ(rig.prompt.messages, QStringList{Form1_moren::saveFailedMessage});
}

TEST_F(ToolDefaults, ClosingUnwrittenEditsLeavesTheAdapterAndRefreshesTheMainWindow)
{
    Form1_moren &form = open();
    form.Text1_ajz(0)->setText(QStringLiteral("5"));
    w.control<QLineEdit>(QStringLiteral("Text_bs_ajl"))->setText(QStringLiteral("edited"));
    rig.bench.adapter().clearLog();
    // The form is deleted later, so DeferredDelete events must be delivered before toolDefaults
    // returns nullptr.
    form.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(page.toolDefaults(), nullptr);
    EXPECT_EQ(rig.log().first(), QStringLiteral("A_ADL"));
    EXPECT_EQ(rig.log().last(), QStringLiteral("VJZH"));
    // Fourteen commands are the start-up read list without its VER, from A_ADL to VJZH; the edit
    // to "5" is never sent, so AJZL stays "4.000".
    EXPECT_EQ(rig.log().size(), 14);
    EXPECT_EQ(rig.bench.adapter().storedValue(QStringLiteral("AJZL")), QStringLiteral("4.000"));
    EXPECT_EQ(w.control<QLineEdit>(QStringLiteral("Text_bs_ajl"))->text(), QStringLiteral("4.000"));
    EXPECT_TRUE(page.Timer_amp()->isRunning());
}

TEST_F(ToolDefaults, WithoutAnAnsweringAdapterEveryFieldShowsErrAfterItsTimeOut)
{
    rig.bench.adapter().faults().noReply = sim::AdapterFaults::Always;
    ASSERT_TRUE(w.startUp());
    const qint64 t0 = rig.clock().nowMs();
    page.Command_tuoji_Click();
    ASSERT_NE(page.toolDefaults(), nullptr);
    EXPECT_EQ(fieldTexts(*page.toolDefaults()), QStringList(6, QStringLiteral("Err")));
    // Six reads, each waiting out a time-out of at least 400 ms on the virtual clock.
    EXPECT_GE(rig.clock().nowMs() - t0, 6 * 400);
}
