/*
 * Builds the two meter-calibration frames on the first page, one for the ammeter (prefix "A_") and
 * one for the voltmeter ("V_"), connects their buttons by object name, and runs one live timer per
 * meter. Every field and command name joins the prefix with a point name: "Text_A_ADL" shows what
 * command "A_ADL" returns, and "W_A_ADL=value" writes it. A full read fills the fields and
 * restarts the meter's timer. Each tick reads the raw ADC value and the measured value, then
 * formats the measured value for the page and the live display.
 */
#include "meters/ui/meterpage.h"

#include "link/commands.h"
#include "meters/meterformat.h"
#include "meters/ui/form1moren.h"
#include "shell/controls.h"
#include "shell/designgrid.h"
#include "shell/frmtest.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace rx::meters {

using namespace shell::controls;

namespace {
// Top of row i (ADC, ADL, ADH, DSL, DSH, value) in a meter frame.
int rowTop(int i)
{
    // Rows are 80 pixels apart starting at 34: row 0 at 34, row 5 at 434.
    return 34 + i * 80;
}
} // namespace

MeterPage::MeterPage(shell::frmTest &window) : window_(window), link_(window.services().link)
{
    QWidget *area = window.clientArea();
    // Aggregate initialisation fills Meter's members in their declared order; the two numbers are
    // this meter's timing values in milliseconds.
    ammeter_ = {QStringLiteral("A_"),
                QStringLiteral("Text_bs_ajl"),
                QStringLiteral("Text_bs_ajh"),
                QStringLiteral("AJZL"),
                QStringLiteral("AJZH"),
                QStringLiteral("Text_AMP"),
                300,
                400,
                new shell::GuardedTimer(window.guard(), QStringLiteral("Timer_amp"), area)};
    voltmeter_ = {QStringLiteral("V_"),
                  QStringLiteral("Text_bs_vjl"),
                  QStringLiteral("Text_bs_vjh"),
                  QStringLiteral("VJZL"),
                  QStringLiteral("VJZH"),
                  QStringLiteral("Text_VOL"),
                  400,
                  500,
                  new shell::GuardedTimer(window.guard(), QStringLiteral("Timer_VOT"), area)};
    // Each timer's timeout runs that meter's tick.
    connect(ammeter_.timer, &shell::GuardedTimer::timeout, this, &MeterPage::Timer_amp_Timer);
    connect(voltmeter_.timer, &shell::GuardedTimer::timeout, this, &MeterPage::Timer_VOT_Timer);

    buildFrame(ammeter_, 9, QStringLiteral("调试器内部电流表校准"), QStringLiteral("电流:"),
               shell::design::ammeterFrame);
    buildFrame(voltmeter_, 10, QStringLiteral("调试器内部电压表校准"), QStringLiteral("电压:"),
               shell::design::voltmeterFrame);

    // Buttons are found by the names buildFrame gave them; a name with no button is skipped
    // without a connection.
    wire(QStringLiteral("Command_A_READ"), &MeterPage::Command_A_READ_Click);
    wire(QStringLiteral("Command_V_READ"), &MeterPage::Command_V_READ_Click);
    wire(QStringLiteral("Command_A_WRITE"), &MeterPage::Command_A_WRITE_Click);
    wire(QStringLiteral("Command_V_WRITE"), &MeterPage::Command_V_WRITE_Click);
    wire(QStringLiteral("Command_CJ_A_ADL"), &MeterPage::Command_CJ_A_ADL_Click);
    wire(QStringLiteral("Command_CJ_A_ADH"), &MeterPage::Command_CJ_A_ADH_Click);
    wire(QStringLiteral("Command_CJ_V_ADL"), &MeterPage::Command_CJ_V_ADL_Click);
    wire(QStringLiteral("Command_CJ_V_ADH"), &MeterPage::Command_CJ_V_ADH_Click);
    wire(QStringLiteral("Command_WR_A_ADL"), &MeterPage::Command_WR_A_ADL_Click);
    wire(QStringLiteral("Command_WR_A_ADH"), &MeterPage::Command_WR_A_ADH_Click);
    wire(QStringLiteral("Command_WR_A_DSL"), &MeterPage::Command_WR_A_DSL_Click);
    wire(QStringLiteral("Command_WR_A_DSH"), &MeterPage::Command_WR_A_DSH_Click);
    wire(QStringLiteral("Command_WR_V_ADL"), &MeterPage::Command_WR_V_ADL_Click);
    wire(QStringLiteral("Command_WR_V_ADH"), &MeterPage::Command_WR_V_ADH_Click);
    wire(QStringLiteral("Command_WR_V_DSL"), &MeterPage::Command_WR_V_DSL_Click);
    wire(QStringLiteral("Command_WR_V_DSH"), &MeterPage::Command_WR_V_DSH_Click);
    wire(QStringLiteral("Command_tuoji"), &MeterPage::Command_tuoji_Click);

    // A connect reads both meters, the ammeter first; its port search stops them.
    connect(&window, &shell::frmTest::adapterConnected, this, [this] {
        Command_A_READ_Click();
        Command_V_READ_Click();
    });
    // Cleared in the destructor, so the connector never calls into a destroyed page.
    window.services().connector.stopMeterTimers = [this] {
        ammeter_.timer->stop();
        voltmeter_.timer->stop();
    };
}

MeterPage::~MeterPage()
{
    window_.services().connector.stopMeterTimers = nullptr;
    // A tool-defaults window that is still open is deleted along with the page.
    delete toolDefaults_.data();
}

void MeterPage::buildFrame(Meter &meter, int index, const QString &caption, const QString &valueCaption, QRect place)
{
    const QString p = meter.prefix;
    // The frame is number 9 or 10 of the Frame0 group on page 0, placed where the caller's design
    // rectangle says.
    auto *frame = shell::controls::frame(window_.page(0), element(QStringLiteral("Frame0"), index), caption, place);
    const QString writeLow = QStringLiteral("写入零位电流值");
    const QString writeHigh = QStringLiteral("写入满位电流值");
    struct Row {
        QString point;
        QString caption;
    };
    const Row rows[] = {
        {QStringLiteral("ADC"), QStringLiteral("ADC:")}, {QStringLiteral("ADL"), QStringLiteral("ADL:")},
        {QStringLiteral("ADH"), QStringLiteral("ADH:")}, {QStringLiteral("DSL"), QStringLiteral("DSL:")},
        {QStringLiteral("DSH"), QStringLiteral("DSH:")}, {QStringLiteral("ADP"), valueCaption}};
    // Six rows of label and meter field; the last row, ADP, takes the meter's own caption, and
    // field names such as Text_A_ADC follow the prefix.
    for (int i = 0; i < 6; ++i) {
        const int y = rowTop(i);
        const QString name = QStringLiteral("Text_") + p + rows[i].point;
        label(frame, QStringLiteral("Label_") + name, rows[i].caption, QRect(10, y, 52, 32));
        meterText(frame, name, QRect(66, y, 150, 32));
    }
    // Capture and write buttons sit on the ADL and ADH rows, and single wide write buttons on the
    // DSL and DSH rows; names such as Command_CJ_A_ADL match the ones wire looks up.
    auto twoButtons = [&](const QString &point, int y, const QString &captureCaption, const QString &writeCaption) {
        button(frame, QStringLiteral("Command_CJ_") + p + point, captureCaption, QRect(228, y, 92, 32));
        button(frame, QStringLiteral("Command_WR_") + p + point, writeCaption, QRect(328, y, 100, 32));
    };
    twoButtons(QStringLiteral("ADL"), rowTop(1), QStringLiteral("采集L"), QStringLiteral("写入L"));
    twoButtons(QStringLiteral("ADH"), rowTop(2), QStringLiteral("采集H"), QStringLiteral("写入H"));
    button(frame, QStringLiteral("Command_WR_") + p + QStringLiteral("DSL"), writeLow, QRect(228, rowTop(3), 200, 32));
    button(frame, QStringLiteral("Command_WR_") + p + QStringLiteral("DSH"), writeHigh, QRect(228, rowTop(4), 200, 32));
    const int bottom = place.height() - 58;
    // p.left(1) gives "A" or "V", so the ammeter's bottom buttons are Command_A_READ and
    // Command_A_WRITE.
    button(frame, QStringLiteral("Command_") + p.left(1) + QStringLiteral("_READ"), QStringLiteral("全读"),
           QRect(12, bottom, 204, 44));
    button(frame, QStringLiteral("Command_") + p.left(1) + QStringLiteral("_WRITE"), QStringLiteral("全写/保存"),
           QRect(228, bottom, 200, 44));
}

void MeterPage::wire(const QString &name, void (MeterPage::*handler)())
{
    if (auto *b = window_.control<QPushButton>(name))
        connect(b, &QPushButton::clicked, this, handler);
}

// Controls are looked up by name on each call rather than stored.
QLineEdit *MeterPage::field(const Meter &meter, const QString &point) const
{
    return windowText(QStringLiteral("Text_") + meter.prefix + point);
}

QLineEdit *MeterPage::windowText(const QString &name) const
{
    return window_.control<QLineEdit>(name);
}

// --- Full read and write ----------------------------------------------------

void MeterPage::fullRead(Meter &meter)
{
    const QString points[] = {QStringLiteral("ADL"), QStringLiteral("ADH"), QStringLiteral("DSL"),
                              QStringLiteral("DSH"), QStringLiteral("ADP")};
    bool first = true;
    for (const QString &point : points) {
        // Only the first exchange of a full read waits firstReadMs; the others wait 400 ms.
        const int timeout = first ? meter.firstReadMs : 400;
        first = false;
        field(meter, point)->setText(link_.Comm_Send(meter.prefix + point, timeout));
    }
    // Writing the range fields raises their own change handling.
    windowText(meter.rangeLow)->setText(link_.Comm_Send(meter.targetLow, 400));
    windowText(meter.rangeHigh)->setText(link_.Comm_Send(meter.targetHigh, 400));
    // Every full read restarts the live timer at tickIntervalMs; this is how an adapter connection
    // or the closing of the tool-defaults window resumes the meters.
    meter.timer->setInterval(tickIntervalMs);
    meter.timer->start();
}

void MeterPage::fullWrite(Meter &meter)
{
    // Only the four stored points are written; ADC and ADP are left out.
    for (const QString &point :
         {QStringLiteral("ADL"), QStringLiteral("ADH"), QStringLiteral("DSL"), QStringLiteral("DSH")})
        writePoint(meter, point);
    // The save reply goes to the status bar; unlike the tool-defaults window, no message follows.
    window_.showStatus(link_.Comm_Send(cmd::SaveAdapter, 400));
    window_.services().clock.sleepMs(100);
}

void MeterPage::writePoint(Meter &meter, const QString &point)
{
    QLineEdit *f = field(meter, point);
    // For an ammeter ADL field holding 1234 this sends "W_A_ADL=1234", and the field then shows
    // the adapter's reply in place of the typed text.
    f->setText(link_.Comm_Send(QStringLiteral("W_") + meter.prefix + point + QLatin1Char('=') + f->text(), 400));
}

void MeterPage::capture(Meter &meter, const QString &point)
{
    // Capturing copies the current raw reading, from "A_ADC" or "V_ADC", into the ADL or ADH field
    // without writing it; the matching write button sends it.
    field(meter, point)->setText(link_.Comm_Send(meter.prefix + QStringLiteral("ADC"), 400));
}

void MeterPage::Command_A_READ_Click()
{
    fullRead(ammeter_);
}
void MeterPage::Command_V_READ_Click()
{
    fullRead(voltmeter_);
}
void MeterPage::Command_A_WRITE_Click()
{
    fullWrite(ammeter_);
}
void MeterPage::Command_V_WRITE_Click()
{
    fullWrite(voltmeter_);
}
// The ammeter's low capture does what its three twins do.
void MeterPage::Command_CJ_A_ADL_Click()
{
    capture(ammeter_, QStringLiteral("ADL"));
}
void MeterPage::Command_CJ_A_ADH_Click()
{
    capture(ammeter_, QStringLiteral("ADH"));
}
void MeterPage::Command_CJ_V_ADL_Click()
{
    capture(voltmeter_, QStringLiteral("ADL"));
}
void MeterPage::Command_CJ_V_ADH_Click()
{
    capture(voltmeter_, QStringLiteral("ADH"));
}
void MeterPage::Command_WR_A_ADL_Click()
{
    writePoint(ammeter_, QStringLiteral("ADL"));
}
void MeterPage::Command_WR_A_ADH_Click()
{
    writePoint(ammeter_, QStringLiteral("ADH"));
}
void MeterPage::Command_WR_A_DSL_Click()
{
    writePoint(ammeter_, QStringLiteral("DSL"));
}
void MeterPage::Command_WR_A_DSH_Click()
{
    writePoint(ammeter_, QStringLiteral("DSH"));
}
void MeterPage::Command_WR_V_ADL_Click()
{
    writePoint(voltmeter_, QStringLiteral("ADL"));
}
void MeterPage::Command_WR_V_ADH_Click()
{
    writePoint(voltmeter_, QStringLiteral("ADH"));
}
void MeterPage::Command_WR_V_DSL_Click()
{
    writePoint(voltmeter_, QStringLiteral("DSL"));
}
void MeterPage::Command_WR_V_DSH_Click()
{
    writePoint(voltmeter_, QStringLiteral("DSH"));
}

// --- Live meters ------------------------------------------------------------

void MeterPage::tick(Meter &meter, bool ammeter)
{
    // The raw reading only while the adapter page is in front.
    if (window_.selectedTab() == 0)
        field(meter, QStringLiteral("ADC"))
            ->setText(link_.Comm_Send(meter.prefix + QStringLiteral("ADC"), meter.tickMs));
    // Setting the live display to skipLive stops the value reading, but the ADC reading above
    // still runs.
    QLineEdit *live = windowText(meter.liveDisplay);
    if (live->text() == skipLive)
        return;
    const QString reply = link_.Comm_Send(meter.prefix + QStringLiteral("ADP"), meter.tickMs);
    // Both readings wait up to tickMs; the ammeter's formatting also turns 0.01 mA or less into
    // 0.000 and above 30 mA into err.
    const MeterDisplay shown = ammeter ? ammeterDisplay(reply) : voltmeterDisplay(reply);
    field(meter, QStringLiteral("ADP"))->setText(shown.field);
    live->setText(shown.live);
}

// The voltmeter's tick runs the same steps with voltmeter formatting.
void MeterPage::Timer_amp_Timer()
{
    tick(ammeter_, true);
}
void MeterPage::Timer_VOT_Timer()
{
    tick(voltmeter_, false);
}

// --- Tool defaults ----------------------------------------------------------

void MeterPage::Command_tuoji_Click()
{
    // A window already open is brought to the front instead of a second one being made.
    if (toolDefaults_) {
        toolDefaults_->raise();
        toolDefaults_->activateWindow();
        return;
    }
    toolDefaults_ = new Form1_moren(window_);
    // Closing it makes the main window read both meters again.
    connect(toolDefaults_, &Form1_moren::unloaded, this, [this] {
        Command_A_READ_Click();
        Command_V_READ_Click();
    });
    // Opening centres the window on the main window and reads the six target points at once.
    toolDefaults_->open();
}

} // namespace rx::meters
