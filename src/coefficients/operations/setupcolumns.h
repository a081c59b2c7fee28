#pragma once

#include "records/calibrationrecord.h"
#include "view/operatorview.h"

#include <QString>

#include <span>

// The step controls of steps 2 and 5 to 7 as the columns of a setup record.
// The record's columns are the controls' own values: texts as shown, list
// positions, option buttons.
namespace rx::coefficients {

struct SetupListColumn {
    const QString &control;
    int records::CalibrationRecord::*position;
};

struct SetupTextColumn {
    const QString &control;
    QString records::CalibrationRecord::*text;
};

// In column order.
std::span<const SetupListColumn> pointCountColumns();
std::span<const SetupListColumn> channelColumns();
std::span<const SetupTextColumn> rangeColumns();

// Every column but ID, 输出类型 and EEPROM, read from the controls.
records::CalibrationRecord setupFromControls(const OperatorView &controls);

} // namespace rx::coefficients
