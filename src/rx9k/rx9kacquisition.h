#pragma once

#include "boardwindow/boardsession.h"

namespace rx::rx9k {

using boardwindow::BoardSession;
class Rx9kTable;

// Step 6 of the RX-9K window: the live raw and normalised values (no
// averaging, no modes), the two-point normalisation, and the collection of
// the normalised value at up to five points. The board does its own
// correction from what write all stores.
class Rx9kAcquisition {
public:
    static constexpr int sampleIntervalMs = 300;

    Rx9kAcquisition(BoardSession &session, Rx9kTable &table) : s_(session), table_(table) {}

    bool isOn() const;
    void Command_adc_en_Click();
    void switchOn();
    void switchOff();
    void Timer_adc_Timer();
    void Text_adc_Change();
    // Normalisation at zero (Command4) and full scale (Command5). False when
    // the raw value could not be read (nothing is written then).
    bool Command4_Click();
    bool Command5_Click();
    void Command_rx9k_cj_Click(int k);
    void Command1_Click();
    void ComboBox_num_Click();

private:
    bool normalise(int index, int address);

    BoardSession &s_;
    Rx9kTable &table_;
};

} // namespace rx::rx9k
