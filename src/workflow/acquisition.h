#pragma once

#include "workflow/workflowcontext.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace rx::workflow {

// Step 7: the point counts and the point table, the even spread of the
// standard values, the live conversion display (Timer_adc) and the collect
// buttons.
class Acquisition {
public:
    explicit Acquisition(WorkflowContext &context) : ctx_(context) {}

    // Selection change of Combo_jz_temnum: only one temperature row is supported.
    void temperatureCountChanged();
    // Selection change of Combo_jz_ylnum, and every change of a range field.
    void pressureCountChanged();
    // Enables the table's cells and collect buttons for the two counts.
    void refreshPointTable();
    // The Click of Command_auto_wbds: standard values spread over the range.
    void equalSpacing();

    // One tick of Timer_adc.
    void tick();
    std::uint16_t statusErrorCount() const { return statusErrors_; }

    // Clicks of Command_temp_cj(row) and Command_padc_cj<row>(column).
    void collectTemperature(int row);
    void collectPressure(int row, int column);

private:
    void showFaults(const QStringList &captions);

    WorkflowContext &ctx_;
    std::uint16_t statusErrors_ = 0;
    // Fault boxes open or about to open: a tick that runs meanwhile (a modal
    // box runs the event loop) does not stack another of the same text.
    QSet<QString> pendingFaults_;
};

} // namespace rx::workflow
