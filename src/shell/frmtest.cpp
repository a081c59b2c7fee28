/*
 * The main window. The constructor builds the client area, the layout and the controls, wires the
 * handlers and attaches the status relay. startUp() runs the numbered start steps in order. The
 * handlers cover connecting to the adapter, the port list, raw link commands and skins. Every
 * resize of the client area applies the layout again. The idle hooks set by attachIdleHooks are
 * cleared again when the window is destroyed.
 */
#include "shell/frmtest.h"

#include "common/clock.h"
#include "link/linkkeys.h"
#include "shell/designgrid.h"
#include "shell/stepstate.h"
#include "shell/tabcontrol.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace rx::shell {

frmTest::frmTest(const ShellServices &services, QWidget *parent)
    : QMainWindow(parent), services_(services), skins_(services.skinFolder, services.programFolder),
      client_(new QWidget), layout_(client_)
{
    setObjectName(QStringLiteral("frmTest"));
    // The RAM image is built from the program profile.
    state_.ram_image = chip::RamImage(services_.profile);
    setWindowTitle(startCaption);
    SkinChooser::applyCommonRules();
    setCentralWidget(client_);
    client_->resize(design::clientArea);
    buildWindow();
    // The status bar's height is added, so the client area keeps its designed size.
    resize(design::clientArea.width(), design::clientArea.height() + StatusBar1->sizeHint().height());
    wireHandlers();
    services_.status.attach(this);
    // The filter catches client-area resizes for applyLayout().
    client_->installEventFilter(this);
}

frmTest::~frmTest()
{
    // The relay and the idle hooks are detached, so the link and the clock stop calling into this
    // window once it is gone.
    services_.status.attach(nullptr);
    services_.link.setIdleHook({});
    if (idleClock_)
        idleClock_->setIdleHook({});
}

void frmTest::attachIdleHooks(SystemClock *clock)
{
    // The link and the clock get the same guard hook; the clock is remembered so the destructor
    // can clear its hook.
    services_.link.setIdleHook(guard_.idleHook());
    idleClock_ = clock;
    if (clock)
        clock->setIdleHook(guard_.idleHook());
}

bool frmTest::startUp()
{
    // 1. The designed layout, before anything changes it.
    layout_.Save_Layout();
    if (showOnStartUp_) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect centred(QPoint(), size());
            centred.moveCenter(screen->availableGeometry().center());
            setGeometry(centred);
        }
        showMaximized();
    }

    // 2.-3. Skin list, the saved choice in the box, the default skin in force.
    {
        // Signals are blocked so that refilling the list does not run the skin handler. Index -1
        // leaves nothing chosen.
        const QSignalBlocker block(ComboBox_pifu);
        ComboBox_pifu->clear();
        ComboBox_pifu->addItems(SkinChooser::skinNames);
        ComboBox_pifu->setCurrentIndex(-1);
    }
    loadSavedSkinName();
    // The default skin is put in force even when a saved name is shown in the box.
    skins_.attach(SkinChooser::defaultSkin);

    // 4. The scrambler's key tables.
    services_.link.setKeys(LinkKeys::standard());

    // 5. Option lists and the register grid; the calibration page in front.
    for (const auto &fill : hooks_.fillLists)
        fill();
    selectTab(1);

    // 6.-7. The record database and the saved settings.
    if (hooks_.openRecordStore && !hooks_.openRecordStore()) {
        services_.prompt.message(filesMissing);
        return false;
    }
    if (hooks_.loadSettingsRecord)
        hooks_.loadSettingsRecord();

    // 8. Connect; then the program's own re-selection of the saved output.
    Command_LJ_EVM_Click();
    // Reselection needs a connection, the profile flag and the hook.
    if (connected_ && services_.profile.reselectOutputAtStartup && hooks_.reselectOutput)
        hooks_.reselectOutput();

    // 9. A failed connect keeps its text in view rather than hiding it.
    if (connected_)
        showStatus(parametersLoaded);
    return true;
}

void frmTest::loadSavedSkinName()
{
    const auto saved = skins_.savedChoice();
    if (!saved)
        return;
    const QSignalBlocker block(ComboBox_pifu);
    ComboBox_pifu->setCurrentIndex(ComboBox_pifu->findText(*saved));
}

void frmTest::showStatus(const QString &text)
{
    statusPanel_->setText(text);
    emit statusShown(text);
}

QString frmTest::statusText() const
{
    return statusPanel_->text();
}

QWidget *frmTest::page(int index) const
{
    return SSTab1->page(index);
}

int frmTest::selectedTab() const
{
    return SSTab1->currentIndex();
}

void frmTest::selectTab(int index)
{
    SSTab1->setCurrentIndex(index);
}

QGroupBox *frmTest::stepFrame(int step) const
{
    // Steps 1 to 8 map to these frame names in order; any other step gives nullptr.
    static const char *const names[] = {"Frame_0(0)", "Frame_2", "Frame_0(1)", "Frame6",
                                        "Frame_3",    "Frame1",  "Frame_4",    "Frame4"};
    if (step < 1 || step > 8)
        return nullptr;
    return control<QGroupBox>(QString::fromLatin1(names[step - 1]));
}

void frmTest::wireHandlers()
{
    // A button that is not found by name is simply left unwired.
    auto onClick = [this](const char *name, void (frmTest::*handler)()) {
        if (auto *b = control<QPushButton>(QString::fromLatin1(name)))
            connect(b, &QPushButton::clicked, this, handler);
    };
    onClick("Command_LJ_EVM", &frmTest::Command_LJ_EVM_Click);
    onClick("Command1_find_com", &frmTest::Command1_find_com_Click);
    onClick("Command_D_SEND", &frmTest::Command_D_SEND_Click);
    onClick("Command_Engineering", &frmTest::Command_Engineering_Click);
    onClick("Command_un_eng", &frmTest::Command_un_eng_Click);
    onClick("Command2", &frmTest::Command2_Click);
    onClick("Command1", &frmTest::Command1_Click);
    connect(Com, &QComboBox::currentIndexChanged, this, &frmTest::Com_Click);
    // The operator's choice, even of the item already shown: the saved skin
    // takes effect when it is chosen again.
    connect(ComboBox_pifu, &QComboBox::activated, this, &frmTest::ComboBox_pifu_Click);
}

// --- Adapter link -----------------------------------------------------------

void frmTest::Command_LJ_EVM_Click()
{
    // The title shows the base caption while connecting and then the result's caption.
    setWindowTitle(AdapterConnector::captionBase);
    const AdapterConnector::Result result = services_.connector.connect();
    // The port list is refreshed whether or not the connection succeeded.
    refreshComList();
    setWindowTitle(result.caption);
    connected_ = result.connected;
    if (result.connected) {
        Frame_2->setEnabled(true);
        setStepState(Command_LJ_EVM, StepState::Done);
        emit adapterConnected();
    } else {
        setStepState(Command_LJ_EVM, StepState::Face);
    }
}

void frmTest::Command1_find_com_Click()
{
    services_.connector.findPorts();
    refreshComList();
}

void frmTest::refreshComList()
{
    // Blocking signals keeps the refill from calling Com_Click and selecting an entry.
    const QSignalBlocker block(Com);
    Com->clear();
    Com->addItems(services_.connector.entries());
    Com->setCurrentIndex(services_.connector.selectedIndex());
}

void frmTest::Com_Click()
{
    // An empty list gives index -1, so no entry is selected.
    if (Com->currentIndex() >= 0)
        services_.connector.selectEntry(Com->currentText());
}

void frmTest::Command_D_SEND_Click()
{
    Text_d_recv->clear();
    // The repaint shows the cleared box before Comm_Send runs.
    Text_d_recv->repaint();
    Text_d_recv->setText(services_.link.Comm_Send(Text_d_send->text(), 500));
}

void frmTest::Command_Engineering_Click()
{
    services_.link.Comm_Send(QStringLiteral("EGR"), 200);
}

void frmTest::Command_un_eng_Click()
{
    services_.link.Comm_Send(QStringLiteral("UNEGR"), 200);
}

void frmTest::Command2_Click()
{
    services_.link.Comm_Send(QStringLiteral("OWISTART"), 500);
}

// --- Skins ------------------------------------------------------------------

void frmTest::ComboBox_pifu_Click()
{
    const QString name = ComboBox_pifu->currentText();
    // An empty name is ignored, so nothing is attached or saved.
    if (name.isEmpty())
        return;
    skins_.attach(name);
    skins_.saveChoice(name);
}

void frmTest::Command1_Click()
{
    // The skin file is the name typed in Text_PIFU plus ".she". This choice is not saved.
    skins_.attach(Text_PIFU->text() + QStringLiteral(".she"));
}

// --- Window events ----------------------------------------------------------

void frmTest::applyLayout()
{
    layout_.Apply_Layout();
    // The tab pages are switched after the layout is applied, and listeners hear of it only after
    // both.
    SSTab1->switchPages();
    emit layoutApplied();
}

bool frmTest::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == client_ && event->type() == QEvent::Resize)
        applyLayout();
    return QMainWindow::eventFilter(watched, event);
}

void frmTest::closeEvent(QCloseEvent *event)
{
    // When the guard defers the close, the event is left unaccepted and the program keeps running.
    if (guard_.deferClose(this, event))
        return;
    event->accept();
    // Closing the main window ends the program, whatever else is open.
    QCoreApplication::quit();
}

} // namespace rx::shell
