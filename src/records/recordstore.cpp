/*
 * Keeps the program's records behind one encrypted SQLite connection. open() either opens the
 * existing file, reports it missing or builds a fresh one, and then adds the verification and
 * production_run tables where they are absent. beifenColumns() drives the CREATE TABLE, the column
 * order of the SELECT and the write lists, so schema, load and store follow one list. Failures
 * leave their reason in lastError_, which is mutable so const reads can report too, and the public
 * data methods first check that db_ is open.
 */
#include "records/recordstore.h"

#include "records/beifentable.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace rx::records {

namespace {

// Time a store waits for another program instance to finish its own.
constexpr int kBusyTimeoutMs = 2000;

// Wraps a name in double quotes so SQL takes it as an identifier, whatever characters the table
// and column names hold.
QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QString tableName()
{
    return quoted(QString::fromLatin1(kTableName));
}

QString idColumn()
{
    return quoted(QString::fromLatin1(kIdColumn));
}

// Owns one prepared statement and finalizes it on scope exit; when preparation fails stmt_ stays
// null, so callers test prepared() before binding or stepping.
class Statement {
public:
    Statement(sqlite3 *db, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool prepared() const { return stmt_ != nullptr; }
    int step() { return sqlite3_step(stmt_); }

    bool bindText(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite keep its own copy, needed because utf8 is destroyed when
        // this method returns while the binding must last until the statement steps.
        return sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT)
               == SQLITE_OK;
    }

    bool bindReal(int index, double value) { return sqlite3_bind_double(stmt_, index, value) == SQLITE_OK; }
    double real(int column) const { return sqlite3_column_double(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

    // A null QVariant binds SQL NULL whatever the kind; booleans go in as 0 or 1, the only values
    // the CHECK from columnDefinition accepts.
    bool bind(int index, ColumnKind kind, const QVariant &value)
    {
        if (value.isNull())
            return sqlite3_bind_null(stmt_, index) == SQLITE_OK;
        switch (kind) {
        case ColumnKind::Text: return bindText(index, value.toString());
        case ColumnKind::Integer: return sqlite3_bind_int(stmt_, index, value.toInt()) == SQLITE_OK;
        case ColumnKind::Boolean: return sqlite3_bind_int(stmt_, index, value.toBool() ? 1 : 0) == SQLITE_OK;
        }
        return false;
    }

    // An SQL NULL comes back as a null QVariant, which load() uses to tell an empty column from a
    // zero or an empty text.
    QVariant value(int column, ColumnKind kind) const
    {
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL)
            return {};
        switch (kind) {
        case ColumnKind::Text: {
            // The text is fetched before its byte count, and the length comes from that count
            // rather than from a terminating zero.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
            return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
        }
        case ColumnKind::Integer: return sqlite3_column_int(stmt_, column);
        case ColumnKind::Boolean: return sqlite3_column_int(stmt_, column) != 0;
        }
        return {};
    }

    QString text(int column) const { return value(column, ColumnKind::Text).toString(); }

private:
    sqlite3_stmt *stmt_ = nullptr;
};

// Example: a required Boolean column named flag gives "flag" INTEGER NOT NULL CHECK ("flag" IN (0,
// 1)); an optional Text column named note gives only "note" TEXT.
QString columnDefinition(const BeifenColumn &column)
{
    const QString name = quoted(column.name);
    QString definition = name;
    definition += column.kind == ColumnKind::Text ? QStringLiteral(" TEXT") : QStringLiteral(" INTEGER");
    if (!column.optional)
        definition += QStringLiteral(" NOT NULL");
    if (column.kind == ColumnKind::Boolean)
        definition += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(name);
    return definition;
}

// Columns come in beifenColumns() order, so load() can read result column i with the kind of
// beifenColumns()[i]; the record key is parameter ?1.
QString selectSql()
{
    QStringList names;
    for (const BeifenColumn &column : beifenColumns())
        names << quoted(column.name);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1")
        .arg(names.join(QStringLiteral(", ")), tableName(), idColumn());
}

} // namespace

RecordStore::~RecordStore()
{
    close();
}

QString RecordStore::databasePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QString::fromLatin1(kDatabaseFileName));
}

RecordStore::OpenResult RecordStore::open(RecordStoreSettings &settings)
{
    // Reopening drops any earlier connection and its message before the new attempt.
    close();
    lastError_.clear();
    const QString path = databasePath(settings.programFolder());
    QByteArray key = settings.databaseKey();
    OpenResult result;
    if (key.isEmpty()) {
        // Without a key SQLCipher would read and write the file unencrypted.
        noteError(QStringLiteral("the database key setting is not usable"));
        result = OpenResult::Unreadable;
    } else if (QFileInfo::exists(path)) {
        result = openExisting(path, key);
        // A database that predates the marker (or whose settings were lost)
        // is the program's from now on.
        if (result == OpenResult::Opened && !settings.databaseCreated())
            settings.markDatabaseCreated();
    } else if (settings.databaseCreated()) {
        // A folder whose database was created before but is now gone is not rebuilt, so lost
        // records are not silently replaced by the default setup.
        noteError(QStringLiteral("record database is missing"));
        result = OpenResult::Missing;
    } else if (!createFresh(path, key)) {
        result = OpenResult::CreateFailed;
    } else {
        result =
            openExisting(path, key) == OpenResult::Opened ? OpenResult::CreatedOnFirstStart : OpenResult::CreateFailed;
        // Failing to set the marker keeps the database usable and only leaves a message; the next
        // start finds the file and sets the marker in the branch above.
        if (result == OpenResult::CreatedOnFirstStart && !settings.markDatabaseCreated())
            noteError(QStringLiteral("could not record that the database was created"));
    }
    key.fill('\0');
    // Older databases get the verification table beside `beifen`, which stays as it is.
    if (succeeded(result) && !ensureVerificationTable())
        noteError(QStringLiteral("cannot add the verification table"));
    // As with the verification table, a failure here leaves only a message: the result stays
    // successful, so lastError_ can hold text even after a successful open.
    if (succeeded(result) && !ensureRunTable())
        noteError(QStringLiteral("cannot add the production run table"));
    return result;
}

namespace {
// Table name used by the verification queries; ensureVerificationTable spells the same name in its
// SQL, so both change together.
constexpr char kVerificationTable[] = "verification";
} // namespace

// IF NOT EXISTS leaves a table that is already there, and its columns, untouched;
// hysteresis_percent holds NULL for a verification without one.
bool RecordStore::ensureVerificationTable()
{
    return exec("CREATE TABLE IF NOT EXISTS verification ("
                "id INTEGER PRIMARY KEY AUTOINCREMENT, ChipID TEXT NOT NULL, taken_at TEXT NOT NULL, "
                "program TEXT, program_version TEXT, adapter_version TEXT, target TEXT, "
                "range_low REAL, range_high REAL, tolerance_percent REAL, points TEXT, "
                "largest_error_percent REAL, hysteresis_percent REAL, passed INTEGER NOT NULL)");
}

bool RecordStore::storeVerification(const VerificationRecord &r)
{
    if (!db_) {
        lastError_ = QStringLiteral("the record database is not open");
        return false;
    }
    Statement insert(db_, QStringLiteral("INSERT INTO %1 (ChipID, taken_at, program, program_version, "
                                         "adapter_version, target, range_low, range_high, tolerance_percent, "
                                         "points, largest_error_percent, hysteresis_percent, passed) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)")
                              .arg(QLatin1String(kVerificationTable)));
    // takenAt is stored as UTC ISO text with milliseconds. Parameter 12 is first bound NULL, and
    // the binding below replaces it only when a hysteresis value exists.
    bool bound = insert.prepared() && insert.bindText(1, r.chipId)
                 && insert.bindText(2, r.takenAt.toUTC().toString(Qt::ISODateWithMs)) && insert.bindText(3, r.program)
                 && insert.bindText(4, r.programVersion) && insert.bindText(5, r.adapterVersion)
                 && insert.bindText(6, r.target) && insert.bindReal(7, r.rangeLow) && insert.bindReal(8, r.rangeHigh)
                 && insert.bindReal(9, r.tolerancePercent) && insert.bindText(10, r.points)
                 && insert.bindReal(11, r.largestErrorPercent) && insert.bind(12, ColumnKind::Text, QVariant())
                 && insert.bind(13, ColumnKind::Boolean, r.passed);
    if (bound && r.hysteresisPercent)
        bound = insert.bindReal(12, *r.hysteresisPercent);
    // Each row gets a new AUTOINCREMENT id, which verifications() sorts by to give oldest first.
    if (!bound || insert.step() != SQLITE_DONE) {
        noteError(QStringLiteral("cannot store the verification"));
        return false;
    }
    return true;
}

std::vector<VerificationRecord> RecordStore::verifications(const QString &chipId) const
{
    std::vector<VerificationRecord> out;
    // A closed database, a failed prepare and no matching rows all give an empty list without
    // setting lastError_.
    if (!db_)
        return out;
    Statement select(db_, QStringLiteral("SELECT ChipID, taken_at, program, program_version, adapter_version, "
                                         "target, range_low, range_high, tolerance_percent, points, "
                                         "largest_error_percent, hysteresis_percent, passed FROM %1 "
                                         "WHERE ChipID = ?1 ORDER BY id")
                              .arg(QLatin1String(kVerificationTable)));
    if (!select.prepared() || !select.bindText(1, chipId))
        return out;
    // Stepping stops at the first result that is not a row, so an error part way returns the rows
    // read so far.
    while (select.step() == SQLITE_ROW) {
        VerificationRecord r;
        r.chipId = select.text(0);
        r.takenAt = QDateTime::fromString(select.text(1), Qt::ISODateWithMs);
        r.program = select.text(2);
        r.programVersion = select.text(3);
        r.adapterVersion = select.text(4);
        r.target = select.text(5);
        r.rangeLow = select.real(6);
        r.rangeHigh = select.real(7);
        r.tolerancePercent = select.real(8);
        r.points = select.text(9);
        r.largestErrorPercent = select.real(10);
        // Tested first because sqlite3_column_double reads NULL as 0.0, which would turn a missing
        // hysteresis into a measured zero.
        if (!select.isNull(11))
            r.hysteresisPercent = select.real(11);
        r.passed = select.value(12, ColumnKind::Boolean).toBool();
        out.push_back(r);
    }
    return out;
}

bool RecordStore::ensureRunTable()
{
    return exec("CREATE TABLE IF NOT EXISTS production_run ("
                "id INTEGER PRIMARY KEY AUTOINCREMENT, ChipID TEXT NOT NULL, recipe TEXT, started_at TEXT NOT NULL, "
                "finished_at TEXT NOT NULL, reached TEXT NOT NULL, passed INTEGER NOT NULL, board TEXT, reason TEXT)");
}

bool RecordStore::storeRun(const RunEntry &e)
{
    if (!db_) {
        lastError_ = QStringLiteral("the record database is not open");
        return false;
    }
    Statement insert(db_, QStringLiteral("INSERT INTO production_run (ChipID, recipe, started_at, finished_at, "
                                         "reached, passed, board, reason) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    // Times are stored as UTC ISO text with milliseconds, the form runs() parses back; passed goes
    // in as 0 or 1.
    const bool bound = insert.prepared() && insert.bindText(1, e.chipId) && insert.bindText(2, e.recipe)
                       && insert.bindText(3, e.startedAt.toUTC().toString(Qt::ISODateWithMs))
                       && insert.bindText(4, e.finishedAt.toUTC().toString(Qt::ISODateWithMs))
                       && insert.bindText(5, e.reached) && insert.bind(6, ColumnKind::Boolean, e.passed)
                       && insert.bindText(7, e.board) && insert.bindText(8, e.reason);
    if (!bound || insert.step() != SQLITE_DONE) {
        noteError(QStringLiteral("cannot store the production run"));
        return false;
    }
    return true;
}

std::vector<RunEntry> RecordStore::runs(const QString &chipId) const
{
    std::vector<RunEntry> out;
    // Same shape as verifications(): empty on a closed database or a failed prepare, oldest entry
    // first by id.
    if (!db_)
        return out;
    Statement select(db_, QStringLiteral("SELECT ChipID, recipe, started_at, finished_at, reached, passed, board, "
                                         "reason FROM production_run WHERE ChipID = ?1 ORDER BY id"));
    if (!select.prepared() || !select.bindText(1, chipId))
        return out;
    while (select.step() == SQLITE_ROW) {
        RunEntry e;
        e.chipId = select.text(0);
        e.recipe = select.text(1);
        e.startedAt = QDateTime::fromString(select.text(2), Qt::ISODateWithMs);
        e.finishedAt = QDateTime::fromString(select.text(3), Qt::ISODateWithMs);
        e.reached = select.text(4);
        e.passed = select.value(5, ColumnKind::Boolean).toBool();
        e.board = select.text(6);
        e.reason = select.text(7);
        out.push_back(e);
    }
    return out;
}

void RecordStore::close()
{
    // Resetting db_ makes isOpen() false and a second close() harmless; every Statement is local
    // to a call, so none is left open here.
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool RecordStore::connect(const QString &path, const QByteArray &key, int flags)
{
    // Any open connection is closed first, so db_ only ever refers to the file just opened.
    close();
    const QByteArray file = QFile::encodeName(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may hand back a handle even on failure; its message is taken before the
        // handle is closed, and closing a null handle does nothing.
        lastError_ = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open record database");
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    // The key is applied before any read, so the first access decrypts with it; a failure closes
    // the connection and leaves db_ null.
    if (sqlite3_key(db_, key.constData(), static_cast<int>(key.size())) != SQLITE_OK) {
        noteError(QStringLiteral("cannot set the database key"));
        close();
        return false;
    }
    // Keep the file format of this release if a newer SQLCipher is installed
    // later; older releases ignore the setting.
    exec("PRAGMA cipher_compatibility = 3");
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return true;
}

RecordStore::OpenResult RecordStore::openExisting(const QString &path, const QByteArray &key)
{
    // Without SQLITE_OPEN_CREATE, a file that disappears after the existence check fails to open
    // rather than being created empty.
    if (!connect(path, key, SQLITE_OPEN_READWRITE))
        return OpenResult::Unreadable;
    // The first read decrypts page 1: a wrong key or a file that is not a
    // database fails here.
    if (!exec("SELECT count(*) FROM sqlite_master")) {
        close();
        return OpenResult::Unreadable;
    }
    if (!hasRecordTable()) {
        noteError(QStringLiteral("record table is missing or incomplete"));
        close();
        return OpenResult::Unreadable;
    }
    // Page 1 holds only the schema: a damaged record page would show only at
    // the first load or store, after the board was written.
    if (!everyPageReadable()) {
        close();
        return OpenResult::Unreadable;
    }
    return OpenResult::Opened;
}

bool RecordStore::everyPageReadable() const
{
    // Reads every page of the table, its key index and the long texts.
    Statement check(db_, QStringLiteral("PRAGMA quick_check"));
    if (!check.prepared()) {
        noteError(QStringLiteral("cannot check the record database"));
        return false;
    }
    // quick_check gives one row reading ok when nothing is wrong and otherwise rows describing
    // problems; only the first row is read, and no row at all also counts as damage.
    const int rc = check.step();
    if (rc != SQLITE_ROW) {
        noteError(QStringLiteral("the record database is damaged"));
        return false;
    }
    const QString verdict = check.text(0);
    if (verdict != QLatin1String("ok")) {
        lastError_ = QStringLiteral("the record database is damaged: ") + verdict;
        return false;
    }
    return true;
}

bool RecordStore::hasRecordTable() const
{
    // table_info gives one row per column with the name in field 1; a missing table gives no rows,
    // so the key column check fails.
    Statement info(db_, QStringLiteral("PRAGMA table_info(%1)").arg(tableName()));
    if (!info.prepared())
        return false;
    QSet<QString> present;
    while (info.step() == SQLITE_ROW)
        present.insert(info.text(1));
    if (!present.contains(QString::fromLatin1(kIdColumn)))
        return false;
    for (const BeifenColumn &column : beifenColumns()) {
        if (!present.contains(column.name))
            return false;
    }
    return true;
}

bool RecordStore::createFresh(const QString &path, const QByteArray &key)
{
    // Build the database beside its final name and move it into place only
    // when complete, so an interrupted first start leaves no half database.
    const QString scratch = path + QStringLiteral(".new");
    // A scratch file left by an interrupted earlier start is removed so connect() builds on an
    // empty file.
    QFile::remove(scratch);
    if (!connect(scratch, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
        return false;
    // The default record goes in through store(), inside its own transaction, while db_ still
    // points at the scratch file.
    const bool built = createTable() && store(defaultSetupRecord());
    // Closed before the permission change and the rename so the file is complete and no longer
    // held; open() then reconnects to the final path.
    close();
    if (!built) {
        QFile::remove(scratch);
        return false;
    }
    // The records are the owner's only, like the settings that hold the key.
    if (!QFile::setPermissions(scratch, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        noteError(QStringLiteral("cannot make the new record database private"));
        QFile::remove(scratch);
        return false;
    }
    if (!QFile::rename(scratch, path)) {
        noteError(QStringLiteral("cannot move the new record database into place"));
        QFile::remove(scratch);
        return false;
    }
    return true;
}

bool RecordStore::createTable()
{
    // The key column comes first as the TEXT primary key, then one definition per entry of
    // beifenColumns(), in the order selectSql() and load() rely on.
    QStringList definitions{idColumn() + QStringLiteral(" TEXT NOT NULL PRIMARY KEY")};
    for (const BeifenColumn &column : beifenColumns())
        definitions << columnDefinition(column);
    const QString sql = QStringLiteral("CREATE TABLE %1 (%2)").arg(tableName(), definitions.join(QStringLiteral(", ")));
    return exec(sql.toUtf8().constData());
}

LoadResult RecordStore::load(const QString &key) const
{
    // Cleared first so a NotFound result leaves no stale message; failures return the default
    // LoadResult, whose status is Failed.
    lastError_.clear();
    if (!db_) {
        lastError_ = QStringLiteral("record database is not open");
        return {};
    }
    Statement select(db_, selectSql());
    if (!select.prepared() || !select.bindText(1, key)) {
        noteError(QStringLiteral("cannot read the record"));
        return {};
    }
    const int rc = select.step();
    if (rc == SQLITE_DONE)
        return {LoadStatus::NotFound, {}};
    if (rc != SQLITE_ROW) {
        noteError(QStringLiteral("cannot read the record"));
        return {};
    }
    LoadResult result{LoadStatus::Found, {}};
    // The id comes from the key, because the SELECT lists only the beifen columns.
    result.record.id = key;
    const auto &columns = beifenColumns();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        // Result column i is beifenColumns()[i]; a NULL optional column is still passed to set()
        // with a null value.
        const QVariant value = select.value(i, columns[i].kind);
        // Required columns are never empty; an empty one keeps the field's zero value.
        if (!value.isNull() || columns[i].optional)
            columns[i].set(result.record, value);
    }
    return result;
}

bool RecordStore::store(const CalibrationRecord &record)
{
    lastError_.clear();
    if (!db_) {
        lastError_ = QStringLiteral("record database is not open");
        return false;
    }
    // All-or-nothing: a store that fails part way leaves the record as it was.
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    // BEGIN IMMEDIATE takes the write lock before the lookup, so the existence check and the write
    // see the same table; a failed COMMIT is rolled back too.
    if (writeRecord(record) && exec("COMMIT"))
        return true;
    // The reason from writeRecord or COMMIT is kept across the ROLLBACK, so a failing ROLLBACK
    // cannot replace it.
    const QString reason = lastError_;
    exec("ROLLBACK");
    lastError_ = reason;
    return false;
}

bool RecordStore::writeRecord(const CalibrationRecord &record)
{
    bool exists = false;
    {
        Statement select(db_, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1").arg(tableName(), idColumn()));
        if (!select.prepared() || !select.bindText(1, record.id)) {
            noteError(QStringLiteral("cannot look up the record"));
            return false;
        }
        const int rc = select.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            noteError(QStringLiteral("cannot look up the record"));
            return false;
        }
        // exists chooses UPDATE, which keeps the stored values of columns left out, over INSERT.
        exists = rc == SQLITE_ROW;
    }

    // Unset optional fields are left out, so an update keeps their stored
    // values and an insert leaves them empty.
    struct Value {
        const BeifenColumn *column;
        QVariant value;
    };
    std::vector<Value> values;
    for (const BeifenColumn &column : beifenColumns()) {
        QVariant value = column.get(record);
        if (!value.isNull())
            values.push_back({&column, std::move(value)});
    }

    QStringList names;
    for (const Value &v : values)
        names << quoted(v.column->name);
    QString sql;
    if (exists) {
        QStringList assignments;
        for (int i = 0; i < names.size(); ++i)
            assignments << QStringLiteral("%1 = ?%2").arg(names[i]).arg(i + 2);
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?1")
                  .arg(tableName(), assignments.join(QStringLiteral(", ")), idColumn());
    } else {
        QStringList parameters;
        for (int i = 0; i < names.size(); ++i)
            parameters << QStringLiteral("?%1").arg(i + 2);
        sql =
            QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?1, %4)")
                .arg(tableName(), idColumn(), names.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", ")));
    }

    Statement write(db_, sql);
    bool bound = write.prepared() && write.bindText(1, record.id);
    // Values bind in the order the names were built, matching ?2, ?3 and onward; the loop stops at
    // the first failed bind.
    for (int i = 0; bound && i < static_cast<int>(values.size()); ++i)
        bound = write.bind(i + 2, values[i].column->kind, values[i].value);
    if (!bound || write.step() != SQLITE_DONE) {
        noteError(QStringLiteral("cannot write the record"));
        return false;
    }
    return true;
}

bool RecordStore::exec(const char *sql) const
{
    char *message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // SQLite allocates the message buffer and it is freed with sqlite3_free; when none is given,
    // the connection's last message is used. A success leaves lastError_ as it was.
    lastError_ = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
    sqlite3_free(message);
    return false;
}

void RecordStore::noteError(const QString &what) const
{
    // SQLite's message is appended only when the connection's last error code is not OK, so
    // failures found by this code's own checks are not given an unrelated suffix.
    const char *detail = db_ ? sqlite3_errmsg(db_) : nullptr;
    lastError_ =
        detail && sqlite3_errcode(db_) != SQLITE_OK ? what + QStringLiteral(": ") + QString::fromUtf8(detail) : what;
}

} // namespace rx::records
