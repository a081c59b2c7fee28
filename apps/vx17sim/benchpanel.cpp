/*
 * A hand-driven window over a SimBench. Sensor controls, the fault list and the command line all
 * send text through run to the bench's control, and showCommand echoes each command and its reply
 * into the log. A 200 ms timer calls refresh, which shows the adapter's output mode and true
 * output at the bench's current time and appends adapter commands not yet shown. The pressure spin
 * box and slider mirror each other, but only the spin box sends the command.
 */
#include "benchpanel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives the label shown for each output mode; a value outside the switch gives an empty string.
QString modeText(rx::sim::OutputMode m)
{
    switch (m) {
    case rx::sim::OutputMode::Off: return QStringLiteral("off");
    case rx::sim::OutputMode::Ratiometric5V: return QStringLiteral("5 V ratiometric");
    case rx::sim::OutputMode::Absolute5V: return QStringLiteral("5 V absolute");
    case rx::sim::OutputMode::Voltage10V: return QStringLiteral("10 V");
    case rx::sim::OutputMode::Current: return QStringLiteral("4-20 mA");
    }
    return {};
}

// Each entry is a complete bench command line, passed unchanged to run by Apply.
const char *const faultCommands[] = {
    "fault clear",          "fault noreply",   "fault late 600", "fault badcheck", "fault lowercase", "fault nobrace",
    "fault nobrace always", "fault split 4 5", "fault trailing", "bridge open",    "bridge short",    "bridge ok",
    "chip silent",          "chip ok",         "burn stuck",     "burn ok",        "eeprom corrupt"};

} // namespace

BenchPanel::BenchPanel(rx::sim::SimBench &bench, const QString &device, QWidget *parent)
    : QWidget(parent), bench_(bench)
{
    setWindowTitle(QStringLiteral("VX17 bench simulator — %1").arg(device));

    auto *sensor = new QGroupBox(QStringLiteral("Sensor"));
    // Three scales are in play: the spin box runs 0–100 %, the slider counts tenths of a percent
    // from 0 to 1000, and the bench holds a fraction from 0 to 1. A bench value of 0.4237 shows as
    // 42.37 and moves the slider to 424.
    pressure_ = new QDoubleSpinBox;
    pressure_->setRange(0.0, 100.0);
    pressure_->setDecimals(2);
    pressure_->setSuffix(QStringLiteral(" % of range"));
    pressureSlider_ = new QSlider(Qt::Horizontal);
    pressureSlider_->setRange(0, 1000);
    temperature_ = new QDoubleSpinBox;
    temperature_->setRange(-40.0, 125.0);
    temperature_->setDecimals(1);
    temperature_->setSuffix(QStringLiteral(" °C"));
    // The initial values are set before any connect, so loading the bench's state sends no
    // commands back to it.
    pressure_->setValue(bench.sensor().pressure() * 100.0);
    // Adding 0.5 rounds the non-negative value to the nearest step.
    pressureSlider_->setValue(static_cast<int>(bench.sensor().pressure() * 1000.0 + 0.5));
    temperature_->setValue(bench.sensor().temperature());
    auto *sensorForm = new QFormLayout(sensor);
    sensorForm->addRow(QStringLiteral("Pressure"), pressure_);
    sensorForm->addRow(QString(), pressureSlider_);
    sensorForm->addRow(QStringLiteral("Temperature"), temperature_);
    // The blocker stops the slider from writing back a rounded value. Without it, typing 42.37
    // would move the slider to 424, which would set the spin box to 42.4. The bench gets the
    // fraction with five decimals, as "pressure 0.42370".
    connect(pressure_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        const QSignalBlocker block(pressureSlider_);
        pressureSlider_->setValue(static_cast<int>(v * 10.0 + 0.5));
        run(QStringLiteral("pressure %1").arg(v / 100.0, 0, 'f', 5));
    });
    // The slider only sets the spin box, whose own change sends the command; dragging to 500 sends
    // "pressure 0.50000".
    connect(pressureSlider_, &QSlider::valueChanged, this, [this](int v) { pressure_->setValue(v / 10.0); });
    connect(temperature_, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { run(QStringLiteral("temp %1").arg(v, 0, 'f', 1)); });

    auto *outputBox = new QGroupBox(QStringLiteral("Board output"));
    mode_ = new QLabel;
    output_ = new QLabel;
    output_->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold;"));
    requests_ = new QLabel;
    auto *outputForm = new QFormLayout(outputBox);
    outputForm->addRow(QStringLiteral("Mode"), mode_);
    outputForm->addRow(QStringLiteral("True output"), output_);
    outputForm->addRow(QStringLiteral("Requests"), requests_);

    auto *faultBox = new QGroupBox(QStringLiteral("Faults"));
    faults_ = new QComboBox;
    for (const char *f : faultCommands)
        faults_->addItem(QString::fromLatin1(f));
    auto *inject = new QPushButton(QStringLiteral("Apply"));
    auto *faultRow = new QHBoxLayout(faultBox);
    faultRow->addWidget(faults_, 1);
    faultRow->addWidget(inject);
    connect(inject, &QPushButton::clicked, this, [this] { run(faults_->currentText()); });

    command_ = new QLineEdit;
    command_->setPlaceholderText(QStringLiteral("bench command, e.g. help, regs, pressure 0.5"));
    connect(command_, &QLineEdit::returnPressed, this, [this] {
        run(command_->text());
        command_->clear();
    });
    log_ = new QPlainTextEdit;
    log_->setReadOnly(true);
    // The log is capped at 2000 blocks, so a long session does not grow it without bound.
    log_->setMaximumBlockCount(2000);
    log_->setFont(QFont(QStringLiteral("monospace")));

    auto *top = new QHBoxLayout;
    top->addWidget(sensor, 1);
    top->addWidget(outputBox, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(faultBox);
    layout->addWidget(command_);
    layout->addWidget(log_, 1);
    resize(640, 520);

    connect(&refreshTimer_, &QTimer::timeout, this, &BenchPanel::refresh);
    refreshTimer_.start(200);
    // Called once at once, so the labels are filled before the first tick.
    refresh();
}

void BenchPanel::run(const QString &line)
{
    // Blank lines are neither sent to the bench nor logged.
    if (line.trimmed().isEmpty())
        return;
    showCommand(line, bench_.control(line));
}

void BenchPanel::showCommand(const QString &line, const QString &reply)
{
    log_->appendPlainText(QStringLiteral("> ") + line);
    if (!reply.isEmpty())
        log_->appendPlainText(reply);
}

void BenchPanel::refresh()
{
    rx::sim::SimAdapter &adapter = bench_.adapter();
    const auto mode = adapter.outputMode();
    mode_->setText(modeText(mode));
    // The true output is read at the bench's current time. Off shows a dash, Current shows mA, and
    // every other mode shows V.
    const double value = adapter.trueOutput(bench_.nowMs());
    if (mode == rx::sim::OutputMode::Off)
        output_->setText(QStringLiteral("—"));
    else if (mode == rx::sim::OutputMode::Current)
        output_->setText(QStringLiteral("%1 mA").arg(value, 0, 'f', 4));
    else
        output_->setText(QStringLiteral("%1 V").arg(value, 0, 'f', 4));
    const QStringList &commands = adapter.commandLog();
    requests_->setText(QString::number(commands.size()));
    // If the adapter's log has become shorter than what was already shown, the count restarts and
    // the whole log is appended again.
    if (shownLog_ > commands.size())
        shownLog_ = 0;
    // shownLog_ also moves past the filtered meter polls, so they count in Requests but never
    // reach the log.
    for (; shownLog_ < commands.size(); ++shownLog_) {
        const QString &c = commands[shownLog_];
        // Meter polling would drown everything else.
        if (c != QLatin1String("V_ADP") && c != QLatin1String("A_ADP"))
            log_->appendPlainText(QStringLiteral("  adapter ← ") + c);
    }
}
