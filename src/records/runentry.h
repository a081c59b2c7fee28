#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace rx::records {

// One unattended production run as the record database keeps it: how far
// it got and what the board holds, whether it passed or not. Linked to the
// calibration record and the verifications by the chip's identity (empty
// when the run ended before the chip was identified).
struct RunEntry {
    QString chipId;
    QString recipe;
    QDateTime startedAt, finishedAt;
    QString reached; // the step it ended at ("done" when it passed)
    bool passed = false;
    QString board;  // what the board holds
    QString reason; // why it ended early, empty when it passed

    bool operator==(const RunEntry &) const = default;
};

} // namespace rx::records
