/*
 * Drives the board window's live acquisition and point collection. Acquisition switches sampling
 * on and off through the button faces, which double as its state, and the connection sequence.
 * Each Timer_adc tick adds one raw ADC reading and one output reading to running sums and shows
 * their average once enough samples are in. Text_adc_Change turns that average into a sensor
 * voltage. Collecting a point copies the average into the DataTable, refits the whole point table
 * and writes the coefficient items to the board. Command1_Click fills in the standard values
 * between the calibration zero and full items.
 */
#include "rx40m/acquisition.h"

#include "boardwindow/outputsteps.h"
#include "boardwindow/tablesteps.h"

#include "board/boardaccess.h"
#include "board/itemcodec.h"
#include "boardwindow/boardsession.h"
#include "boardwindow/itemwrites.h"
#include "coefficients/polyfit.h"
#include "common/clock.h"
#include "link/commands.h"
#include "rx40m/boardconnection.h"
#include "rx40m/datatable.h"
#include "rx40m/rx40mcontrols.h"
#include "rx40m/rx40mtexts.h"
#include "view/operatorview.h"

#include <cmath>

namespace rx::rx40m {

namespace {

// Full scale of the signed 16-bit raw reading, which Text_adc_Change accepts only within
// -32768..32767.
constexpr double adcFullScale = 32768.0;
constexpr double sourceSteps = 4095.0; // the source setting's converter, as the board's check divides

// The reading's leading number rounded to an integer. A reply with no number, or one outside
// int32, counts as 0.
std::int32_t rounded(const QString &reading)
{
    return board::roundToInt32(board::leadingNumber(reading)).value_or(0);
}

} // namespace

bool Acquisition::isOn() const
{
    // The button colour is the only record of whether sampling runs.
    return s_.view.buttonFace(control::Command_adc_en) == ButtonFace::Green;
}

bool Acquisition::inBridgeMode() const
{
    return s_.view.buttonFace(control::Command_QY) == ButtonFace::Green;
}

bool Acquisition::hasReadAll() const
{
    return s_.view.isControlEnabled(control::Command_rx9k_wr);
}

bool Acquisition::requireReadAll()
{
    if (hasReadAll())
        return true;
    s_.view.showMessage(text::needReadAll);
    return false;
}

void Acquisition::Command_adc_en_Click()
{
    if (isOn())
        switchOff();
    else
        switchOn();
}

// Requires a completed read all. The button turns green before connecting so the window shows the
// attempt, and it returns to its plain face if the connection fails.
void Acquisition::switchOn()
{
    if (!requireReadAll())
        return;
    OperatorView &v = s_.view;
    v.showStatus(text::acquisitionOn);
    v.setButtonFace(control::Command_adc_en, ButtonFace::Green);
    if (!connectBoard(s_, Connect::AcquisitionOn)) {
        v.setButtonFace(control::Command_adc_en, ButtonFace::Face);
        return;
    }
    // Zero clear and offset stay off while the points are collected; write all saves them.
    table_.set(address::zeroClear, QStringLiteral("0"));
    // Set in the table as well as on the board, so that a later write all saves the zeros.
    table_.set(address::offset, QStringLiteral("0"));
    boardwindow::ItemWrites writes(s_);
    if (!writes.write(address::zeroClear, QStringLiteral("0"), QStringLiteral("U16"))
        || !writes.write(address::offset, QStringLiteral("0"), QStringLiteral("U16"))) {
        v.setButtonFace(control::Command_adc_en, ButtonFace::Face);
        // A failed write leaves the board connected, so it is released here before the failure is
        // reported.
        s_.board.RX_9K_CMD(board::command::release);
        writes.reportFailure();
        return;
    }
    // Sampling always starts in pressure mode: YL green, QY plain.
    boardwindow::startSampling(s_);
    v.setButtonFace(control::Command_YL, ButtonFace::Green);
    v.setButtonFace(control::Command_QY, ButtonFace::Face);
}

void Acquisition::switchOff()
{
    OperatorView &v = s_.view;
    // Back to pressure mode before the board is released.
    boardwindow::stopSampling(s_, control::Text1_disp, [this] { s_.board.RX40_YL_READ(); });
    v.setButtonFace(control::Command_YL, ButtonFace::Face);
    v.setButtonFace(control::Command_QY, ButtonFace::Face);
}

void Acquisition::leaveAfterWriteAll()
{
    boardwindow::leaveAcquisitionAfterWriteAll(s_, control::Text1_disp);
}

void Acquisition::leaveForOutput()
{
    boardwindow::leaveAcquisitionForOutput(s_.view, control::Text1_disp);
}

void Acquisition::Command_YL_Click()
{
    s_.view.setButtonFace(control::Command_YL, ButtonFace::Green);
    s_.view.setButtonFace(control::Command_QY, ButtonFace::Face);
    s_.board.RX40_YL_READ();
    s_.view.showStatus(text::pressureMode);
}

void Acquisition::Command_QY_Click()
{
    s_.view.setButtonFace(control::Command_QY, ButtonFace::Green);
    s_.view.setButtonFace(control::Command_YL, ButtonFace::Face);
    s_.board.RX40_QY_READ();
    s_.view.showStatus(text::bridgeMode);
}

// A count of 0 would divide by zero: it takes every sample as it comes.
int Acquisition::averagingCount() const
{
    // For example, "3" gives 3, and a list entry of "0" or a text with no number gives 1.
    const double n = board::leadingNumber(s_.view.text(control::ComboBox_cj));
    return std::max(1, static_cast<int>(std::floor(n)));
}

// Sums build up over several ticks and are shown only when the sample count reaches the averaging
// count. With a count of 3, the third tick shows the sums divided by 3 and then resets all three
// accumulators.
void Acquisition::Timer_adc_Timer()
{
    OperatorView &v = s_.view;
    const std::int32_t raw = rounded(s_.board.RX_9K_RD(address::rawAdc, QStringLiteral("U16-")));
    const std::int32_t output = rounded(s_.board.RX_4x_RD(address::outputValue, QStringLiteral("UF")));
    rawSum_ += raw;
    outputSum_ += output;
    ++samples_;

    const int n = averagingCount();
    if (samples_ >= n) {
        // The raw sum is a double, so this is a rounded mean. With n = 1 each tick shows its own
        // reading.
        v.setText(control::Text_adc, QString::number(board::roundToInt32(rawSum_ / n).value_or(0)));
        // In bridge mode the board's output value has no meaning, so dashes replace it.
        v.setText(control::Text1_disp, inBridgeMode()
                                           ? text::dashes
                                           : QString::number(board::roundToInt32(double(outputSum_) / n).value_or(0)));
        rawSum_ = 0.0;
        outputSum_ = 0;
        samples_ = 0;
        // Called here so the voltage text and the bar follow each new average.
        Text_adc_Change();
    }
    // Runs on every tick in bridge mode, averaged or not. Because of the toggle in
    // showBridgeCheck, the check appears on alternate ticks.
    if (inBridgeMode())
        showBridgeCheck();
}

// Shown on every second tick: a tick that finds the check standing clears it.
void Acquisition::showBridgeCheck()
{
    OperatorView &v = s_.view;
    // Any status text counts as a standing check, including other messages, which this clears.
    if (!v.statusText().isEmpty()) {
        v.showStatus(QString());
        return;
    }
    const double vref = board::leadingNumber(v.text(control::ComboBox_9k_vref));
    const double source = board::leadingNumber(v.text(control::ComboBox_si));
    const double adc = board::leadingNumber(v.text(control::Text_adc));
    // Combines the ADC share of vref with the source setting's share of vref, rounded to 1 mV. For
    // example, with vref 2.4, adc 0 and source 1000: 1000/4095*2.4 = 0.586 V.
    const double volts = std::round((adc / adcFullScale * vref + source / sourceSteps * vref) * 1000.0) / 1000.0;
    // Compared in whole millivolts, so that a voltage on a bound is on it
    // and not a rounding error to one side.
    const long long mv = std::llround(volts * 1000.0);
    // The accepted window is vref/2 ± 0.2 V. With vref 2.4 that is 1000..1400 mV, so the 586 mV
    // above is reported as too small.
    const long long low = std::llround((vref / 2 - 0.2) * 1000.0);
    const long long high = std::llround((vref / 2 + 0.2) * 1000.0);
    QString verdict;
    if (mv > low && mv < high)
        verdict = text::sourceOk;
    else if (mv < low)
        verdict = text::sourceTooSmall;
    else if (mv > high)
        verdict = text::sourceTooLarge;
    v.showStatus(text::commonModeVoltage + QString::number(volts) + QStringLiteral("V") + verdict);
}

void Acquisition::Text_adc_Change()
{
    OperatorView &v = s_.view;
    const QString adcText = v.text(control::Text_adc);
    const QString pgaText = v.text(control::ComboBox_9K_PGA);
    const double value = board::leadingNumber(adcText);
    // "-1" and a value outside the 16-bit range are ignored, as is an empty gain list, which
    // leaves the text and the bar as they were.
    if (adcText == QLatin1String("-1") || pgaText.isEmpty() || value < -32768 || value > 32767)
        return;
    const double magnitude = std::fabs(value);
    const double vref = board::leadingNumber(v.text(control::ComboBox_9k_vref));
    const double gain = board::leadingNumber(pgaText);
    const double source = board::leadingNumber(v.text(control::ComboBox_si));
    if (inBridgeMode()) {
        // The ADC part counts double here. For example, adc 16384, vref 2.4 and source 500 give
        // 2.4 + 0.293 = 2.693 V.
        const double volts = magnitude / adcFullScale * vref * 2 + source / sourceSteps * vref;
        v.setText(control::BFB, QStringLiteral("(VI+)=") + QString::number(volts, 'f', 3) + QStringLiteral("V"));
    } else if (gain != 0) {
        // The sensor signal before the gain. For example, adc 16384, vref 2.4 and gain 8 give
        // 150.00 mV.
        const double millivolts = magnitude / adcFullScale * vref / gain * 1000;
        v.setText(control::BFB, QStringLiteral("S=") + QString::number(millivolts, 'f', 2) + QStringLiteral("mV"));
    }
    // The share of full scale in percent, from the magnitude, so -16384 and 16384 both give 50.
    v.setValue(control::ProgressBar2, static_cast<int>(magnitude / adcFullScale * 100));
}

bool Acquisition::fitIntoItems()
{
    // Only the enabled points 0..pointCount-1 enter the fit. Collected values are x and standard
    // values are y.
    const int n = table_.pointCount();
    std::vector<float> x, y;
    for (int i = 0; i < n; ++i) {
        x.push_back(static_cast<float>(table_.number(address::collected[i])));
        y.push_back(static_cast<float>(table_.number(address::standard[i])));
    }
    const coefficients::PolyFitResult fit = coefficients::POLY_FIT(x, y, n);
    // With no points, a failed fit, or any non-finite coefficient, nothing is written and the
    // coefficient items keep their old text.
    bool finite = fit.ok && n > 0;
    for (float a : fit.a)
        finite = finite && std::isfinite(a);
    if (!finite) {
        s_.view.showStatus(text::fitImpossible);
        return false;
    }
    for (int k = 0; k < maxPoints; ++k) {
        // Coefficients the fit did not produce are set to 0, so all four items are always
        // rewritten. They use 7 significant digits to match float precision.
        const float a = k < static_cast<int>(fit.a.size()) ? fit.a[k] : 0.0f;
        table_.set(address::coefficients[k], QString::number(a, 'g', 7));
    }
    return true;
}

bool Acquisition::sendCoefficients()
{
    boardwindow::ItemWrites writes(s_);
    // Writes in address order and stops at the first failure, so earlier coefficients may already
    // be on the board.
    for (int a : address::coefficients) {
        if (!writes.write(a, table_.text(a), QStringLiteral("UF"))) {
            writes.reportFailure();
            return false;
        }
    }
    return true;
}

bool Acquisition::Command_rx9k_cj_Click(int k)
{
    if (k < 0 || k >= maxPoints)
        return false;
    // Points are collected only in pressure mode.
    if (inBridgeMode()) {
        s_.view.showMessage(text::notPressureMode);
        return false;
    }
    // Takes the current averaged value shown in Text_adc, not a fresh reading.
    table_.set(address::collected[k], s_.view.text(control::Text_adc));
    return fitIntoItems() && sendCoefficients();
}

void Acquisition::Command1_Click()
{
    if (!requireReadAll())
        return;
    // Both bounds must be whole numbers, so "Err" or an empty box stops the spread with a message.
    const auto zero = table_.exactNumber(address::calibrationZero);
    const auto full = table_.exactNumber(address::calibrationFull);
    if (!zero || !full) {
        s_.view.showMessage(text::spreadImpossible);
        return;
    }
    const int n = static_cast<int>(board::leadingNumber(s_.view.text(control::ComboBox_num)));
    // Fewer than two points cannot span the range, so nothing changes.
    if (n < 2)
        return;
    // For example, zero 0, full 300 and n = 4 give a step of 100 and standards 0, 100, 200 and
    // 300. Each value is floored, so a step that is not a whole number rounds down.
    const float step = static_cast<float>((*full - *zero) / (n - 1));
    for (int k = 0; k < maxPoints; ++k) {
        if (k < n) {
            const double standard = std::floor(*zero + k * static_cast<double>(step));
            table_.set(address::standard[k], QString::number(standard, 'f', 0));
        } else {
            // Points beyond the count are cleared in both columns, so they no longer hold old
            // values.
            table_.set(address::standard[k], QStringLiteral("0"));
            table_.set(address::collected[k], QStringLiteral("0"));
        }
    }
}

void Acquisition::ComboBox_num_Click()
{
    table_.listChosen(control::ComboBox_num);
}

} // namespace rx::rx40m
