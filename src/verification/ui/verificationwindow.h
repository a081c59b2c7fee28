#pragma once

#include "chip/owiaccess.h"
#include "shell/proportionallayout.h"
#include "verification/verificationrun.h"
#include "workflow/outputtarget.h"

#include "controller/pressurecontroller.h"
#include "controller/scpitransport.h"
#include "production/references.h"

#include <QDateTime>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTableWidget;

namespace rx::coefficients {
class ComputeAndWrite;
}
namespace rx::records {
class RecordRepository;
}
namespace rx::shell {
class frmTest;
}
namespace rx::workflow {
class DacCalibration;
}

namespace rx::verification::ui {

class ErrorChart;

// The window's controls by name.
namespace control {
inline const QString Text_vf_chip = QStringLiteral("Text_vf_chip");
inline const QString Text_vf_target = QStringLiteral("Text_vf_target");
inline const QString Text_vf_operator = QStringLiteral("Text_vf_operator");
inline const QString Text_vf_bench = QStringLiteral("Text_vf_bench");
inline const QString Frame_vf_settings = QStringLiteral("Frame_vf_settings");
inline const QString Combo_vf_points = QStringLiteral("Combo_vf_points");
inline const QString Check_vf_hysteresis = QStringLiteral("Check_vf_hysteresis");
inline const QString Text_vf_tolerance = QStringLiteral("Text_vf_tolerance");
inline const QString Text_vf_stable_count = QStringLiteral("Text_vf_stable_count");
inline const QString Text_vf_stable_band = QStringLiteral("Text_vf_stable_band");
inline const QString Text_vf_timeout = QStringLiteral("Text_vf_timeout");
inline const QString Text_vf_controller = QStringLiteral("Text_vf_controller");
inline const QString Label_vf_next = QStringLiteral("Label_vf_next");
inline const QString Text_vf_reference = QStringLiteral("Text_vf_reference");
inline const QString Command_vf_take = QStringLiteral("Command_vf_take");
inline const QString Command_vf_redo = QStringLiteral("Command_vf_redo");
inline const QString Label_vf_verdict = QStringLiteral("Label_vf_verdict");
inline const QString Label_vf_summary = QStringLiteral("Label_vf_summary");
inline const QString Text_vf_folder = QStringLiteral("Text_vf_folder");
inline const QString Command_vf_finish = QStringLiteral("Command_vf_finish");
inline const QString Command_vf_new = QStringLiteral("Command_vf_new");
inline const QString Grid_vf_points = QStringLiteral("Grid_vf_points");
inline const QString Chart_vf_error = QStringLiteral("Chart_vf_error");
} // namespace control

// What the window takes from the rest of the program, asked for when needed:
// the record database (null until the start-up opened it), the session's last
// compute-and-write and its DAC calibration (null or not run: the
// certificate says so).
struct VerificationSources {
    std::function<records::RecordRepository *()> records;
    std::function<const coefficients::ComputeAndWrite *()> computation;
    std::function<const workflow::DacCalibration *()> dacCalibration;
    // Opens the line to a pressure controller named as --controller takes it;
    // null with `why` when it cannot.
    std::function<std::unique_ptr<controller::ScpiTransport>(const QString &address, QString *why)> openController;
};

// The verification after calibration, a window of its own beside the main
// window: the board's output read through the adapter's meter at reference
// points the operator applies (the nominal point or the value typed), the
// point table and the error chart, the verdict against the tolerance, and on
// finishing the entry in the record database under the chip's identity, the
// certificate (PDF) and the table (CSV) written into the export folder. The
// target and its range are those of the main window's step 2. It talks to
// the board through the main window's link and shares its operation guard.
class VerificationWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize designSize{980, 668};
    // Bound of one point set by the pressure controller, reaching and settling.
    static constexpr int controllerTimeoutMs = 120000;

    static inline const QString noTargetText = QStringLiteral("请先在主窗口第2步选择目标输出。");
    static inline const QString badRangeText =
        QStringLiteral("输出量程无效，请在主窗口第2步设置量程（低值小于高值）。");
    static inline const QString badReferenceText = QStringLiteral("参考压力无效，请输入量程的百分数（0-100）。");
    static inline const QString badSettingsText = QStringLiteral("校验设置无效，请检查点数、允差和稳定判据。");
    static inline const QString allTakenText = QStringLiteral("所有点已采集，请点击“完成校验”。");
    static inline const QString restartingText = QStringLiteral("变送器重新上电，按EEPROM中的数据运行……");
    static inline const QString restartFailedText =
        QStringLiteral("变送器重新上电失败：调试器没有接受输出模式，请检查调试器后重试。");
    static constexpr int powerOffMs = 500;
    static constexpr int powerUpMs = 500;
    static inline const QString chooseRowText = QStringLiteral("请在表中选择一个已采集的点再重测。");
    static inline const QString noChipIdText = QStringLiteral("读不到芯片ID，校验结果未保存。请激活通信后重试。");
    static inline const QString controllerFailedText = QStringLiteral("第%1点：压力控制器%2。本点没有记录。");
    static inline const QString noRecordsText = QStringLiteral("记录数据库未打开，校验结果未保存。");

    VerificationWindow(shell::frmTest &main, VerificationSources sources, QWidget *parent = nullptr);
    ~VerificationWindow() override;

    // Shows the window for the board on the adapter now: a run under way
    // stays, otherwise a new one for the main window's target and range.
    void open();

    template <class T = QWidget> T *control(const QString &name) const { return client_->findChild<T *>(name); }
    ErrorChart *chart() const { return chart_; }
    QString statusText() const;
    // The points taken so far, in plan order.
    std::vector<Point> points() const;

    void Command_vf_take_Click();
    void Command_vf_redo_Click();
    void Command_vf_finish_Click();
    void Command_vf_new_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Target {
        QString name;    // for the record: "current", "voltage-10V" ...
        QString caption; // for the operator: "电流 4.000-20.000 mA"
        QString unit;
        MeterTarget meter;
        workflow::OutputTarget output = workflow::OutputTarget::CurrentLoop;
    };

    // Powers the board off and on again in its target, so it runs on what
    // its EEPROM holds; false when the adapter refused the target.
    bool restartBoard();
    void buildBoardFrame();
    void buildSettingsFrame();
    void buildTakeFrame();
    void buildResultFrame();
    void buildTableAndChart();
    void wire();

    void startNewRun();
    std::optional<Target> mainWindowTarget(QString &problem) const;
    std::optional<PointPlan> planFromSettings() const;
    std::optional<double> toleranceFromSettings() const;
    std::optional<Stability> stabilityFromSettings() const;
    bool ensureRun();
    void take(int index);
    int takenCount() const;
    int stepCount() const;
    void showPlan();
    void showPoints();
    void showNextReference();
    void showVerdict();
    void lockSettings(bool locked);
    void setBusy(bool busy);
    void showStatus(const QString &text);
    void selectionChanged();
    int selectedTakenRow() const;
    std::optional<double> typedReference(int index) const;
    // The controller's measured pressure (fraction of the range) once it
    // reports the step's point stable; nothing, with the reason shown, when
    // it cannot. Opens the line at the first point of a run.
    std::optional<double> controlledReference(int index);
    void saveControllerAddress();
    void closeController();
    QString chipIdentity();
    bool storeAndExport(const QString &chipId);
    void saveNames();

    shell::frmTest &main_;
    VerificationSources sources_;
    chip::OwiAccess owi_;
    QWidget *client_;
    shell::ProportionalLayout layout_;
    QTableWidget *table_ = nullptr;
    ErrorChart *chart_ = nullptr;
    QLabel *status_ = nullptr;

    std::optional<Target> target_;
    std::optional<PointPlan> plan_;
    std::unique_ptr<VerificationRun> run_;
    std::vector<bool> unsteady_; // per step: the last try did not settle
    QString shownNominal_;       // the reference box's text as the window last put it
    bool stored_ = false;        // the record of this run is in the database
    bool finished_ = false;      // stored and every file written
    bool judged_ = false;        // a finish gave the complete run its verdict
    QDateTime takenAt_;          // when the run was finished and stored
    QString adapterVersion_;
    // The pressure controller of this run, when the bench has one.
    std::unique_ptr<controller::ScpiTransport> controllerLine_;
    std::unique_ptr<controller::PressureController> controller_;
    std::unique_ptr<production::ControllerPressure> pressure_;
};

} // namespace rx::verification::ui
