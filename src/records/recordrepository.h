#pragma once

#include "records/calibrationrecord.h"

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

    LoadResult loadDefault() const { return load(QString::fromLatin1(kDefaultRecordKey)); }
};

// Keeps records in memory. A test can make stores fail to see how a window
// reports it.
class MemoryRecordRepository final : public RecordRepository {
public:
    LoadResult load(const QString &key) const override;
    bool store(const CalibrationRecord &record) override;
    QString lastError() const override { return lastError_; }

    void setStoresFail(bool fail) { storesFail_ = fail; }
    int recordCount() const { return static_cast<int>(records_.size()); }

private:
    std::vector<CalibrationRecord> records_;
    bool storesFail_ = false;
    QString lastError_;
};

// A stored record updated from `incoming`: unset optional fields keep the
// stored values.
CalibrationRecord mergedForStore(const CalibrationRecord &stored, const CalibrationRecord &incoming);

} // namespace rx::records
