#pragma once

#include "board/boardaccess.h"
#include "chip/owiaccess.h"
#include "rx40m/rx40moperations.h"
#include "shell/proportionallayout.h"
#include "shell/windowoperatorview.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QStatusBar;

namespace rx::shell {
class frmTest;
class GuardedTimer;
} // namespace rx::shell

namespace rx::rx40m::ui {

// The form RX_40M: the RX-40M board window. It holds the controls, scales
// them with the window, and hands every click, change and tick to the
// operations; the operations show their results through the window's view.
// It talks to the board through the main window's link, register image and
// adapter connection, and shares the main window's operation guard.
class Rx40mWindow : public QMainWindow {
    Q_OBJECT
public:
    // Designed size of the client area; the proportional layout scales from it.
    static constexpr QSize designSize{800, 560};

    explicit Rx40mWindow(shell::frmTest &main, QWidget *parent = nullptr);
    ~Rx40mWindow() override;

    // The window's load: the layout record, the lists, the adapter search
    // and the ammeter read-out.
    void load();

    Rx40mOperations &operations() { return *operations_; }
    shell::WindowOperatorView &view() { return view_; }
    template <class T = QWidget> T *control(const QString &name) const { return client_->findChild<T *>(name); }
    QString statusText() const;
    QStatusBar *statusBar1() const { return StatusBar1; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void buildSettingsFrames();
    void buildRangeFrames();
    void buildAcquisitionFrame();
    void buildCommandFrames();
    void wire();
    QLineEdit *itemBox(QWidget *parent, int address, QRect place, const QString &toolTip = {});
    void showStatus(const QString &text);
    void fitStatusPanels();

    shell::frmTest &main_;
    QWidget *client_;
    shell::ProportionalLayout layout_;
    shell::WindowOperatorView view_;
    chip::OwiAccess owi_;
    board::BoardAccess board_;
    std::unique_ptr<Rx40mOperations> operations_;

    QStatusBar *StatusBar1 = nullptr;
    QLabel *panels_[3] = {nullptr, nullptr, nullptr};
    QProgressBar *ProgressBar1 = nullptr;
    shell::GuardedTimer *Timer1 = nullptr;
    shell::GuardedTimer *Timer_adc = nullptr;
};

} // namespace rx::rx40m::ui
