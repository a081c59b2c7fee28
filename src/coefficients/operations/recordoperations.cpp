/*
 * Builds the four kinds of calibration record from the window's setup record and stores them
 * through the repository, or loads the default record back. Each store copies the setup, then
 * overrides id, output type and EEPROM text for its own case. A failed store shows the fixed
 * failure text followed by the repository's last error.
 */
#include "coefficients/operations/recordoperations.h"

#include "chip/ramimage.h"
#include "common/prompt.h"

namespace rx::coefficients {

using records::CalibrationRecord;
using records::OutputType;

namespace {

// The failure text is joined with the repository's own error, so the operator sees both the action
// and its cause.
bool storeOrSay(records::RecordRepository &repository, const CalibrationRecord &record, const QString &failureText,
                Prompt &prompt)
{
    if (repository.store(record))
        return true;
    prompt.message(failureText + repository.lastError());
    return false;
}

} // namespace

ReadBackupResult readBackup(const records::RecordRepository &repository, chip::RamImage &image, Prompt &prompt)
{
    ReadBackupResult result;
    const records::LoadResult loaded = repository.loadDefault();
    // A missing default record gets its own message without the repository's error; every other
    // load failure appends that error.
    if (loaded.status == records::LoadStatus::NotFound) {
        prompt.message(recordtext::noBackup);
        return result;
    }
    if (!loaded.found()) {
        prompt.message(recordtext::readFailed + repository.lastError());
        return result;
    }
    result.ok = true;
    result.record = loaded.record;
    // The record is returned as ok even when its EEPROM text is absent or gives no DAC bytes; only
    // then does the image stay untouched.
    if (loaded.record.eeprom) {
        if (const auto dac = records::outputDacBytesFromEepromText(*loaded.record.eeprom)) {
            for (int k = 0; k < records::kOutputDacByteCount; ++k)
                image.set(records::kOutputDacFirstByte + k, (*dac)[static_cast<std::size_t>(k)]);
            result.dacBytesTaken = true;
        }
    }
    return result;
}

bool backUp(records::RecordRepository &repository, const CalibrationRecord &setup, std::optional<OutputType> target,
            std::span<const std::uint8_t> image, Prompt &prompt)
{
    CalibrationRecord record = setup;
    // The backup always goes under the fixed default key, whatever id the setup carries, so each
    // backup replaces the previous one.
    record.id = QString::fromLatin1(records::kDefaultRecordKey);
    record.outputType = target;
    record.eeprom = records::eepromTextFromImage(image);
    return storeOrSay(repository, record, recordtext::backupFailed, prompt);
}

bool saveChipRecord(records::RecordRepository &repository, const CalibrationRecord &setup, const QString &ChipID,
                    std::optional<OutputType> target, Prompt &prompt)
{
    CalibrationRecord record = setup;
    record.id = ChipID;
    // This save knows three targets; with 10 V the stored type stays.
    record.outputType = target == OutputType::Voltage10V ? std::nullopt : target;
    // The chip record and the calibration record carry no EEPROM text; only the backup stores the
    // image.
    record.eeprom = std::nullopt;
    return storeOrSay(repository, record, recordtext::chipRecordFailed, prompt);
}

bool storeCalibrationRecord(records::RecordRepository &repository, const CalibrationRecord &setup,
                            const QString &ChipID, std::optional<OutputType> target, Prompt &prompt)
{
    CalibrationRecord record = setup;
    record.id = ChipID;
    record.outputType = target;
    record.eeprom = std::nullopt;
    return storeOrSay(repository, record, recordtext::calibrationRecordFailed, prompt);
}

} // namespace rx::coefficients
