/*
 * Runs verification after calibration. It reads the target output and range chosen in the main
 * window and lays out a plan of points. Each point is taken through a VerificationRun, with a
 * reference that is either typed or set by a pressure controller. On finish it judges the run,
 * stores one verification record and writes a CSV table and a PDF certificate. The table, chart,
 * reference box and verdict are redrawn together by showPoints from run_, plan_ and the settings.
 * The settings lock once a point is recorded, and after a finish or a stored record the points
 * stay fixed until startNewRun.
 */
#include "verification/ui/verificationwindow.h"

#include "common/version.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "records/recordrepository.h"
#include "records/recordstoresettings.h"
#include "shell/controls.h"
#include "shell/frmtest.h"
#include "shell/stepstate.h"
#include "verification/calibrationsummary.h"
#include "verification/certificate.h"
#include "verification/chipidentity.h"
#include "verification/csvexport.h"
#include "verification/ui/errorchart.h"
#include "view/controlnames.h"
#include "workflow/numerictext.h"
#include "workflow/outputtarget.h"
#include "workflow/outputtargetstep.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

#include <cmath>

namespace rx::verification::ui {

using namespace shell::controls;

namespace {

// Converts a fraction to percent with up to six significant digits and no trailing zeros; for
// example, 0.25 gives "25".
QString percentText(double fraction)
{
    return QString::number(fraction * 100.0, 'g', 6);
}

QString directionText(Direction d)
{
    return d == Direction::Rising ? QStringLiteral("上行") : QStringLiteral("下行");
}

// The table's columns.
enum Column { NumberColumn, NominalColumn, ReferenceColumn, IdealColumn, ReadingColumn, ErrorColumn, DirectionColumn };

constexpr int defaultPointsIndex = 3; // "5"
// The combo lists counts from firstPointCount to lastPointCount, so index i shows i + 2.
constexpr int firstPointCount = 2;
constexpr int lastPointCount = 11;

} // namespace

VerificationWindow::VerificationWindow(shell::frmTest &main, VerificationSources sources, QWidget *parent)
    : QMainWindow(parent), main_(main), sources_(std::move(sources)),
      owi_(main.services().link, main.state().ram_image), client_(new QWidget), layout_(client_)
{
    setObjectName(QStringLiteral("frmVerify"));
    setWindowTitle(QStringLiteral("校准后校验 / 校准证书"));
    setCentralWidget(client_);
    client_->resize(designSize);
    QFont base = font();
    base.setPointSizeF(9);
    client_->setFont(base);

    // All frames are built before wire() and startNewRun, which look the controls up by name.
    buildBoardFrame();
    buildSettingsFrame();
    buildTakeFrame();
    buildResultFrame();
    buildTableAndChart();

    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("StatusBar1_Panel1"));
    status_->setFrameShape(QFrame::Panel);
    status_->setFrameShadow(QFrame::Sunken);
    bar->addWidget(status_, 1);
    // The window height adds the status bar to designSize, so the client area keeps the design
    // size.
    resize(designSize.width(), designSize.height() + bar->sizeHint().height());

    // The layout is saved only after every control exists; the resize filter installed next
    // applies it again on each resize of the client.
    layout_.Save_Layout();
    client_->installEventFilter(this);
    wire();
    startNewRun();
}

VerificationWindow::~VerificationWindow() = default;

// --- Construction -------------------------------------------------------------

void VerificationWindow::buildBoardFrame()
{
    auto *f = frame(client_, QStringLiteral("Frame_vf_board"), QStringLiteral("被校板卡"), at(8, 6, 372, 122));
    caption(f, control::Text_vf_chip, QStringLiteral("芯片ID:"), at(8, 24, 72, 22));
    auto *chip = text(f, control::Text_vf_chip, at(84, 24, 276, 22));
    chip->setReadOnly(true);
    chip->setToolTip(QStringLiteral("计算写入后主窗口的芯片ID；没有时在完成校验时从芯片读取"));
    caption(f, control::Text_vf_target, QStringLiteral("目标输出:"), at(8, 50, 72, 22));
    auto *target = text(f, control::Text_vf_target, at(84, 50, 276, 22));
    target->setReadOnly(true);
    target->setToolTip(QStringLiteral("主窗口第2步选中的目标输出及其量程"));
    caption(f, control::Text_vf_operator, QStringLiteral("操作员:"), at(8, 76, 72, 22));
    text(f, control::Text_vf_operator, at(84, 76, 100, 22))->setToolTip(QStringLiteral("印在校准证书上，自动保存"));
    caption(f, control::Text_vf_bench, QStringLiteral("工位:"), at(188, 76, 56, 22));
    text(f, control::Text_vf_bench, at(248, 76, 112, 22))->setToolTip(QStringLiteral("印在校准证书上，自动保存"));

    // The operator and bench names start from the stored settings; saveNames writes edits back.
    const records::RecordStoreSettings settings(main_.services().programFolder);
    control<QLineEdit>(control::Text_vf_operator)->setText(settings.operatorName());
    control<QLineEdit>(control::Text_vf_bench)->setText(settings.benchName());
}

void VerificationWindow::buildSettingsFrame()
{
    auto *f = frame(client_, control::Frame_vf_settings, QStringLiteral("校验设置"), at(8, 134, 372, 140));
    caption(f, control::Combo_vf_points, QStringLiteral("校验点数:"), at(8, 24, 72, 22));
    auto *points = list(f, control::Combo_vf_points, at(84, 24, 56, 22));
    // Fills the combo with the counts from 2 to 11; planFromSettings later reads the count back
    // from the item's text.
    for (int n = firstPointCount; n <= lastPointCount; ++n)
        points->addItem(QString::number(n));
    points->setCurrentIndex(defaultPointsIndex);
    points->setToolTip(QStringLiteral("在量程0-100%间均匀分布的校验点数"));
    check(f, control::Check_vf_hysteresis, QStringLiteral("上行后下行(回差)"), at(160, 24, 200, 22))
        ->setToolTip(QStringLiteral("到满量程后再逐点下行，测量回差"));
    caption(f, control::Text_vf_tolerance, QStringLiteral("允差:"), at(8, 52, 72, 22));
    text(f, control::Text_vf_tolerance, at(84, 52, 56, 22), QStringLiteral("0.05"))
        ->setToolTip(QStringLiteral("每点误差和回差的允许值，单位为量程的百分数"));
    label(f, QStringLiteral("Label_vf_tolerance_unit"), QStringLiteral("%量程"), at(144, 52, 48, 22), false);
    caption(f, control::Text_vf_timeout, QStringLiteral("超时:"), at(200, 52, 56, 22));
    text(f, control::Text_vf_timeout, at(260, 52, 48, 22), QStringLiteral("30"))
        ->setToolTip(QStringLiteral("每点等待读数稳定的最长时间"));
    label(f, QStringLiteral("Label_vf_timeout_unit"), QStringLiteral("秒"), at(312, 52, 40, 22), false);
    caption(f, control::Text_vf_stable_count, QStringLiteral("稳定判据:"), at(8, 80, 72, 22));
    text(f, control::Text_vf_stable_count, at(84, 80, 56, 22), QStringLiteral("5"))
        ->setToolTip(QStringLiteral("连续这么多个读数都在带宽之内，读数才算稳定"));
    label(f, QStringLiteral("Label_vf_count_unit"), QStringLiteral("个读数在"), at(144, 80, 60, 22), false);
    text(f, control::Text_vf_stable_band, at(204, 80, 56, 22), QStringLiteral("0.002"))
        ->setToolTip(QStringLiteral("稳定读数的最大值与最小值之差"));
    label(f, QStringLiteral("Label_vf_band_unit"), QStringLiteral("mA之内"), at(264, 80, 96, 22), false);
    caption(f, control::Text_vf_controller, QStringLiteral("压力控制器:"), at(8, 108, 72, 22));
    // The controller address starts as the stored one; an empty box means references are typed by
    // hand.
    text(f, control::Text_vf_controller, at(84, 108, 276, 22),
         records::RecordStoreSettings(main_.services().programFolder).controllerAddress())
        ->setToolTip(
            QStringLiteral("有压力控制器时填写其设备、端口号或 主机:端口（如 /dev/ttyUSB1、3、10.0.0.7:5025），"
                           "控制器设定每一点，其实测压力即参考压力；空着则手动施加并输入参考压力"));
}

void VerificationWindow::buildTakeFrame()
{
    auto *f = frame(client_, QStringLiteral("Frame_vf_take"), QStringLiteral("逐点采集"), at(8, 280, 372, 126));
    label(f, control::Label_vf_next, QString(), at(8, 22, 352, 22), false);
    caption(f, control::Text_vf_reference, QStringLiteral("参考压力:"), at(8, 50, 72, 22));
    text(f, control::Text_vf_reference, at(84, 50, 100, 22))
        ->setToolTip(QStringLiteral("施加的参考压力（压力控制器或标准表的读数），单位为量程的百分数；默认为名义点"));
    label(f, QStringLiteral("Label_vf_reference_unit"), QStringLiteral("%量程"), at(188, 50, 60, 22), false);
    button(f, control::Command_vf_take, QStringLiteral("采集本点"), at(8, 82, 170, 34),
           QStringLiteral("施加参考压力后点击：读取板卡输出，等待稳定后记录本点"));
    button(f, control::Command_vf_redo, QStringLiteral("重测所选点"), at(190, 82, 170, 34),
           QStringLiteral("在表中选中一个已采集的点，重新施加参考压力后点击"));
}

void VerificationWindow::buildResultFrame()
{
    auto *f = frame(client_, QStringLiteral("Frame_vf_result"), QStringLiteral("校验结论"), at(8, 412, 372, 238));
    QLabel *verdict = label(f, control::Label_vf_verdict, QString(), at(8, 24, 352, 48), false);
    verdict->setAlignment(Qt::AlignCenter);
    QFont big = verdict->font();
    big.setPointSizeF(18);
    big.setBold(true);
    verdict->setFont(big);
    verdict->setFrameShape(QFrame::Panel);
    verdict->setFrameShadow(QFrame::Sunken);
    // The verdict colours depend on the stepState property, with "done" shown green and "failed"
    // shown red.
    verdict->setStyleSheet(
        QStringLiteral("QLabel[stepState=\"done\"] { background-color: #2f9e44; color: #ffffff; }"
                       "QLabel[stepState=\"failed\"] { background-color: #d9363e; color: #ffffff; }"));
    QLabel *summary = label(f, control::Label_vf_summary, QString(), at(8, 76, 352, 44), false);
    summary->setWordWrap(true);
    caption(f, control::Text_vf_folder, QStringLiteral("导出到:"), at(8, 126, 56, 22));
    text(f, control::Text_vf_folder, at(68, 126, 292, 22),
         QDir(main_.services().programFolder).filePath(QStringLiteral("certificates")))
        ->setToolTip(QStringLiteral("校准证书(PDF)和校验表(CSV)写入的文件夹，文件以芯片ID和时间命名"));
    button(f, control::Command_vf_finish, QStringLiteral("完成校验"), at(8, 158, 170, 40),
           QStringLiteral("给出结论，保存校验记录，写出校准证书(PDF)和校验表(CSV)"));
    button(f, control::Command_vf_new, QStringLiteral("新校验"), at(190, 158, 170, 40),
           QStringLiteral("清空本次校验，按主窗口当前的目标输出重新开始"));
    QLabel *note = label(f, QStringLiteral("Label_vf_note"), QStringLiteral("误差 = (读数 − 理想输出) ÷ 量程 × 100%"),
                         at(8, 206, 352, 22), false);
    note->setProperty("display", QStringLiteral("note"));
}

void VerificationWindow::buildTableAndChart()
{
    // Seven columns, in the order of the Column enum.
    table_ = new QTableWidget(0, 7, client_);
    table_->setObjectName(control::Grid_vf_points);
    table_->setGeometry(at(390, 8, 582, 262));
    table_->verticalHeader()->setDefaultSectionSize(22);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only; rows can be selected only to pick a taken point for redo.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(NumberColumn, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(DirectionColumn, QHeaderView::ResizeToContents);

    chart_ = new ErrorChart(client_);
    chart_->setObjectName(control::Chart_vf_error);
    chart_->setGeometry(at(390, 276, 582, 374));
}

void VerificationWindow::wire()
{
    // Connects the named button's clicked signal to a member handler that takes no arguments.
    auto onClick = [this](const QString &name, void (VerificationWindow::*handler)()) {
        connect(control<QPushButton>(name), &QPushButton::clicked, this, handler);
    };
    onClick(control::Command_vf_take, &VerificationWindow::Command_vf_take_Click);
    onClick(control::Command_vf_redo, &VerificationWindow::Command_vf_redo_Click);
    onClick(control::Command_vf_finish, &VerificationWindow::Command_vf_finish_Click);
    onClick(control::Command_vf_new, &VerificationWindow::Command_vf_new_Click);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &VerificationWindow::selectionChanged);
    // The plan follows the settings until the first point is taken.
    connect(control<QComboBox>(control::Combo_vf_points), &QComboBox::currentIndexChanged, this,
            &VerificationWindow::showPlan);
    connect(control<QCheckBox>(control::Check_vf_hysteresis), &QCheckBox::toggled, this, &VerificationWindow::showPlan);
    // The tolerance affects the error colours and the chart band until a run fixes it, so an edit
    // redraws everything.
    connect(control<QLineEdit>(control::Text_vf_tolerance), &QLineEdit::editingFinished, this,
            &VerificationWindow::showPoints);
    // Names are saved as soon as editing ends, and again on close.
    for (const QString &name : {control::Text_vf_operator, control::Text_vf_bench})
        connect(control<QLineEdit>(name), &QLineEdit::editingFinished, this, &VerificationWindow::saveNames);
    // A changed address closes any open controller, so the next point connects to the new one.
    connect(control<QLineEdit>(control::Text_vf_controller), &QLineEdit::editingFinished, this,
            &VerificationWindow::saveControllerAddress);
}

// --- Window -------------------------------------------------------------------

void VerificationWindow::open()
{
    // A finished run, or one with no points, starts over against the main window's current target.
    // A run that already has points continues, and only its chip ID is refreshed when the main
    // window now knows it.
    if (finished_ || takenCount() == 0)
        startNewRun();
    else if (!main_.state().ChipID.isEmpty())
        control<QLineEdit>(control::Text_vf_chip)->setText(main_.state().ChipID);
    show();
    raise();
    activateWindow();
}

void VerificationWindow::closeEvent(QCloseEvent *event)
{
    // When the guard's deferClose returns true, the close is left to it and nothing is saved here.
    if (main_.guard().deferClose(this, event))
        return;
    saveNames();
    event->accept();
}

bool VerificationWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The saved layout is applied again on every resize of the client; the event still goes on to
    // the base class.
    if (watched == client_ && event->type() == QEvent::Resize)
        layout_.Apply_Layout();
    return QMainWindow::eventFilter(watched, event);
}

QString VerificationWindow::statusText() const
{
    return status_->text();
}

void VerificationWindow::showStatus(const QString &text)
{
    status_->setText(text);
}

// --- Target, plan and settings ------------------------------------------------

std::optional<VerificationWindow::Target> VerificationWindow::mainWindowTarget(QString &problem) const
{
    // Current loop reads its range from the ampere fields, and every other target reads from the
    // voltage fields. It fails with a problem text when no target is active or when the high end
    // is not above the low.
    const OperatorView &view = main_.view();
    const auto active = workflow::activeTarget(view);
    if (!active) {
        problem = noTargetText;
        return std::nullopt;
    }
    const bool current = *active == workflow::OutputTarget::CurrentLoop;
    const double low = workflow::numericValue(view.text(current ? rx::control::Text_bs_ajl : rx::control::Text_bs_vjl));
    const double high =
        workflow::numericValue(view.text(current ? rx::control::Text_bs_ajh : rx::control::Text_bs_vjh));
    // Written as a negation, so a NaN bound is rejected too.
    if (!(high > low)) {
        problem = badRangeText;
        return std::nullopt;
    }
    Target t;
    t.output = *active;
    const OutputRange range{low, high};
    QString kind;
    switch (*active) {
    case workflow::OutputTarget::CurrentLoop:
        t.name = QStringLiteral("current");
        kind = QStringLiteral("电流");
        break;
    case workflow::OutputTarget::Absolute5V:
        t.name = QStringLiteral("voltage-5V-absolute");
        kind = QStringLiteral("5V绝对");
        break;
    case workflow::OutputTarget::Ratiometric5V:
        t.name = QStringLiteral("voltage-5V-ratiometric");
        kind = QStringLiteral("5V比例");
        break;
    case workflow::OutputTarget::Voltage10V:
        t.name = QStringLiteral("voltage-10V");
        kind = QStringLiteral("10V");
        break;
    }
    t.unit = current ? QStringLiteral("mA") : QStringLiteral("V");
    // The meter target carries the range, which later feeds both the run and the stored record.
    t.meter = current ? MeterTarget::current(range) : MeterTarget::voltage(range);
    t.caption =
        QStringLiteral("%1  %2 - %3 %4").arg(kind, workflow::fixedText(low, 3), workflow::fixedText(high, 3), t.unit);
    return t;
}

std::optional<PointPlan> VerificationWindow::planFromSettings() const
{
    bool ok = false;
    // The count comes from the combo's text and the hysteresis choice from the check box.
    const int count = control<QComboBox>(control::Combo_vf_points)->currentText().toInt(&ok);
    // A count that is not a number, or is below 2, gives no plan.
    if (!ok || count < firstPointCount)
        return std::nullopt;
    return PointPlan{count, control<QCheckBox>(control::Check_vf_hysteresis)->isChecked()};
}

std::optional<double> VerificationWindow::toleranceFromSettings() const
{
    const auto v = workflow::wholeNumber(control<QLineEdit>(control::Text_vf_tolerance)->text());
    // A tolerance of zero or less, or one that cannot be read, is refused.
    if (!v || *v <= 0.0)
        return std::nullopt;
    return v;
}

std::optional<Stability> VerificationWindow::stabilityFromSettings() const
{
    const auto count = workflow::wholeNumber(control<QLineEdit>(control::Text_vf_stable_count)->text());
    const auto band = workflow::wholeNumber(control<QLineEdit>(control::Text_vf_stable_band)->text());
    const auto seconds = workflow::wholeNumber(control<QLineEdit>(control::Text_vf_timeout)->text());
    // The count must be a whole number from 2 to 100, the band must be positive, and the time-out
    // must be above 0 and at most 3600 s. For example, 30 s gives timeoutMs 30000; intervalMs
    // keeps its default.
    if (!count || *count < 2 || *count > 100 || *count != std::floor(*count) || !band || *band <= 0.0 || !seconds
        || *seconds <= 0.0 || *seconds > 3600.0)
        return std::nullopt;
    Stability s;
    s.count = static_cast<int>(*count);
    s.band = *band;
    s.timeoutMs = static_cast<int>(*seconds * 1000.0);
    return s;
}

int VerificationWindow::stepCount() const
{
    // The plan fixed by the run once it exists, otherwise the plan the settings would give, or 0
    // when the settings are invalid.
    if (plan_)
        return static_cast<int>(plan_->steps().size());
    const auto plan = planFromSettings();
    return plan ? static_cast<int>(plan->steps().size()) : 0;
}

int VerificationWindow::takenCount() const
{
    // Without a run nothing has been taken.
    return run_ ? static_cast<int>(run_->points().size()) : 0;
}

std::vector<Point> VerificationWindow::points() const
{
    return run_ ? run_->points() : std::vector<Point>{};
}

void VerificationWindow::lockSettings(bool locked)
{
    control<QGroupBox>(control::Frame_vf_settings)->setEnabled(!locked);
}

// A new run for the main window's target as it stands: nothing taken yet.
void VerificationWindow::startNewRun()
{
    // The controller is closed first, so the next controlled point opens it again with the current
    // address.
    closeController();
    run_.reset();
    plan_.reset();
    // Clearing unsteady_ drops every 未稳定 mark; ensureRun sizes it again.
    unsteady_.clear();
    stored_ = false;
    finished_ = false;
    judged_ = false;
    takenAt_ = {};
    adapterVersion_.clear();
    QString problem;
    // problem stays empty when a target was found, and the status line then shows the first
    // instruction instead.
    target_ = mainWindowTarget(problem);
    control<QLineEdit>(control::Text_vf_target)->setText(target_ ? target_->caption : QStringLiteral("—"));
    // The band unit label follows the target's unit, with mA when there is no target.
    control<QLabel>(QStringLiteral("Label_vf_band_unit"))
        ->setText(QStringLiteral("%1之内").arg(target_ ? target_->unit : QStringLiteral("mA")));
    const QString chipId = main_.state().ChipID;
    control<QLineEdit>(control::Text_vf_chip)
        ->setText(chipId.isEmpty() ? QStringLiteral("（完成校验时从芯片读取）") : chipId);
    // Take, redo and finish go back to their neutral state.
    for (const QString &name : {control::Command_vf_take, control::Command_vf_redo, control::Command_vf_finish})
        shell::setStepState(control<QWidget>(name), shell::StepState::Face);
    lockSettings(false);
    showPlan();
    showStatus(problem.isEmpty() ? QStringLiteral("施加第1点的参考压力后点击“采集本点”。") : problem);
}

// The table's rows: one a step of the plan, with what has been taken.
void VerificationWindow::showPlan()
{
    // While a run exists, the rows stay those of the plan the run uses; settings changes no longer
    // resize the table.
    if (run_)
        return;
    const auto plan = planFromSettings();
    table_->clearContents();
    table_->setRowCount(plan ? static_cast<int>(plan->steps().size()) : 0);
    showPoints();
}

void VerificationWindow::showPoints()
{
    const QString unit = target_ ? target_->unit : QStringLiteral("mA");
    table_->setHorizontalHeaderLabels({QStringLiteral("点"), QStringLiteral("名义 (%量程)"),
                                       QStringLiteral("参考 (%量程)"), QStringLiteral("理想输出 (%1)").arg(unit),
                                       QStringLiteral("读数 (%1)").arg(unit), QStringLiteral("误差 (%量程)"),
                                       QStringLiteral("方向")});
    // The run's fixed plan when there is one, otherwise the plan from the settings.
    const auto plan = plan_ ? plan_ : planFromSettings();
    const std::vector<PointPlan::Step> steps = plan ? plan->steps() : std::vector<PointPlan::Step>{};
    const std::vector<Point> taken = points();
    // The run's tolerance once it exists, otherwise the typed tolerance, or 0.05 when that text is
    // invalid.
    const double tolerance = run_ ? run_->tolerancePercent() : toleranceFromSettings().value_or(0.05);
    auto cell = [this](int row, int column, const QString &text, QColor colour = Qt::black) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        item->setForeground(colour);
        table_->setItem(row, column, item);
    };
    for (int row = 0; row < static_cast<int>(steps.size()); ++row) {
        const PointPlan::Step &step = steps[static_cast<std::size_t>(row)];
        cell(row, NumberColumn, QString::number(row + 1));
        cell(row, NominalColumn, QString::number(step.fraction * 100.0, 'f', 1));
        cell(row, DirectionColumn, directionText(step.direction));
        // Row i shows run point i, so taken points fill the first rows in order.
        if (row < static_cast<int>(taken.size())) {
            const Point &p = taken[static_cast<std::size_t>(row)];
            // With a tolerance of 0.05, an error of -0.06 shows red and 0.05 shows green.
            const bool within = std::fabs(p.errorPercent) <= tolerance;
            cell(row, ReferenceColumn, QString::number(p.fraction * 100.0, 'f', 3));
            cell(row, IdealColumn, QString::number(p.ideal, 'f', 4));
            cell(row, ReadingColumn, QString::number(p.reading, 'f', 4));
            cell(row, ErrorColumn, QString::number(p.errorPercent, 'f', 4),
                 within ? QColor(0, 120, 0) : QColor(190, 0, 0));
        } else {
            // An untaken row whose last attempt did not settle shows 未稳定 in red.
            const bool unsteady = row < static_cast<int>(unsteady_.size()) && unsteady_[static_cast<std::size_t>(row)];
            for (int c : {ReferenceColumn, IdealColumn, ErrorColumn})
                cell(row, c, QString());
            cell(row, ReadingColumn, unsteady ? QStringLiteral("未稳定") : QString(), QColor(190, 0, 0));
        }
    }
    // The chart, reference box and verdict follow every table redraw, so the four never disagree.
    chart_->showPoints(taken, tolerance);
    showNextReference();
    showVerdict();
}

// The reference box holds the reference of the next action: the selected
// point's when a taken point is selected (redo), else the next point's.
void VerificationWindow::showNextReference()
{
    const auto plan = plan_ ? plan_ : planFromSettings();
    const std::vector<PointPlan::Step> steps = plan ? plan->steps() : std::vector<PointPlan::Step>{};
    const int selected = selectedTakenRow();
    const int next = takenCount();
    // A selected taken row wins over the next untaken one.
    const int index = selected >= 0 ? selected : next;
    auto *take = control<QPushButton>(control::Command_vf_take);
    auto *redo = control<QPushButton>(control::Command_vf_redo);
    auto *nextLabel = control<QLabel>(control::Label_vf_next);
    // Once its record is kept, a run's points stay as recorded.
    const bool closed = finished_ || stored_;
    // Take needs no selection and steps still left; redo needs a selected taken row. Both stay off
    // once the run is closed.
    take->setEnabled(!closed && selected < 0 && next < static_cast<int>(steps.size()));
    redo->setEnabled(!closed && selected >= 0);
    if (closed || index >= static_cast<int>(steps.size())) {
        nextLabel->setText(closed ? QStringLiteral("本次校验已完成。") : QStringLiteral("所有点已采集。"));
        // Clearing shownNominal_ keeps a later empty box from matching it in typedReference.
        shownNominal_.clear();
        control<QLineEdit>(control::Text_vf_reference)->clear();
        return;
    }
    const PointPlan::Step &step = steps[static_cast<std::size_t>(index)];
    nextLabel->setText(QStringLiteral("%1第%2点：名义 %3 %量程，%4")
                           .arg(selected >= 0 ? QStringLiteral("重测") : QStringLiteral("下一点 "))
                           .arg(index + 1)
                           .arg(QString::number(step.fraction * 100.0, 'f', 1), directionText(step.direction)));
    // Remembers the exact text put in the box, so typedReference can tell an unedited box and use
    // the step's exact fraction.
    shownNominal_ = percentText(step.fraction);
    control<QLineEdit>(control::Text_vf_reference)->setText(shownNominal_);
}

// "未完成" until a finish judged the complete run; then the verdict.
void VerificationWindow::showVerdict()
{
    auto *verdict = control<QLabel>(control::Label_vf_verdict);
    auto *summary = control<QLabel>(control::Label_vf_summary);
    // Any take clears judged_, so a redo after a finish attempt shows 未完成 again.
    if (!run_ || !judged_) {
        const int taken = takenCount();
        verdict->setText(QStringLiteral("未完成"));
        shell::setStepState(verdict, shell::StepState::Face);
        // The running largest error is shown only when points exist; run_ is then set, because
        // takenCount is 0 without a run.
        summary->setText(taken == 0 ? QStringLiteral("已采集 0/%1 点，无结论。").arg(stepCount())
                                    : QStringLiteral("已采集 %1/%2 点，目前最大误差 %3 %量程；无结论。")
                                          .arg(taken)
                                          .arg(stepCount())
                                          .arg(run_->summary().largestErrorPercent, 0, 'f', 4));
        return;
    }
    const Summary s = run_->summary();
    verdict->setText(s.passed ? QStringLiteral("合格") : QStringLiteral("不合格"));
    shell::setStepState(verdict, s.passed ? shell::StepState::Done : shell::StepState::Failed);
    QString text = QStringLiteral("最大误差 %1 %量程，允差 ±%2 %量程")
                       .arg(s.largestErrorPercent, 0, 'f', 4)
                       .arg(run_->tolerancePercent());
    // Hysteresis appears only when the summary holds a value for it.
    if (s.hysteresisPercent)
        text += QStringLiteral("；回差 %1 %量程").arg(*s.hysteresisPercent, 0, 'f', 4);
    summary->setText(text + QStringLiteral("。"));
}

void VerificationWindow::setBusy(bool busy)
{
    // All four buttons are off during a blocking take or controller move.
    for (const QString &name :
         {control::Command_vf_take, control::Command_vf_redo, control::Command_vf_finish, control::Command_vf_new})
        control<QWidget>(name)->setEnabled(!busy);
    // On release, showNextReference decides take and redo again, while finish and new stay
    // enabled.
    if (!busy)
        showNextReference();
}

// --- Taking points ------------------------------------------------------------

int VerificationWindow::selectedTakenRow() const
{
    const QList<QTableWidgetItem *> items = table_->selectedItems();
    if (items.isEmpty())
        return -1;
    const int row = items.first()->row();
    // A selected row that has not been taken yet counts as no selection (-1).
    return row < takenCount() ? row : -1;
}

void VerificationWindow::selectionChanged()
{
    showNextReference();
}

// The typed reference as a fraction of the range: the exact nominal point
// while the box shows it as the window put it.
std::optional<double> VerificationWindow::typedReference(int index) const
{
    const QString typed = control<QLineEdit>(control::Text_vf_reference)->text().trimmed();
    // Requires plan_, since index looks up a step. An unedited box gives the step's exact fraction
    // instead of the six-digit text from percentText.
    if (plan_ && typed == shownNominal_)
        return plan_->steps()[static_cast<std::size_t>(index)].fraction;
    const auto percent = workflow::wholeNumber(typed);
    // A little beyond the ends is a real reference; far beyond is a typing error.
    if (!percent || *percent < -10.0 || *percent > 110.0)
        return std::nullopt;
    return *percent / 100.0;
}

std::optional<double> VerificationWindow::controlledReference(int index)
{
    const QString address = control<QLineEdit>(control::Text_vf_controller)->text().trimmed();
    const PointPlan::Step step = plan_->steps()[static_cast<std::size_t>(index)];
    // The line, the controller and the pressure source are built once, on the first controlled
    // point, and kept until closeController.
    if (!pressure_) {
        QString why;
        // When no openController source is set, the result is treated as a failed connection.
        controllerLine_ = sources_.openController ? sources_.openController(address, &why) : nullptr;
        if (!controllerLine_) {
            showStatus(controllerFailedText.arg(index + 1).arg(QStringLiteral("%1 连接不上（%2）").arg(address, why)));
            return std::nullopt;
        }
        // The window keeps painting while the controller is asked; input stays held.
        controllerLine_->setIdleHook([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        controller_ = std::make_unique<controller::PressureController>(*controllerLine_);
        // Each of these objects is built over the previous one, which is why closeController
        // resets them in reverse order.
        pressure_ = std::make_unique<production::ControllerPressure>(*controller_, main_.services().clock,
                                                                     controllerTimeoutMs, 0);
    }
    setBusy(true);
    showStatus(QStringLiteral("压力控制器正在设定第%1点（%2 %量程），等待稳定……")
                   .arg(index + 1)
                   .arg(percentText(step.fraction)));
    // bringTo blocks until the controller settles or fails; setBusy keeps the buttons off
    // meanwhile. Its result is the reference for the point.
    const auto at = pressure_->bringTo(step.fraction);
    setBusy(false);
    if (!at)
        showStatus(controllerFailedText.arg(index + 1).arg(pressure_->problem()));
    return at;
}

void VerificationWindow::closeController()
{
    // The pressure source goes first, then the controller, then the line, because each depends on
    // the one after it.
    pressure_.reset();
    controller_.reset();
    controllerLine_.reset();
}

void VerificationWindow::saveControllerAddress()
{
    closeController(); // the next point opens the controller named now
    records::RecordStoreSettings settings(main_.services().programFolder);
    const QString address = control<QLineEdit>(control::Text_vf_controller)->text().trimmed();
    // Writes only a changed address.
    if (address != settings.controllerAddress())
        settings.setControllerAddress(address);
}

bool VerificationWindow::ensureRun()
{
    // The run is created on first need and then kept; plan_ is fixed at the same moment.
    if (run_)
        return true;
    // The target is tried again here when startNewRun found none, for example when the main window
    // chose one later.
    if (!target_) {
        QString problem;
        target_ = mainWindowTarget(problem);
        if (!target_) {
            showStatus(problem);
            return false;
        }
        control<QLineEdit>(control::Text_vf_target)->setText(target_->caption);
    }
    const auto plan = planFromSettings();
    const auto tolerance = toleranceFromSettings();
    const auto stability = stabilityFromSettings();
    // Every setting must be valid, or no run is created and the status names the problem.
    if (!plan || !tolerance || !stability) {
        showStatus(badSettingsText);
        return false;
    }
    plan_ = plan;
    run_ = std::make_unique<VerificationRun>(main_.services().link, main_.services().clock, target_->meter, *stability,
                                             *tolerance);
    // The unsteady marks survive when the plan size is unchanged, so a timed-out row keeps its
    // mark across a restart before the first recorded point.
    if (unsteady_.size() != plan_->steps().size())
        unsteady_.assign(plan_->steps().size(), false);
    return true;
}

void VerificationWindow::take(int index)
{
    // An index below the taken count is a redo of that point.
    const bool redo = index < takenCount();
    QWidget *button = control<QWidget>(redo ? control::Command_vf_redo : control::Command_vf_take);
    // A non-empty controller address means the controller sets the reference instead of the typed
    // box.
    const bool controlled = !control<QLineEdit>(control::Text_vf_controller)->text().trimmed().isEmpty();
    const auto reference = controlled ? controlledReference(index) : typedReference(index);
    if (!reference) {
        // A failed controller has already written the status; only a bad typed reference needs its
        // message here.
        if (controlled)
            shell::setStepState(button, shell::StepState::Failed);
        else
            showStatus(badReferenceText);
        return;
    }
    if (controlled)
        control<QLineEdit>(control::Text_vf_reference)->setText(percentText(*reference));
    const PointPlan::Step step = plan_->steps()[static_cast<std::size_t>(index)];
    setBusy(true);
    showStatus(QStringLiteral("正在采集第%1点（参考 %2 %量程，%3），等待读数稳定……")
                   .arg(index + 1)
                   .arg(percentText(*reference), directionText(step.direction)));
    const VerificationRun::Outcome outcome =
        run_->take(*plan_, index, [reference](const PointPlan::Step &) { return reference; });
    // The mark is set when the point was not recorded, and cleared when it was.
    unsteady_[static_cast<std::size_t>(index)] = outcome != VerificationRun::Outcome::Recorded;
    // A new or redone point invalidates any earlier verdict.
    judged_ = false;
    table_->clearSelection();
    setBusy(false);
    showPoints();
    // The settings lock once any point is recorded.
    lockSettings(takenCount() > 0);
    if (outcome != VerificationRun::Outcome::Recorded) {
        shell::setStepState(button, shell::StepState::Failed);
        showStatus(QStringLiteral("第%1点：输出读数在%2秒内没有稳定，本点没有记录。请检查接线和参考压力后重新采集。")
                       .arg(index + 1)
                       .arg(control<QLineEdit>(control::Text_vf_timeout)->text().trimmed()));
        return;
    }
    shell::setStepState(button, shell::StepState::Done);
    const std::vector<Point> taken = run_->points();
    // For a redo this is the replaced point; for a new point it is the one just appended.
    const Point &p = taken[static_cast<std::size_t>(index)];
    QString text = QStringLiteral("第%1点已记录：误差 %2 %量程。").arg(index + 1).arg(p.errorPercent, 0, 'f', 4);
    if (takenCount() == stepCount())
        text += allTakenText;
    showStatus(text);
}

void VerificationWindow::Command_vf_take_Click()
{
    if (finished_)
        return;
    // Until a point is recorded the settings may still change (a longer
    // time-out after a point that did not settle): the run starts afresh.
    if (run_ && takenCount() == 0) {
        run_.reset();
        plan_.reset();
    }
    if (!ensureRun())
        return;
    const int next = takenCount();
    // With every step taken, only the status changes.
    if (next >= stepCount()) {
        showStatus(allTakenText);
        return;
    }
    // A board calibrated in this session is verified as it starts up: the
    // burn leaves its conversions stopped (the output frozen where the last
    // collection left it) until the next power-up.
    if (next == 0 && !main_.state().ChipID.isEmpty() && !restartBoard()) {
        shell::setStepState(control<QWidget>(control::Command_vf_take), shell::StepState::Failed);
        showStatus(restartFailedText);
        return;
    }
    take(next);
}

bool VerificationWindow::restartBoard()
{
    AdapterLink &link = main_.services().link;
    Clock &clock = main_.services().clock;
    showStatus(restartingText);
    // Powers off, waits powerOffMs, then sends the target's command and waits powerUpMs. It is
    // true only when the reply equals cmd::Ok.
    link.Comm_Send(cmd::PowerOff, powerOffMs);
    clock.sleepMs(powerOffMs);
    const QString reply = link.Comm_Send(workflow::targetCommand(target_->output, main_.services().profile),
                                         workflow::OutputTargetStep::targetCommandMs);
    clock.sleepMs(powerUpMs);
    return reply == cmd::Ok;
}

void VerificationWindow::Command_vf_redo_Click()
{
    const int row = selectedTakenRow();
    // Redo needs an open run and a selected taken row.
    if (finished_ || !run_ || row < 0) {
        showStatus(chooseRowText);
        return;
    }
    take(row);
}

// --- Finishing ----------------------------------------------------------------

void VerificationWindow::Command_vf_finish_Click()
{
    auto *finish = control<QWidget>(control::Command_vf_finish);
    if (finished_)
        return;
    // missing is the step count minus the taken count; 10 steps with 8 taken gives 2.
    const int missing = stepCount() - takenCount();
    if (!run_ || missing > 0) {
        shell::setStepState(finish, shell::StepState::Failed);
        showStatus(QStringLiteral("还有%1个点未采集，不能完成校验，没有结论。").arg(missing));
        return;
    }
    setBusy(true);
    // judged_ is set before the chip ID read and the storing, so the verdict shows even if either
    // fails.
    judged_ = true;
    const QString chipId = chipIdentity();
    bool done = false;
    // With no chip ID, nothing is stored or written, and finish can be pressed again.
    if (chipId.isEmpty()) {
        showStatus(noChipIdText);
    } else {
        control<QLineEdit>(control::Text_vf_chip)->setText(chipId);
        saveNames();
        done = storeAndExport(chipId);
    }
    // finished_ is set only when the record and both files were kept. Otherwise the run stays open
    // to retry finish, and stored_ keeps a retry from storing the record twice.
    finished_ = done;
    setBusy(false);
    // The verdict of the complete run, whatever became of the record; the
    // button green only when the board passed and everything was kept.
    showVerdict();
    // Red also means a failed board, even when everything was kept.
    shell::setStepState(finish, done && run_->summary().passed ? shell::StepState::Done : shell::StepState::Failed);
}

QString VerificationWindow::chipIdentity()
{
    // The main window's ChipID comes first; otherwise the chip is read, with an empty result when
    // it does not answer.
    const QString known = main_.state().ChipID;
    if (!known.isEmpty())
        return known;
    return readChipId(owi_);
}

void VerificationWindow::saveNames()
{
    records::RecordStoreSettings settings(main_.services().programFolder);
    const QString operatorName = control<QLineEdit>(control::Text_vf_operator)->text().trimmed();
    const QString benchName = control<QLineEdit>(control::Text_vf_bench)->text().trimmed();
    // Only changed names are written to the settings.
    if (operatorName != settings.operatorName())
        settings.setOperatorName(operatorName);
    if (benchName != settings.benchName())
        settings.setBenchName(benchName);
}

// The record first (once per run), then the two files; true when all three
// are kept. A retry after a failed file does not store the record again.
bool VerificationWindow::storeAndExport(const QString &chipId)
{
    const Summary summary = run_->summary();
    const std::vector<Point> points = run_->points();
    // The same CSV text goes into the record and into the file.
    const QByteArray csv = tableCsv(points, target_->unit);
    const QString programName = main_.services().profile.displayName;
    if (!stored_) {
        records::RecordRepository *records = sources_.records ? sources_.records() : nullptr;
        if (!records) {
            showStatus(noRecordsText);
            return false;
        }
        // takenAt_ is set together with the record and reused on a retry, so the file names and
        // the certificate match the stored record.
        takenAt_ = QDateTime::currentDateTime();
        const QString version = main_.services().link.Comm_Send(cmd::Ver, 400);
        // An "Err" reply leaves the adapter version empty.
        adapterVersion_ = version == QLatin1String("Err") ? QString() : version;
        records::VerificationRecord r;
        r.chipId = chipId;
        // The record holds UTC, while the file names and the certificate use the local time.
        r.takenAt = takenAt_.toUTC();
        r.program = programName;
        r.programVersion = QString::fromLatin1(rx::projectVersion);
        r.adapterVersion = adapterVersion_;
        r.target = target_->name;
        r.rangeLow = target_->meter.range.low;
        r.rangeHigh = target_->meter.range.high;
        r.tolerancePercent = run_->tolerancePercent();
        r.points = QString::fromUtf8(csv);
        r.largestErrorPercent = summary.largestErrorPercent;
        r.hysteresisPercent = summary.hysteresisPercent;
        r.passed = summary.passed;
        if (!records->storeVerification(r)) {
            showStatus(QStringLiteral("校验记录保存失败：%1").arg(records->lastError()));
            return false;
        }
        stored_ = true;
    }

    const QString folder = control<QLineEdit>(control::Text_vf_folder)->text().trimmed();
    // An empty folder or one that cannot be created fails before any file is written.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        showStatus(QStringLiteral("校验记录已保存，但导出文件夹无法创建：%1").arg(folder));
        return false;
    }
    // Both files share one base: the chip ID, an underscore, then the local time as
    // yyyyMMdd_HHmmss.
    const QString base = QDir(folder).filePath(
        QStringLiteral("%1_%2").arg(chipId, takenAt_.toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    const QString csvPath = base + QStringLiteral(".csv");
    const QString pdfPath = base + QStringLiteral(".pdf");
    QFile csvFile(csvPath);
    // A failed open, a short write or a failed flush all count as failure.
    if (!csvFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || csvFile.write(csv) != csv.size()
        || !csvFile.flush()) {
        showStatus(QStringLiteral("校验记录已保存，但校验表无法写入：%1").arg(csvPath));
        return false;
    }
    csvFile.close();

    CertificateData d;
    d.boardName = programName;
    d.chipId = chipId;
    d.takenAt = takenAt_;
    d.program = programName + QLatin1Char(' ') + QString::fromLatin1(rx::projectVersion);
    d.adapterVersion = adapterVersion_;
    d.target = target_->caption;
    d.unit = target_->unit;
    // The computation and DAC calibration sources may be missing; null is passed in their place.
    d.calibration = calibrationSummary(sources_.computation ? sources_.computation() : nullptr,
                                       sources_.dacCalibration ? sources_.dacCalibration() : nullptr, target_->unit);
    d.points = points;
    d.summary = summary;
    d.tolerancePercent = run_->tolerancePercent();
    d.operatorName = control<QLineEdit>(control::Text_vf_operator)->text().trimmed();
    d.benchName = control<QLineEdit>(control::Text_vf_bench)->text().trimmed();
    if (!writeCertificatePdf(pdfPath, d)) {
        showStatus(QStringLiteral("校验记录已保存，但校准证书无法写入：%1").arg(pdfPath));
        return false;
    }
    showStatus(QStringLiteral("校验%1，记录已保存；证书和校验表已写入 %2.pdf / .csv")
                   .arg(summary.passed ? QStringLiteral("合格") : QStringLiteral("不合格"), base));
    return true;
}

void VerificationWindow::Command_vf_new_Click()
{
    // Discards the current run, finished or not, and starts over against the main window's current
    // target.
    startNewRun();
}

} // namespace rx::verification::ui
