#pragma once

#include "records/calibrationrecord.h"
#include "records/verificationrecord.h"

#include <QString>

#include <vector>

namespace rx::records {

enum class LoadStatus { Found, NotFound, Failed };

struct LoadResult {
    LoadStatus status = LoadStatus::Failed;
    CalibrationRecord record; // meaningful only when found
    bool found() const { return status == LoadStatus::Found; }
};

// What windows need from the record database; the real store and an
// in-memory one for tests both provide it.
class RecordRepository {
public:
    virtual ~RecordRepository() = default;

    virtual LoadResult load(const QString &key) const = 0;
    // Inserts or updates the record under record.id. Optional fields left
    // unset keep their stored values. On failure the stored record is as it
    // was and lastError() says why.
    virtual bool store(const CalibrationRecord &record) = 0;
    virtual QString lastError() const = 0;

    // Verifications after calibration, in a table of their own: each stored
    // one is a new entry (false with lastError() when it could not be kept);
    // those of a chip, oldest first.
    virtual bool storeVerification(const VerificationRecord &record) = 0;
    virtual std::vector<VerificationRecord> verifications(const QString &chipId) const = 0;

    LoadResult loadDefault() const { return load(QString::fromLatin1(kDefaultRecordKey)); }
};

// Keeps records in memory. A test can make stores fail to see how a window
// reports it.
class MemoryRecordRepository final : public RecordRepository {
public:
    LoadResult load(const QString &key) const override;
    bool store(const CalibrationRecord &record) override;
    QString lastError() const override { return lastError_; }
    bool storeVerification(const VerificationRecord &record) override;
    std::vector<VerificationRecord> verifications(const QString &chipId) const override;

    // Calibration records and verifications alike fail while set.
    void setStoresFail(bool fail) { storesFail_ = fail; }
    int recordCount() const { return static_cast<int>(records_.size()); }
    int verificationCount() const { return static_cast<int>(verifications_.size()); }

private:
    std::vector<CalibrationRecord> records_;
    std::vector<VerificationRecord> verifications_;
    bool storesFail_ = false;
    QString lastError_;
};

// A stored record updated from `incoming`: unset optional fields keep the
// stored values.
CalibrationRecord mergedForStore(const CalibrationRecord &stored, const CalibrationRecord &incoming);

} // namespace rx::records
