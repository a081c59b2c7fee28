#pragma once

#include "boardwindow/boardsession.h"

#include <QString>

#include <cstdint>

namespace rx::rx40m {

using boardwindow::BoardSession;
class DataTable;

// Step 6 of the board window: the live acquisition (raw ADC value and the
// board's output value, averaged), the pressure and bridge-voltage modes
// with the current-source check, the collection of up to four points with
// the correction fit, and the spreading of the standard values.
class Acquisition {
public:
    Acquisition(BoardSession &session, DataTable &table) : s_(session), table_(table) {}

    // The states the window shows by colour.
    bool isOn() const;
    bool inBridgeMode() const;
    // The data read state: write all is enabled once a read all has completed.
    bool hasReadAll() const;
    // Refuses with the "read all first" message when there is no data read state.
    bool requireReadAll();

    void Command_adc_en_Click();
    void switchOn();
    void switchOff();
    // Write all ends acquisition without returning the board to pressure mode.
    void leaveAfterWriteAll();
    // The DAC calibration and the fixed outputs stop the sampling but leave
    // step 6's frame and mode buttons as they are.
    void leaveForOutput();

    void Command_YL_Click();
    void Command_QY_Click();

    // One tick of Timer_adc.
    void Timer_adc_Timer();
    // The averaged raw value changed: the sensor voltage and the bar.
    void Text_adc_Change();

    // Collect point k (0-3), fit, send the coefficients. False when nothing was collected or sent.
    bool Command_rx9k_cj_Click(int k);
    // The fit of the point table into items 22-34. False when the points
    // cannot be fitted (the items then keep their values).
    bool fitIntoItems();
    // Writes the coefficients' items to the board (not saved).
    bool sendCoefficients();
    // Spreads the standard values evenly over the calibration range.
    void Command1_Click();
    void ComboBox_num_Click();

    // The bridge-voltage mode's current-source check on the status bar; a
    // check that stands is cleared instead, so it shows every second time.
    void showBridgeCheck();

private:
    int averagingCount() const;

    BoardSession &s_;
    DataTable &table_;
    double rawSum_ = 0.0;
    std::int32_t outputSum_ = 0;
    std::int16_t samples_ = 0;
};

} // namespace rx::rx40m
