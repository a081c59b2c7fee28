/*
 * Keeps calibration records and verifications in plain vectors for tests. A calibration record is
 * found by id with a linear search; store() appends a new id or merges into the existing entry
 * through mergedForStore, while every verification is appended and verifications() filters by chip
 * id in insertion order. While storesFail_ is set, both kinds of store fail with a fixed message.
 */
#include "records/recordrepository.h"

#include <algorithm>
#include <iterator>

namespace rx::records {

CalibrationRecord mergedForStore(const CalibrationRecord &stored, const CalibrationRecord &incoming)
{
    CalibrationRecord merged = incoming;
    // Only the two optional fields fall back to the stored record; every other field, empty texts
    // included, comes from incoming.
    if (!merged.outputType)
        merged.outputType = stored.outputType;
    if (!merged.eeprom)
        merged.eeprom = stored.eeprom;
    return merged;
}

LoadResult MemoryRecordRepository::load(const QString &key) const
{
    const auto it =
        std::find_if(records_.begin(), records_.end(), [&key](const CalibrationRecord &r) { return r.id == key; });
    if (it == records_.end())
        return {LoadStatus::NotFound, {}};
    return {LoadStatus::Found, *it};
}

bool MemoryRecordRepository::store(const CalibrationRecord &record)
{
    if (storesFail_) {
        lastError_ = QStringLiteral("store refused by test");
        return false;
    }
    lastError_.clear();
    const auto it = std::find_if(records_.begin(), records_.end(),
                                 [&record](const CalibrationRecord &r) { return r.id == record.id; });
    if (it == records_.end())
        records_.push_back(record);
    else
        *it = mergedForStore(*it, record);
    return true;
}

bool MemoryRecordRepository::storeVerification(const VerificationRecord &record)
{
    if (storesFail_) {
        lastError_ = QStringLiteral("store refused by test");
        return false;
    }
    lastError_.clear();
    verifications_.push_back(record);
    return true;
}

std::vector<VerificationRecord> MemoryRecordRepository::verifications(const QString &chipId) const
{
    std::vector<VerificationRecord> out;
    std::copy_if(verifications_.begin(), verifications_.end(), std::back_inserter(out),
                 [&chipId](const VerificationRecord &r) { return r.chipId == chipId; });
    return out;
}

} // namespace rx::records
