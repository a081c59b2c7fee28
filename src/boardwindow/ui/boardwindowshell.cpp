/*
 * Builds the window frame every board window shares and passes its Qt events to the derived
 * window. The constructor sets up the client area, its proportional layout, the operator view and
 * the board access over the main window's link and register image. The derived window then places
 * its controls and calls finishBuilding for the progress bar, status panels and timers. After that
 * it records the layout and wires handlers through the on* methods. Client resizes reapply the
 * layout, activation starts or stops Timer1, and a close first asks the main window's guard.
 */
#include "boardwindow/ui/boardwindowshell.h"

#include "boardwindow/boardcontrols.h"
#include "shell/frmtest.h"
#include "shell/guardedtimer.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

namespace rx::boardwindow::ui {

namespace {
constexpr int timer1IntervalMs = 300;
constexpr int statusPanelWidth = 120; // panels 2 and 3
} // namespace

// Members initialise in declaration order, and this list relies on it: layout_ needs client_, and
// board_ is built on owi_. The view's closures read the members when they are called, so from then
// on they return the progress bar that finishBuilding makes later.
BoardWindowShell::BoardWindowShell(shell::frmTest &main, const QString &objectName, const QString &caption,
                                   QSize designSize, QWidget *parent)
    : QMainWindow(parent), main_(main), client_(new QWidget), layout_(client_),
      view_(shell::WindowOperatorView::Surface{
          [this] { return client_; }, [this](const QString &text) { showStatus(text); },
          [this] { return statusText(); }, [this] { return ProgressBar1; }, &main.services().prompt, &main.guard()}),
      owi_(main.services().link, main.state().ram_image), board_(owi_)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setCentralWidget(client_);
    client_->resize(designSize);
    // The window filters its own client area so that the client's resize events reach eventFilter.
    client_->installEventFilter(this);
}

BoardWindowShell::~BoardWindowShell() = default;

BoardSession BoardWindowShell::session(std::function<QString(int)> itemName, int typeCode)
{
    shell::ProgramState &state = main_.state();
    shell::frmTest &main = main_;
    return BoardSession{view_,
                        board_,
                        main.services().link,
                        main.services().clock,
                        SharedDacNumbers{state.BoardDacSlope, state.BoardDacOffset, state.DAC_HI_OUT},
                        [&main] { main.Command_LJ_EVM_Click(); },
                        typeCode,
                        std::move(itemName)};
}

void BoardWindowShell::finishBuilding(QRect progressBarPlace, const QString &panel2, const QString &panel3,
                                      int sampleIntervalMs)
{
    ProgressBar1 = new QProgressBar(client_);
    ProgressBar1->setObjectName(control::ProgressBar1);
    ProgressBar1->setGeometry(progressBarPlace);
    ProgressBar1->setTextVisible(false);

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int k = 0; k < 3; ++k) {
        panels_[k] = new QLabel;
        panels_[k]->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(k + 1));
        panels_[k]->setFrameShape(QFrame::Panel);
        panels_[k]->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(panels_[k]);
    }
    panels_[1]->setText(panel2);
    panels_[2]->setText(panel3);
    // The window's height grows by the status bar's height, so the client keeps its design size.
    resize(client_->width(), client_->height() + StatusBar1->sizeHint().height());
    fitStatusPanels();

    // Both timers are children of the client area and are not started here; changeEvent starts
    // Timer1.
    Timer1 = new shell::GuardedTimer(main_.guard(), control::Timer1, client_);
    Timer1->setInterval(timer1IntervalMs);
    Timer_adc = new shell::GuardedTimer(main_.guard(), control::Timer_adc, client_);
    Timer_adc->setInterval(sampleIntervalMs);
}

void BoardWindowShell::recordLayout()
{
    layout_.Save_Layout();
}

void BoardWindowShell::onClick(const QString &button, std::function<void()> handler)
{
    // A name with no matching push button is skipped without any error.
    if (auto *b = control<QPushButton>(button))
        connect(b, &QPushButton::clicked, this, std::move(handler));
}

void BoardWindowShell::onItemTyped(std::function<void(int index)> handler)
{
    const QString prefix = QStringLiteral("Text_9k_data(");
    for (QLineEdit *box : client_->findChildren<QLineEdit *>()) {
        const QString name = box->objectName();
        if (!name.startsWith(prefix))
            continue;
        // The index sits between the parentheses: "Text_9k_data(12)" leaves "12)", chopping gives
        // "12", and so 12; a non-number gives 0.
        const int index = name.mid(prefix.size()).chopped(1).toInt();
        connect(box, &QLineEdit::textChanged, this, [this, handler, index] {
            // Changes the window makes itself, while the view is changing controls, do not reach
            // the handler.
            if (!view_.isChangingControls())
                handler(index);
        });
    }
}

void BoardWindowShell::onAdcTyped(std::function<void()> handler)
{
    if (auto *adc = control<QLineEdit>(control::Text_adc)) {
        connect(adc, &QLineEdit::textChanged, this, [this, handler] {
            if (!view_.isChangingControls())
                handler();
        });
    }
}

void BoardWindowShell::onListChosen(const QStringList &lists, std::function<void(const QString &list)> handler)
{
    for (const QString &name : lists) {
        if (auto *box = control<QComboBox>(name))
            connect(box, &QComboBox::activated, this, [handler, name] { handler(name); });
    }
}

void BoardWindowShell::onTimers(std::function<void()> ammeterTick, std::function<void()> samplingTick)
{
    // Needs both timers, so call this after finishBuilding.
    connect(Timer1, &shell::GuardedTimer::timeout, this, std::move(ammeterTick));
    connect(Timer_adc, &shell::GuardedTimer::timeout, this, std::move(samplingTick));
}

void BoardWindowShell::watchDoubleClicks(QWidget *control)
{
    control->installEventFilter(this);
}

void BoardWindowShell::showStatus(const QString &text)
{
    panels_[0]->setText(text);
}

QString BoardWindowShell::statusText() const
{
    return panels_[0]->text();
}

// Panel 1 takes what panels 2 and 3 leave of the window's width.
void BoardWindowShell::fitStatusPanels()
{
    // Resizes can arrive before finishBuilding has made the panels.
    if (!panels_[0])
        return;
    panels_[1]->setFixedWidth(statusPanelWidth);
    panels_[2]->setFixedWidth(statusPanelWidth);
    // Example: a 600-pixel window gives 600 - 240 - 24 = 336 pixels for panel 1; at 264 pixels or
    // less the width stays at 0.
    panels_[0]->setFixedWidth(std::max(0, width() - 2 * statusPanelWidth - 24));
}

bool BoardWindowShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == client_ && event->type() == QEvent::Resize) {
        layout_.Apply_Layout();
        fitStatusPanels();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click on any filtered object, the client area included, reports that object's
        // name.
        doubleClicked(watched->objectName());
    }
    // Each event goes on to the base filter, whatever was done with it here.
    return QMainWindow::eventFilter(watched, event);
}

// The ammeter read-out runs while the window has the focus, unless the
// acquisition has the line.
void BoardWindowShell::changeEvent(QEvent *event)
{
    // Activation can change before finishBuilding has created Timer1.
    if (event->type() == QEvent::ActivationChange && Timer1) {
        if (!isActiveWindow())
            Timer1->stop();
        else if (!acquisitionRunning())
            Timer1->start();
    }
    QMainWindow::changeEvent(event);
}

void BoardWindowShell::closeEvent(QCloseEvent *event)
{
    // When the guard defers the close, the timers keep running and the event is left as the guard
    // set it.
    if (main_.guard().deferClose(this, event))
        return;
    if (Timer1)
        Timer1->stop();
    if (Timer_adc)
        Timer_adc->stop();
    event->accept();
}

} // namespace rx::boardwindow::ui
