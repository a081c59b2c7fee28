#pragma once

#include "common/statussink.h"
#include "shell/guardedtimer.h"
#include "shell/operationguard.h"
#include "shell/programstate.h"
#include "shell/proportionallayout.h"
#include "shell/shellservices.h"
#include "shell/skinchooser.h"
#include "shell/windowoperatorview.h"

#include <QMainWindow>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace rx {
class SystemClock;
}

namespace rx::shell {

class TabControl;

// The main window: four tab pages, the eight calibration steps, the status
// bar and progress bar, the proportional layout, the skins, the start-up and
// the adapter link's controls. Feature folders fill the pages and wire their
// handlers through the controls' names (control<T>("Command_dac_jz")).
class frmTest : public QMainWindow, public StatusSink {
    Q_OBJECT
public:
    static inline const QString startCaption = QStringLiteral("电路板校准软件  V1.04");
    static inline const QString parametersLoaded = QStringLiteral("已载入特征参数。");
    static inline const QString filesMissing = QStringLiteral("必要文件被删除，程序退出!");

    explicit frmTest(const ShellServices &services, QWidget *parent = nullptr);
    ~frmTest() override;

    // The load of the window, in the order of the start-up: records the
    // layout, skins, key tables, lists, records, connect. False when the
    // program has to end (the record database cannot be opened).
    bool startUp();
    StartupHooks &startupHooks() { return hooks_; }
    // Tests keep the window hidden during start-up.
    void setShowOnStartUp(bool show) { showOnStartUp_ = show; }

    // Lets the windows paint while the link or the clock waits.
    void attachIdleHooks(SystemClock *clock);

    // First panel of StatusBar1.
    void showStatus(const QString &text) override;
    QString statusText() const;

    const ShellServices &services() const { return services_; }
    OperationGuard &guard() { return guard_; }
    ProportionalLayout &proportionalLayout() { return layout_; }
    ProgramState &state() { return state_; }
    SkinChooser &skins() { return skins_; }
    // The operator view every page and operation of this window shows through.
    WindowOperatorView &view() { return view_; }

    TabControl *tabs() const { return SSTab1; }
    QWidget *page(int index) const;
    int selectedTab() const;
    void selectTab(int index);
    // Frame of calibration step 1-8.
    QGroupBox *stepFrame(int step) const;
    QProgressBar *progressBar() const { return ProgressBar; }
    QWidget *clientArea() const { return client_; }

    // A control or timer of this window by its name; other windows' controls
    // are not searched.
    template <class T = QWidget> T *control(const QString &name) const { return client_->findChild<T *>(name); }

    // Handlers of the link's controls.
    void Command_LJ_EVM_Click();
    void Command1_find_com_Click();
    void Com_Click();
    void Command_D_SEND_Click();
    void Command_Engineering_Click();
    void Command_un_eng_Click();
    void Command2_Click();
    // Skin handlers.
    void ComboBox_pifu_Click();
    void Command1_Click();

    bool isConnected() const { return connected_; }

signals:
    // The connect found the adapter; the meter page reads both meters.
    void adapterConnected();
    void statusShown(const QString &text);
    // Every resize, after the controls were scaled and the page switched.
    void layoutApplied();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildPage0(QWidget *page);
    void buildPage1(QWidget *page);
    void buildStep2(QWidget *page);
    void buildSteps5And6(QWidget *page);
    void buildStep7(QWidget *page);
    void buildPage1Bottom(QWidget *page);
    void buildPage2(QWidget *page);
    void buildPage3(QWidget *page);
    void wireHandlers();
    void refreshComList();
    void applyLayout();
    void loadSavedSkinName();

    ShellServices services_;
    OperationGuard guard_;
    ProgramState state_;
    SkinChooser skins_;
    StartupHooks hooks_;
    WindowOperatorView view_{*this};
    QWidget *client_ = nullptr;
    ProportionalLayout layout_;
    SystemClock *idleClock_ = nullptr;
    bool showOnStartUp_ = true;
    bool connected_ = false;

    TabControl *SSTab1 = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *statusPanel_ = nullptr;
    QComboBox *Com = nullptr;
    QPushButton *Command_LJ_EVM = nullptr;
    QPushButton *Command1_find_com = nullptr;
    QGroupBox *Frame_2 = nullptr;
    QLineEdit *Text_d_send = nullptr;
    QLineEdit *Text_d_recv = nullptr;
    QComboBox *ComboBox_pifu = nullptr;
    QLineEdit *Text_PIFU = nullptr;
    GuardedTimer *Timer_adc = nullptr;
};

} // namespace rx::shell
