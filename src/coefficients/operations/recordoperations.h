#pragma once

#include "records/calibrationrecord.h"
#include "records/recordrepository.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace rx {
class Prompt;
}
namespace rx::chip {
class RamImage;
}

// The record database's sequences: read backup, back up, the hidden chip
// record save and the calibration record. `setup` is the window's step
// controls as a record (its id is ignored); the target is the green output
// button, nothing when none is. A store that fails leaves the stored record
// as it was and the operator is told.
namespace rx::coefficients {

namespace recordtext {
inline const QString noBackup = QStringLiteral("没有备份数据，读取备份失败。");
inline const QString readFailed = QStringLiteral("读取备份失败：");
inline const QString backupFailed = QStringLiteral("备份数据失败，原有备份保持不变：");
inline const QString chipRecordFailed = QStringLiteral("数据库保存失败，原有记录保持不变：");
inline const QString calibrationRecordFailed = QStringLiteral("校准记录保存失败，原有记录保持不变：");
} // namespace recordtext

struct ReadBackupResult {
    bool ok = false;
    // The default record for the window to load into its step controls
    // (every column but ID, 输出类型 and EEPROM); meaningful when ok.
    records::CalibrationRecord record;
    // Whether the output DAC values 0xC5–0xC8 were taken from its EEPROM
    // text (a record without a usable EEPROM text leaves the image alone).
    bool dacBytesTaken = false;
};

// "读取备份": loads the default record "1" and puts positions 197–200 of its
// EEPROM text into image bytes 0xC5–0xC8, nothing else. A missing record or a
// failed read shows a message and changes nothing; the window then refreshes
// the grid and connects only when ok.
ReadBackupResult readBackup(const records::RecordRepository &repository, chip::RamImage &image, Prompt &prompt);

// "备份数据": the setup, the output type (all four targets) and the image as
// EEPROM text, under "1".
bool backUp(records::RecordRepository &repository, const records::CalibrationRecord &setup,
            std::optional<records::OutputType> target, std::span<const std::uint8_t> image, Prompt &prompt);

// "数据库保存": the setup under ChipID; the output type only for 5 V
// absolute, current and 5 V ratiometric (10 V leaves the stored one).
bool saveChipRecord(records::RecordRepository &repository, const records::CalibrationRecord &setup,
                    const QString &ChipID, std::optional<records::OutputType> target, Prompt &prompt);

// Compute-and-write's record: the setup and the output type under ChipID.
bool storeCalibrationRecord(records::RecordRepository &repository, const records::CalibrationRecord &setup,
                            const QString &ChipID, std::optional<records::OutputType> target, Prompt &prompt);

} // namespace rx::coefficients
