#pragma once

#include "records/recordrepository.h"
#include "records/recordstoresettings.h"
#include "records/runentry.h"
#include "records/verificationrecord.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct sqlite3;

namespace rx::records {

// The encrypted record database "RX500.dll" in the program folder, holding
// the table `beifen` and, beside it, the verifications after calibration.
// One connection stays open from start to end.
class RecordStore final : public RecordRepository {
public:
    static constexpr char kDatabaseFileName[] = "RX500.dll";

    enum class OpenResult {
        Opened,
        CreatedOnFirstStart, // fresh database holding the default record
        Missing,             // gone after an earlier start created it
        Unreadable,          // wrong key, damaged, or not a record database
        CreateFailed,
    };
    static bool succeeded(OpenResult result)
    {
        return result == OpenResult::Opened || result == OpenResult::CreatedOnFirstStart;
    }

    RecordStore() = default;
    ~RecordStore() override;
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    // Opens the database of the settings' program folder with the settings'
    // key. Only a folder whose database was never created gets a new one.
    OpenResult open(RecordStoreSettings &settings);
    bool isOpen() const { return db_ != nullptr; }
    void close();

    LoadResult load(const QString &key) const override;
    bool store(const CalibrationRecord &record) override;
    QString lastError() const override { return lastError_; }

    static QString databasePath(const QString &programFolder);

    // Verifications: a new entry each time; those of a chip, oldest first.
    bool storeVerification(const VerificationRecord &record) override;
    std::vector<VerificationRecord> verifications(const QString &chipId) const override;

    // Production runs: a new entry each run; those of a chip, oldest first.
    bool storeRun(const RunEntry &entry);
    std::vector<RunEntry> runs(const QString &chipId) const;

private:
    OpenResult openExisting(const QString &path, const QByteArray &key);
    bool createFresh(const QString &path, const QByteArray &key);
    bool connect(const QString &path, const QByteArray &key, int flags);
    bool hasRecordTable() const;
    bool everyPageReadable() const;
    bool createTable();
    bool ensureVerificationTable();
    bool ensureRunTable();
    bool writeRecord(const CalibrationRecord &record);
    bool exec(const char *sql) const;
    void noteError(const QString &what) const;

    sqlite3 *db_ = nullptr;
    mutable QString lastError_;
};

} // namespace rx::records
