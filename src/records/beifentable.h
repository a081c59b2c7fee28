#pragma once

#include "records/calibrationrecord.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace rx::records {

// Layout of the record table: which column holds which record field.
inline constexpr char kTableName[] = "beifen";
inline constexpr char kIdColumn[] = "ID";

enum class ColumnKind { Text, Integer, Boolean };

struct BeifenColumn {
    QString name;
    ColumnKind kind;
    // Optional columns may be empty; a record that leaves them unset does
    // not overwrite them.
    bool optional;
    // A null QVariant stands for an unset optional field.
    std::function<QVariant(const CalibrationRecord &)> get;
    std::function<void(CalibrationRecord &, const QVariant &)> set;
};

// Every column except ID, in table order.
const std::vector<BeifenColumn> &beifenColumns();

} // namespace rx::records
