#pragma once

#include "board/boardaccess.h"
#include "boardwindow/boardsession.h"
#include "chip/owiaccess.h"
#include "shell/proportionallayout.h"
#include "shell/windowoperatorview.h"

#include <QMainWindow>

#include <functional>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace rx::shell {
class frmTest;
class GuardedTimer;
} // namespace rx::shell

namespace rx::boardwindow::ui {

// What the board windows have in common as windows: the client area their
// controls are placed on and scaled with the window, the status bar with
// three panels (the first takes what the others leave), the progress bar,
// the two timers, the ammeter read-out running while the window has the
// focus, and a close that waits for a running operation. Each board window
// builds its own controls on it and wires them to its operations. It talks
// to the board through the main window's link, register image and adapter
// connection, and shares the main window's operation guard.
class BoardWindowShell : public QMainWindow {
    Q_OBJECT
public:
    template <class T = QWidget> T *control(const QString &name) const { return client_->findChild<T *>(name); }
    shell::WindowOperatorView &view() { return view_; }
    QString statusText() const;
    QStatusBar *statusBar1() const { return StatusBar1; }

protected:
    BoardWindowShell(shell::frmTest &main, const QString &objectName, const QString &caption, QSize designSize,
                     QWidget *parent = nullptr);
    ~BoardWindowShell() override;

    QWidget *clientArea() const { return client_; }
    shell::frmTest &mainWindow() { return main_; }
    board::BoardAccess &board() { return board_; }
    // A session over the main window's link, clock, shared numbers and adapter connection.
    BoardSession session(std::function<QString(int)> itemName, int typeCode);

    // The parts below the controls: the progress bar at its place, the
    // status bar (panels 2 and 3 with their texts), Timer1 at 300 ms and
    // Timer_adc at `sampleIntervalMs`. Called once the controls stand.
    void finishBuilding(QRect progressBarPlace, const QString &panel2, const QString &panel3, int sampleIntervalMs);
    // The designed layout, before anything changes it (the window's load).
    void recordLayout();
    void onClick(const QString &button, std::function<void()> handler);
    // A change the operator makes to item box k of Text_9k_data, or to
    // Text_adc; the operations run the rules themselves for what they set.
    void onItemTyped(std::function<void(int index)> handler);
    void onAdcTyped(std::function<void()> handler);
    // The operator's choice in one of `lists`.
    void onListChosen(const QStringList &lists, std::function<void(const QString &list)> handler);
    // The controls both windows have, wired to the operations of the same
    // names; `points` collect buttons.
    template <class Operations> void wireShared(Operations &ops, int points, const QStringList &coupledLists)
    {
        onClick(QStringLiteral("Command_vx17"), [&ops] { ops.adapter().Command_vx17_Click(); });
        onClick(QStringLiteral("Command_rx9k_rd"), [&ops] { ops.transfer().Command_rx9k_rd_Click(); });
        onClick(QStringLiteral("Command_rx9k_wr"), [&ops] { ops.transfer().Command_rx9k_wr_Click(); });
        onClick(QStringLiteral("Command_exit"), [this] { close(); });
        onClick(QStringLiteral("Command_adc_en"), [&ops] { ops.acquisition().Command_adc_en_Click(); });
        onClick(QStringLiteral("Command1"), [&ops] { ops.acquisition().Command1_Click(); });
        for (int k = 0; k < points; ++k) {
            onClick(QStringLiteral("Command_rx9k_cj(%1)").arg(k),
                    [&ops, k] { ops.acquisition().Command_rx9k_cj_Click(k); });
        }
        onClick(QStringLiteral("Command_rx9k_dacjz"), [&ops] { ops.output().Command_rx9k_dacjz_Click(); });
        onClick(QStringLiteral("Command_4maout"), [&ops] { ops.output().Command_4maout_Click(); });
        onClick(QStringLiteral("Command_20maout"), [&ops] { ops.output().Command_20maout_Click(); });
        onItemTyped([&ops](int index) { ops.table().boxChanged(index); });
        onAdcTyped([&ops] { ops.acquisition().Text_adc_Change(); });
        onListChosen(coupledLists, [&ops](const QString &list) { ops.table().listChosen(list); });
        onTimers([&ops] { ops.adapter().Timer1_Timer(); }, [&ops] { ops.acquisition().Timer_adc_Timer(); });
    }
    void onTimers(std::function<void()> ammeterTick, std::function<void()> samplingTick);
    // Whether the acquisition has the line (the ammeter read-out stays still then).
    virtual bool acquisitionRunning() const = 0;
    // A double click on a control the window watches (watchDoubleClicks).
    virtual void doubleClicked(const QString & /*control*/) {}
    void watchDoubleClicks(QWidget *control);

    shell::GuardedTimer *Timer1 = nullptr;
    shell::GuardedTimer *Timer_adc = nullptr;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showStatus(const QString &text);
    void fitStatusPanels();

    shell::frmTest &main_;
    QWidget *client_;
    shell::ProportionalLayout layout_;
    shell::WindowOperatorView view_;
    chip::OwiAccess owi_;
    board::BoardAccess board_;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *panels_[3] = {nullptr, nullptr, nullptr};
    QProgressBar *ProgressBar1 = nullptr;
};

} // namespace rx::boardwindow::ui
