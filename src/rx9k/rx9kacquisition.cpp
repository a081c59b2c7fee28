/*
 * Runs the RX-9K live read-out, normalisation and point collection on a shared board session.
 * Acquisition counts as on while the start button shows green. Each timer tick reads the raw ADC
 * and normalised live items and recomputes the millivolt and bar read-outs. Normalisation and
 * collection put their readings into the data table through Rx9kTable::set, so the table's rules
 * run as for an edit of the box.
 */
#include "rx9k/rx9kacquisition.h"

#include "board/boardaccess.h"
#include "board/itemcodec.h"
#include "boardwindow/connection.h"
#include "boardwindow/itemwrites.h"
#include "boardwindow/tablesteps.h"
#include "common/clock.h"
#include "link/commands.h"
#include "rx9k/rx9kconnection.h"
#include "rx9k/rx9kcontrols.h"
#include "rx9k/rx9ktable.h"
#include "rx9k/rx9ktexts.h"
#include "view/operatorview.h"

#include <cmath>

namespace rx::rx9k {

namespace {

constexpr double adcFullScale = 8388608.0; // 2^23

// A float read shown rounded; "Err" stays as it is.
QString rounded(const QString &read)
{
    // Failed or empty reads pass through unchanged, so the box shows the failure instead of a
    // rounded 0.
    if (read == cmd::Err || read.isEmpty())
        return read;
    return QString::number(read.toDouble(), 'f', 0);
}

} // namespace

bool Rx9kAcquisition::isOn() const
{
    // The button face is the only record of whether acquisition is on.
    return s_.view.buttonFace(control::Command_adc_en) == ButtonFace::Green;
}

void Rx9kAcquisition::Command_adc_en_Click()
{
    if (isOn())
        switchOff();
    else
        switchOn();
}

void Rx9kAcquisition::switchOn()
{
    OperatorView &v = s_.view;
    v.showStatus(text::acquisitionOn);
    // Green is set before connecting and put back to the plain face when the connection fails, so
    // a failed start leaves acquisition off.
    v.setButtonFace(control::Command_adc_en, ButtonFace::Green);
    if (!boardwindow::connectBoard(s_, connection())) {
        v.setButtonFace(control::Command_adc_en, ButtonFace::Face);
        return;
    }
    boardwindow::startSampling(s_);
}

void Rx9kAcquisition::switchOff()
{
    boardwindow::stopSampling(s_, control::Text1_gyh);
}

void Rx9kAcquisition::Timer_adc_Timer()
{
    // The millivolt and bar read-outs are recomputed straight after the raw text is replaced.
    s_.view.setText(control::Text_adc, rounded(s_.board.RX_9K_RD(live::rawAdc, QStringLiteral("UF"))));
    Text_adc_Change();
    s_.view.setText(control::Text1_gyh, rounded(s_.board.RX_9K_RD(live::normalised, QStringLiteral("UF"))));
}

void Rx9kAcquisition::Text_adc_Change()
{
    OperatorView &v = s_.view;
    const QString adc = v.text(control::Text_adc);
    // A raw text of "-1" leaves the previous read-out in place.
    if (adc == QLatin1String("-1"))
        return;
    const double x = board::leadingNumber(adc);
    const double vref = board::leadingNumber(v.text(control::ComboBox_9k_vref));
    const double gain = board::leadingNumber(v.text(control::ComboBox_9K_PGA));
    // A gain of 0, or a PGA text with no number, would divide by zero, so the read-out is left as
    // it was.
    if (gain == 0)
        return;
    // Example: x = 4194304, vref "2.5V", gain "1" gives 4194304 / 8388608 × 2.5 / 1 × 1000 = 1250
    // mV, and the bar shows 50.
    const double millivolts = x / adcFullScale * vref / gain * 1000;
    v.setText(control::BFB,
              QString::number(std::round(millivolts) == 0 ? 0.0 : millivolts, 'f', 0) + QStringLiteral("mV"));
    // Negative readings fill the bar by their magnitude, and the cast truncates, so 49.9 shows as
    // 49.
    v.setValue(control::ProgressBar2, static_cast<int>(std::fabs(x) / adcFullScale * 100));
}

bool Rx9kAcquisition::normalise(int index, int address)
{
    s_.board.RX_9K_CMD(board::command::activateRx9k);
    // The board gets 20 ms after activation before the raw value is read.
    s_.clock.sleepMs(20);
    const QString raw = rounded(s_.board.RX_9K_RD(live::rawAdc, QStringLiteral("UF")));
    // The box is set before the check, so a failed read is visible as "Err" while the board keeps
    // its stored value.
    table_.set(index, raw);
    // A failed read stays "Err" in the box; 0 is not written over the board's value.
    if (raw == cmd::Err || raw.isEmpty()) {
        s_.view.showStatus(text::normalisationReadFailed);
        return false;
    }
    boardwindow::ItemWrites writes(s_);
    if (!writes.write(address, raw, QStringLiteral("UF"))) {
        s_.view.showStatus(text::writeFailed(writes.failedItem()));
        return false;
    }
    return true;
}

bool Rx9kAcquisition::Command4_Click()
{
    return normalise(item::rawAtZero, Rx9kTable::row(item::rawAtZero).address);
}

bool Rx9kAcquisition::Command5_Click()
{
    return normalise(item::rawAtFull, Rx9kTable::row(item::rawAtFull).address);
}

void Rx9kAcquisition::Command_rx9k_cj_Click(int k)
{
    // Only collect buttons 0 to 4 exist, and any other k is ignored.
    if (k < 0 || k >= maxPoints)
        return;
    // Collect button k fills collected item 16 + k; for example, k = 2 fills item 18.
    table_.set(item::firstCollected + k, rounded(s_.board.RX_9K_RD(live::normalised, QStringLiteral("UF"))));
}

void Rx9kAcquisition::Command1_Click()
{
    table_.spreadStandards();
}

void Rx9kAcquisition::ComboBox_num_Click()
{
    table_.listChosen(control::ComboBox_num);
}

} // namespace rx::rx9k
