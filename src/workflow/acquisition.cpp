/*
 * Drives step 7 on the operator view. It keeps the point table's cells and collect buttons in step
 * with the two point-count lists, and fills the standard values from the active target's range. On
 * each Timer_adc tick it reads the chip's status byte and, when data is ready, reads the 24-bit
 * pressure result into the shared PADC_NOW. The temperature collect button reads its own result,
 * while a pressure cell copies the PADC_NOW of the last tick that found data ready. Fault bits
 * raise message boxes, and pendingFaults_ keeps a nested tick from stacking the same text twice.
 */
#include "workflow/acquisition.h"

#include "chip/chipsteps.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "common/prompt.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"
#include "workflow/acquisitionmath.h"
#include "workflow/numerictext.h"
#include "workflow/outputtarget.h"

#include <cstdlib>

namespace rx::workflow {

using namespace control;

void Acquisition::temperatureCountChanged()
{
    // Any entry above 0 is refused with a message and the list goes back to entry 0 before the
    // table is refreshed.
    if (ctx_.view.value(Combo_jz_temnum) > 0) {
        ctx_.prompt.message(temperatureCountRefusedText);
        ctx_.view.setValue(Combo_jz_temnum, 0);
    }
    refreshPointTable();
}

void Acquisition::pressureCountChanged()
{
    refreshPointTable();
    // The spread follows the new count, and equalSpacing also enables Frame_4.
    equalSpacing();
}

void Acquisition::refreshPointTable()
{
    OperatorView &view = ctx_.view;
    // Both counts are the leading numbers of the lists' shown texts, not their indexes.
    const int T = static_cast<int>(numericValue(view.text(Combo_jz_temnum)));
    const int N = static_cast<int>(numericValue(view.text(Combo_jz_ylnum)));
    const PointTableEnabling on = pointTableEnabling(T, N);
    for (int k = 0; k < maxPressurePoints; ++k) {
        view.setControlEnabled(element(Text_ds, k), on.standard[k]);
        for (int t = 0; t < maxTemperatureRows; ++t) {
            view.setControlEnabled(element(Text_temp(t), k), on.cell[t][k]);
            view.setControlEnabled(element(Command_padc_cj(t), k), on.cell[t][k]);
        }
    }
    for (int r = 0; r < maxTemperatureRows; ++r)
        view.setControlEnabled(element(Command_temp_cj, r), on.temperatureButton[r]);
}

void Acquisition::equalSpacing()
{
    OperatorView &view = ctx_.view;
    // Voltage targets take their range from Text_bs_vjl/vjh and the others from Text_bs_ajl/ajh.
    // With no active target the standard values and LP0/HP0 keep their texts, but Frame_4 is still
    // enabled.
    if (const auto target = activeTarget(view)) {
        const bool voltage = targetTraits(*target).voltage;
        const QString low = view.text(voltage ? Text_bs_vjl : Text_bs_ajl);
        const QString high = view.text(voltage ? Text_bs_vjh : Text_bs_ajh);
        const int N = static_cast<int>(numericValue(view.text(Combo_jz_ylnum)));
        const auto values = workflow::equalSpacing(low, high, N);
        for (int k = 0; k < maxPressurePoints; ++k)
            view.setText(element(Text_ds, k), values[k]);
        // The range before any migration.
        view.setText(LP0, low);
        view.setText(HP0, high);
    }
    view.setControlEnabled(Frame_4, true);
}

void Acquisition::tick()
{
    OperatorView &view = ctx_.view;
    chip::OwiAccess &owi = ctx_.owi;

    // The conversion display replaces the live meter while it runs.
    if (const auto target = activeTarget(view)) {
        view.setTimerRunning(meterTimer(*target), false);
        view.setText(meterDisplay(*target), QStringLiteral("------"));
    }

    // One status byte is read with the short poll timeout. An Err reply, an empty parse or a first
    // byte that did not parse all count as a failed read.
    const QString reply = owi.readRegisters(chip::reg::Status, 1, chip::OwiAccess::pollReadMs);
    const auto bytes = chip::OwiAccess::parseBytes(reply);
    if (reply == cmd::Err || bytes.empty() || !bytes.front()) {
        view.showStatus(statusReadFailedText);
        // statusErrors_ is reset only by a status with data ready, so it counts failures since
        // then. With statusFailureLimit 4, the fifth failure stops Timer_adc.
        if (++statusErrors_ > statusFailureLimit)
            view.setTimerRunning(timer::Timer_adc, false);
        return;
    }
    const auto status = static_cast<std::uint8_t>(*bytes.front());
    // Bits 0 to 6 go, lowest first, to these boxes as 1/0. For example, status 0x05 ticks
    // Check_drdy and Check_CRC_ERROR.
    static const char *const statusBoxes[] = {"Check_drdy",        "Check_loading_end", "Check_CRC_ERROR",
                                              "Check_ERROR_CODE3", "Check_ERROR_CODE4", "Check_ERROR_CODE5",
                                              "Check_ERROR_CODE6"};
    for (int bit = 0; bit < 7; ++bit)
        view.setValue(QString::fromLatin1(statusBoxes[bit]), (status >> bit) & 1);

    // Faults are reported before the data-ready check, so a tick with no new conversion still
    // shows them.
    showFaults(statusFaults(status));

    // Without bit 0x01 the tick ends after the status displays, and the failure count is left as
    // it is.
    if (!(status & statusDataReady))
        return;
    statusErrors_ = 0;
    // The three bytes are decoded as a signed 24-bit value into the shared PADC_NOW, which
    // collectPressure copies later.
    if (const auto result = owi.peekRegisters(chip::reg::PressureResult, 3, chip::OwiAccess::pollReadMs)) {
        const auto &b = *result;
        ctx_.numbers.PADC_NOW = chip::decodeSigned24(std::uint8_t(b[0]), std::uint8_t(b[1]), std::uint8_t(b[2]));
    } else {
        return; // the displays keep their last values
    }
    // The gain is the leading number of Combo_GAIN_P's text. For example, PADC_NOW 1048576 at gain
    // 8 gives 1048576 / 8388608 / 8 × 4 × 1000 = 62.5000mV.
    const auto millivolts = pressureMillivoltsText(ctx_.numbers.PADC_NOW, view.text(Combo_GAIN_P));
    // Without a gain there is nothing to divide by; the display says nothing.
    view.setText(Text_PADC_MV, millivolts.value_or(QString()));
    view.setText(Text_PADC, QString::number(ctx_.numbers.PADC_NOW));
}

void Acquisition::showFaults(const QStringList &captions)
{
    // A tick that runs while this tick's boxes are showing skips their texts.
    QStringList mine;
    // Captions are marked pending before the first box opens, because a modal box runs the event
    // loop and a tick inside it would otherwise show the same caption again.
    for (const QString &caption : captions) {
        if (!pendingFaults_.contains(caption)) {
            pendingFaults_.insert(caption);
            mine << caption;
        }
    }
    for (const QString &caption : mine)
        ctx_.prompt.message(caption);
    // Captions are released only after all of this call's boxes are acknowledged, so a later tick
    // may show the same fault again.
    for (const QString &caption : mine)
        pendingFaults_.remove(caption);
}

void Acquisition::collectTemperature(int row)
{
    OperatorView &view = ctx_.view;
    // When the probe fails nothing changes, and the collect button is not re-enabled either.
    if (!chip::chipReachable(ctx_.owi))
        return;
    ctx_.link.PC_COMMAND(cmd::OwiStart, chip::timeout::OwiStart);
    std::int32_t t = 0;
    // If this read fails, t stays 0: Text_TADC shows 0, while the row's cell and Text_tADC_MV keep
    // their old texts.
    if (const auto b = ctx_.owi.peekRegisters(chip::reg::TemperatureResult, 3, chip::OwiAccess::pollReadMs)) {
        t = chip::decodeSigned24(std::uint8_t((*b)[0]), std::uint8_t((*b)[1]), std::uint8_t((*b)[2]));
        view.setText(element(Text_tem_cj, row), QString::number(t));
        // Entry 0 of Combo_EXT_TEMP_set selects the internal-sensor text in ℃, and any other entry
        // shows volts.
        view.setText(Text_tADC_MV, temperatureText(t, view.value(Combo_EXT_TEMP_set) == 0));
    }
    view.setText(Text_TADC, QString::number(t));
    view.setControlEnabled(element(Command_temp_cj, row), true);
}

void Acquisition::collectPressure(int row, int column)
{
    // Only row 0 probes the chip and sends OwiStart; the other rows just copy the stored value.
    if (row == 0) {
        if (!chip::chipReachable(ctx_.owi))
            return;
        ctx_.link.PC_COMMAND(cmd::OwiStart, chip::timeout::OwiStart);
    }
    // The result of the last tick that found data ready.
    ctx_.view.setText(element(Text_temp(row), column), QString::number(ctx_.numbers.PADC_NOW));
}

} // namespace rx::workflow
