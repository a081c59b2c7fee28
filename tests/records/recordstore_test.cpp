/*
 * Exercises RecordStore against real encrypted SQLite files in a temporary folder, with
 * RecordStoreSettings supplying the key and a RawDatabase connection of the test's own to inspect
 * or alter the file behind the store. The fixture's reopen closes the store and opens it again
 * from freshly read settings, so each check after a reopen sees what actually reached the disk.
 * The tests cover first-start creation, the exact column layout and placement, merging of unset
 * fields, exact-text keys and failed writes. They also cover missing, damaged or foreign files,
 * where the key comes from and file modes. Later tests cover the verification and run tables, the
 * program folders, and the operator and bench names kept in settings.
 */
#include "common/programfolder.h"
#include "records/recordstore.h"

#include <sqlcipher/sqlite3.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace rx::records;

namespace {

// A connection of the test's own, to look at the file behind the store.
class RawDatabase {
public:
    // Opens the file, or creates it, for reading and writing. A non-empty key is passed to
    // sqlite3_key before any statement runs, while an empty key leaves the connection unkeyed, so
    // it reads the file as plain SQLite.
    RawDatabase(const QString &path, const QByteArray &key)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (!key.isEmpty())
            sqlite3_key(db_, key.constData(), static_cast<int>(key.size()));
    }
    // The connection closes only at scope end, so tests put a RawDatabase in its own block or in a
    // temporary before the store opens the file again.
    ~RawDatabase() { sqlite3_close_v2(db_); }

    bool exec(const QString &sql)
    {
        // sqlite3_exec runs every statement in the text and reads no result rows; the result is
        // true only when all of them succeeded.
        return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // Every row of a one-column query, as texts ("<null>" for NULL).
    QStringList column(const QString &sql, const QString &parameter = QString(), int index = 0)
    {
        QStringList values;
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        // A statement that will not prepare, for example because the file cannot be read as a
        // database, gives the single entry "<error>", which tests compare against directly.
        if (sqlite3_prepare_v2(db_, text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return {QStringLiteral("<error>")};
        // A null parameter means nothing is bound. An empty but non-null text still binds ?1,
        // which lets a test look up the empty key.
        if (!parameter.isNull()) {
            const QByteArray p = parameter.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because p is destroyed
            // at the end of this block, before sqlite3_step reads the binding.
            sqlite3_bind_text(stmt, 1, p.constData(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto *v = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
            values << (v ? QString::fromUtf8(v) : QStringLiteral("<null>"));
        }
        sqlite3_finalize(stmt);
        // A step that ends in anything but SQLITE_DONE appends "<error>" after the rows read so
        // far, so a partly read result never equals an expected list.
        if (rc != SQLITE_DONE)
            values << QStringLiteral("<error>");
        return values;
    }

private:
    sqlite3 *db_ = nullptr;
};

// Gives empty bytes when the file cannot be opened, so a missing file compares equal to an empty
// one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from the helper on failure; the calling test carries
// on and fails at its own later checks.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every field different from every other, Chinese text included, so a field
// written to the wrong column shows.
CalibrationRecord distinctRecord(const QString &id)
{
    CalibrationRecord r;
    r.id = id;
    r.outputType = OutputType::Voltage10V;
    r.voltageLow = QStringLiteral("0.5伏");
    r.voltageHigh = QStringLiteral("4.5伏");
    r.currentLow = QStringLiteral("四毫安");
    r.currentHigh = QStringLiteral("20.000 mA");
    r.temperaturePointsPosition = 2;
    r.pressurePointsPosition = 1;
    r.pressureStandards = {QStringLiteral("标0"), QStringLiteral("标1"), QStringLiteral("标2"), QStringLiteral("标3")};
    // Readings become "-" followed by the row and column, so row 1, column 2 gives "-12", which
    // the column check below expects in P_ADC1_2.
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 4; ++k)
            r.pressureReadings[row][k] = QStringLiteral("-%1%2").arg(row).arg(k);
    r.temperatureStandards = {QStringLiteral("-20.5"), QStringLiteral("25℃"), QStringLiteral("85")};
    r.temperatureReadings = {QStringLiteral("1638400"), QStringLiteral("-7"), QStringLiteral("")};
    r.constantCurrent = true;
    r.constantVoltage = false;
    r.referencePosition = 1;
    r.excitation1Position = 15;
    r.excitation2Position = 14;
    r.pressureGainPosition = 12;
    r.pressureRatePosition = 9;
    // A negative position and three-digit positions check that signed and wider values survive the
    // round trip as well as small ones.
    r.temperatureSourcePosition = -1;
    r.temperatureGainPosition = 3;
    r.temperatureRatePosition = 13;
    r.highClampPosition = 32;
    r.lowClampPosition = 255;
    // "0," repeated 255 times is 510 characters, a long value for the EEPROM column.
    r.eeprom = QStringLiteral("0,").repeated(255);
    return r;
}

class RecordStoreTest : public ::testing::Test {
protected:
    QString folder() const { return dir_.path(); }
    QString databasePath() const { return RecordStore::databasePath(folder()); }

    // Closing first and building the settings again from the folder means each open reads the
    // settings file and the database as they are on disk now, including edits made by
    // setKeySetting or a RawDatabase.
    RecordStore::OpenResult reopen()
    {
        store_.close();
        RecordStoreSettings settings(folder());
        return store_.open(settings);
    }

    void setKeySetting(const QString &key)
    {
        // Writes straight into the store's settings file under records/key; a null text removes
        // the entry instead. The QSettings object saves the change when it goes out of scope at
        // the end of this call.
        QSettings ini(RecordStoreSettings(folder()).filePath(), QSettings::IniFormat);
        if (key.isNull())
            ini.remove(QStringLiteral("records/key"));
        else
            ini.setValue(QStringLiteral("records/key"), key);
    }

    // Reads the key the same way the store does, so a RawDatabase can open the file the store
    // wrote.
    QByteArray key() const { return RecordStoreSettings(folder()).databaseKey(); }

    // dir_ is declared before store_, so store_ is destroyed first and closes its database before
    // the temporary folder is deleted.
    QTemporaryDir dir_;
    RecordStore store_;
};

TEST_F(RecordStoreTest, FirstStartCreatesAnEncryptedDatabaseHoldingTheDefaultRecord)
{
    ASSERT_FALSE(QFile::exists(databasePath()));
    // With no database file yet, the first open creates one and returns CreatedOnFirstStart rather
    // than Opened, so callers can tell a new database from an existing one.
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    EXPECT_TRUE(QFile::exists(databasePath()));
    // The folder must hold exactly these two files after creation, with no other file left beside
    // them.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files),
              QStringList({QStringLiteral("RX500.dll"), QStringLiteral("rx500.ini")}));

    const LoadResult loaded = store_.loadDefault();
    ASSERT_TRUE(loaded.found());
    const CalibrationRecord &r = loaded.record;
    EXPECT_EQ(r.id, QStringLiteral("1"));
    // The default record is created with both optional fields unset.
    EXPECT_FALSE(r.outputType.has_value());
    EXPECT_FALSE(r.eeprom.has_value());
    EXPECT_EQ(r.currentLow, QStringLiteral("4"));
    EXPECT_EQ(r.currentHigh, QStringLiteral("20"));
    EXPECT_EQ(r.temperatureStandards, (std::array<QString, 3>{"-20", "25", "85"}));
    EXPECT_EQ(r.temperatureReadings[0], QStringLiteral("25"));
    EXPECT_EQ(r.temperaturePointsPosition, 0);
    EXPECT_EQ(r.pressurePointsPosition, 0);
    EXPECT_EQ(r.highClampPosition, 32);
    EXPECT_EQ(r.lowClampPosition, 75);
    EXPECT_TRUE(r.constantVoltage);
    EXPECT_FALSE(r.constantCurrent);

    // The built-in key is not copied into the settings file.
    EXPECT_FALSE(QSettings(RecordStoreSettings(folder()).filePath(), QSettings::IniFormat)
                     .contains(QStringLiteral("records/key")));

    // The second open finds the file and returns Opened, and the default record reads back equal
    // to the one created.
    EXPECT_EQ(reopen(), RecordStore::OpenResult::Opened);
    EXPECT_EQ(store_.loadDefault().record, r);
}

TEST_F(RecordStoreTest, FileIsNotReadableAsPlainSqlite)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    store_.close();
    const QByteArray header = readFile(databasePath()).left(16);
    ASSERT_EQ(header.size(), 16);
    // An unencrypted SQLite file begins with this fixed 16-byte header text, so an encrypted file
    // must not.
    EXPECT_NE(header, QByteArray("SQLite format 3\0", 16));

    // An unkeyed connection cannot read the schema, so even a count of sqlite_master yields only
    // "<error>".
    RawDatabase plain(databasePath(), QByteArray());
    EXPECT_EQ(plain.column(QStringLiteral("SELECT count(*) FROM sqlite_master")), QStringList{"<error>"});
}

TEST_F(RecordStoreTest, TableHasExactlyTheRecordColumns)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    const QStringList expected = {
        "ID",          "输出类型",    "电压输出低",  "电压输出高",  "电流输出低", "电流输出高", "温度点数", "压力点数",
        "压力标准值0", "压力标准值1", "压力标准值2", "压力标准值3", "P_ADC0_0",   "P_ADC0_1",   "P_ADC0_2", "P_ADC0_3",
        "P_ADC1_0",    "P_ADC1_1",    "P_ADC1_2",    "P_ADC1_3",    "P_ADC2_0",   "P_ADC2_1",   "P_ADC2_2", "P_ADC2_3",
        "温度标准值0", "温度标准值1", "温度标准值2", "温度ADC0",    "温度ADC1",   "温度ADC2",   "SENSOR_I", "SENSOR_V",
        "REF",         "IEXC1",       "IEXC2",       "P_PGA",       "P_OSR",      "TEMP_SEL",   "T_PGA",    "T_OSR",
        "H_LAMP",      "L_LAMP",      "EEPROM"};
    RawDatabase raw(databasePath(), key());
    // Column 1 of table_info is the column name, so this compares the names and the order of all
    // 43 columns of beifen with the list.
    EXPECT_EQ(raw.column(QStringLiteral("PRAGMA table_info(beifen)"), QString(), 1), expected);
}

TEST_F(RecordStoreTest, EveryColumnRoundTripsAndLandsInItsNamedColumn)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    const CalibrationRecord record = distinctRecord(QStringLiteral("00C0FFEE"));
    ASSERT_TRUE(store_.store(record)) << store_.lastError().toStdString();
    ASSERT_EQ(reopen(), RecordStore::OpenResult::Opened);
    // Because the store was reopened, equality here shows the values came back from the file, not
    // from memory.
    EXPECT_EQ(store_.load(record.id).record, record);

    store_.close();
    // Each entry pairs a column with the text expected there for the record above; Voltage10V is
    // expected as "3" and the two flags as 1 and 0. Reading each column by name catches fields
    // swapped between columns, which a plain round trip would miss.
    const struct {
        const char *column;
        QString value;
    } expected[] = {
        {"输出类型", "3"},
        {"电压输出低", "0.5伏"},
        {"电压输出高", "4.5伏"},
        {"电流输出低", "四毫安"},
        {"电流输出高", "20.000 mA"},
        {"温度点数", "2"},
        {"压力点数", "1"},
        {"压力标准值0", "标0"},
        {"压力标准值3", "标3"},
        {"P_ADC0_0", "-00"},
        {"P_ADC0_3", "-03"},
        {"P_ADC1_2", "-12"},
        {"P_ADC2_1", "-21"},
        {"P_ADC2_3", "-23"},
        {"温度标准值0", "-20.5"},
        {"温度标准值1", "25℃"},
        {"温度标准值2", "85"},
        {"温度ADC0", "1638400"},
        {"温度ADC1", "-7"},
        {"温度ADC2", ""},
        {"SENSOR_I", "1"},
        {"SENSOR_V", "0"},
        {"REF", "1"},
        {"IEXC1", "15"},
        {"IEXC2", "14"},
        {"P_PGA", "12"},
        {"P_OSR", "9"},
        {"TEMP_SEL", "-1"},
        {"T_PGA", "3"},
        {"T_OSR", "13"},
        {"H_LAMP", "32"},
        {"L_LAMP", "255"},
        {"EEPROM", QStringLiteral("0,").repeated(255)},
    };
    RawDatabase raw(databasePath(), key());
    for (const auto &e : expected) {
        // The column name goes in double quotes, SQLite's identifier quoting, while the id is
        // bound as ?1.
        const QString sql = QStringLiteral("SELECT \"%1\" FROM beifen WHERE ID = ?1").arg(QString::fromUtf8(e.column));
        EXPECT_EQ(raw.column(sql, record.id), QStringList{e.value}) << e.column;
    }
}

TEST_F(RecordStoreTest, UnsetOptionalFieldsKeepTheirStoredValues)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    CalibrationRecord record = distinctRecord(QStringLiteral("01AB00FF"));
    ASSERT_TRUE(store_.store(record));

    // Saving a chip record in 10 V mode leaves 输出类型 alone; only the
    // backup writes EEPROM.
    CalibrationRecord update = record;
    update.outputType.reset();
    update.eeprom.reset();
    update.voltageLow = QStringLiteral("1.0");
    // Stored over an existing id, the cleared optional fields leave 输出类型 and EEPROM as they were
    // in the file, while voltageLow changes.
    ASSERT_TRUE(store_.store(update));
    CalibrationRecord expected = record;
    expected.voltageLow = QStringLiteral("1.0");
    EXPECT_EQ(store_.load(record.id).record, expected);

    // A new record stored without them has them empty.
    update.id = QStringLiteral("NEW");
    // Under an id not yet stored, the same update creates a row whose optional columns read back
    // as unset.
    ASSERT_TRUE(store_.store(update));
    const LoadResult fresh = store_.load(update.id);
    ASSERT_TRUE(fresh.found());
    EXPECT_FALSE(fresh.record.outputType.has_value());
    EXPECT_FALSE(fresh.record.eeprom.has_value());
}

TEST_F(RecordStoreTest, KeysWithQuotesAndSqlAreStoredAndFoundAsPlainText)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    // The keys hold quotes, SQL text, LIKE wildcards, a trailing space, an empty text and
    // non-ASCII text. Each must match only a row with exactly that text as its ID.
    const QStringList keys = {
        QStringLiteral("O'Brien"),
        QStringLiteral("1' OR '1'='1"),
        QStringLiteral("'; DROP TABLE beifen; --"),
        QStringLiteral("\"ID\""),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QStringLiteral("1 "),
        QString(""),
        QStringLiteral("键'值"),
    };
    // Before anything is stored under them, none of them finds record "1".
    for (const QString &key : keys)
        EXPECT_EQ(store_.load(key).status, LoadStatus::NotFound) << key.toStdString();

    // Each record gets its index as voltageLow, so a load that returned another key's row would
    // show the wrong number.
    for (int i = 0; i < keys.size(); ++i) {
        CalibrationRecord record = distinctRecord(keys[i]);
        record.voltageLow = QString::number(i);
        ASSERT_TRUE(store_.store(record)) << keys[i].toStdString() << store_.lastError().toStdString();
    }
    ASSERT_EQ(reopen(), RecordStore::OpenResult::Opened);
    for (int i = 0; i < keys.size(); ++i) {
        const LoadResult loaded = store_.load(keys[i]);
        ASSERT_TRUE(loaded.found()) << keys[i].toStdString();
        EXPECT_EQ(loaded.record.id, keys[i]);
        EXPECT_EQ(loaded.record.voltageLow, QString::number(i)) << keys[i].toStdString();
    }
    // The default record must read back unchanged after all these writes.
    EXPECT_EQ(store_.loadDefault().record, defaultSetupRecord());
    store_.close();
    RawDatabase raw(databasePath(), key());
    // There must be one row per key plus the default record, 10 for the nine keys, which shows no
    // store merged with, replaced or removed another row.
    EXPECT_EQ(raw.column(QStringLiteral("SELECT count(*) FROM beifen")), QStringList{QString::number(keys.size() + 1)});
}

TEST_F(RecordStoreTest, FailedStoreLeavesTheRecordAsItWasAndIsReported)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    const CalibrationRecord before = distinctRecord(QStringLiteral("01AB00FF"));
    ASSERT_TRUE(store_.store(before));
    store_.close();
    {
        // Refuse writes of the last window column and the insert of one key.
        RawDatabase raw(databasePath(), key());
        // This trigger aborts any update that touches L_LAMP. The changed record below differs
        // from the stored one there, so its store is refused.
        ASSERT_TRUE(raw.exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE OF L_LAMP ON beifen "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        // RAISE(ABORT) in an AFTER INSERT trigger backs out the inserted row, so the id REFUSED
        // must not be found afterwards.
        ASSERT_TRUE(
            raw.exec(QStringLiteral("CREATE TRIGGER refuse_insert AFTER INSERT ON beifen WHEN NEW.ID = 'REFUSED' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }
    ASSERT_EQ(reopen(), RecordStore::OpenResult::Opened);

    CalibrationRecord changed = distinctRecord(before.id);
    changed.voltageLow = QStringLiteral("changed");
    changed.outputType = OutputType::Current;
    changed.lowClampPosition = 1;
    EXPECT_FALSE(store_.store(changed));
    // The trigger's own message must reach lastError.
    EXPECT_TRUE(store_.lastError().contains(QStringLiteral("refused"))) << store_.lastError().toStdString();
    // Every field must still match the first store, including 输出类型, which the refused update also
    // tried to change.
    EXPECT_EQ(store_.load(before.id).record, before);

    changed.id = QStringLiteral("REFUSED");
    EXPECT_FALSE(store_.store(changed));
    EXPECT_EQ(store_.load(changed.id).status, LoadStatus::NotFound);

    // The store is usable again afterwards.
    changed.id = QStringLiteral("ACCEPTED");
    EXPECT_TRUE(store_.store(changed)) << store_.lastError().toStdString();
    EXPECT_TRUE(store_.load(changed.id).found());
}

TEST_F(RecordStoreTest, StoreAndLoadWithoutAnOpenDatabaseFail)
{
    // Before any open, store returns false with a message, and loadDefault returns Failed rather
    // than NotFound, which keeps "no database" apart from "no record".
    EXPECT_FALSE(store_.store(defaultSetupRecord()));
    EXPECT_FALSE(store_.lastError().isEmpty());
    EXPECT_EQ(store_.loadDefault().status, LoadStatus::Failed);
}

TEST_F(RecordStoreTest, DatabaseGoneAfterFirstStartIsMissingAndNotRecreated)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    store_.close();
    ASSERT_TRUE(QFile::remove(databasePath()));

    // After a first start, a removed database file gives Missing, and open does not create a new
    // empty file in its place.
    EXPECT_EQ(reopen(), RecordStore::OpenResult::Missing);
    EXPECT_FALSE(RecordStore::succeeded(RecordStore::OpenResult::Missing));
    EXPECT_FALSE(store_.isOpen());
    EXPECT_FALSE(QFile::exists(databasePath()));
}

TEST_F(RecordStoreTest, DatabaseKeptWhenItsSettingsFileIsLost)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    store_.close();
    ASSERT_TRUE(QFile::remove(RecordStoreSettings(folder()).filePath()));

    // With the settings file gone, the existing database still opens, and databaseCreated reads
    // true again afterwards. A later removal of the database is therefore Missing rather than a
    // new first start.
    EXPECT_EQ(reopen(), RecordStore::OpenResult::Opened);
    EXPECT_TRUE(RecordStoreSettings(folder()).databaseCreated());
    store_.close();
    ASSERT_TRUE(QFile::remove(databasePath()));
    EXPECT_EQ(reopen(), RecordStore::OpenResult::Missing);
}

TEST_F(RecordStoreTest, KeyComesFromTheSettingsAndAWrongKeyFailsWithoutHarm)
{
    const QString siteKey = QStringLiteral("k'ey\"; PRAGMA key = 'x'; --密");
    setKeySetting(siteKey);
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    ASSERT_TRUE(store_.store(distinctRecord(QStringLiteral("A"))));
    store_.close();
    const QByteArray bytes = readFile(databasePath());

    // Neither the built-in key nor a prefix of the site key opens the file. Each attempt returns
    // Unreadable and leaves the file byte for byte as it was written.
    for (const QString &wrong : {QString(), QStringLiteral("k'ey")}) {
        setKeySetting(wrong); // the null text removes the setting: the built-in default
        EXPECT_EQ(reopen(), RecordStore::OpenResult::Unreadable) << wrong.toStdString();
        EXPECT_FALSE(store_.isOpen());
        EXPECT_EQ(readFile(databasePath()), bytes);
    }

    setKeySetting(siteKey);
    // With the right key set again, the record stored earlier reads back whole.
    ASSERT_EQ(reopen(), RecordStore::OpenResult::Opened);
    EXPECT_EQ(store_.load(QStringLiteral("A")).record, distinctRecord(QStringLiteral("A")));
}

TEST_F(RecordStoreTest, KeySettingThatReadsAsAListIsRefusedRatherThanGuessed)
{
    // Unquoted, QSettings reads abc,def as a list of two values. The store refuses to open rather
    // than joining them, and creates no file.
    writeFile(RecordStoreSettings(folder()).filePath(), "[records]\nkey=abc,def\n");
    EXPECT_EQ(reopen(), RecordStore::OpenResult::Unreadable);
    EXPECT_FALSE(QFile::exists(databasePath()));

    // Quoted, the same text is a single string and becomes the key as written.
    writeFile(RecordStoreSettings(folder()).filePath(), "[records]\nkey=\"abc,def\"\n");
    EXPECT_EQ(key(), QByteArray("abc,def"));
    EXPECT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
}

TEST_F(RecordStoreTest, FileThatIsNotARecordDatabaseIsUnreadableAndLeftAlone)
{
    // Each case builds a file that is not a usable record database: 4096 repeated bytes, an empty
    // file, an unencrypted file, a keyed file without beifen, and a keyed beifen that lacks most
    // columns.
    const struct {
        const char *what;
        std::function<void(const QString &path, const QByteArray &key)> make;
    } cases[] = {
        {"garbage", [](const QString &p, const QByteArray &) { writeFile(p, QByteArray(4096, '\x5a')); }},
        {"empty file", [](const QString &p, const QByteArray &) { writeFile(p, QByteArray()); }},
        {"plain SQLite with the table",
         [](const QString &p, const QByteArray &) {
             // The temporary RawDatabase closes at the end of this statement, before the store
             // opens the file.
             RawDatabase(p, QByteArray()).exec(QStringLiteral("CREATE TABLE beifen (ID TEXT)"));
         }},
        {"right key, no record table",
         [](const QString &p, const QByteArray &k) {
             RawDatabase(p, k).exec(QStringLiteral("CREATE TABLE other (x)"));
         }},
        {"right key, table lacks columns",
         [](const QString &p, const QByteArray &k) {
             RawDatabase(p, k).exec(QStringLiteral("CREATE TABLE beifen (ID TEXT PRIMARY KEY, EEPROM TEXT)"));
         }},
    };
    for (const auto &c : cases) {
        // Each case gets its own folder, so no case sees another's database or settings.
        QTemporaryDir dir;
        const QString path = RecordStore::databasePath(dir.path());
        c.make(path, RecordStoreSettings(dir.path()).databaseKey());
        const QByteArray bytes = readFile(path);

        RecordStoreSettings settings(dir.path());
        RecordStore store;
        EXPECT_EQ(store.open(settings), RecordStore::OpenResult::Unreadable) << c.what;
        EXPECT_FALSE(store.isOpen()) << c.what;
        // Calling close after a failed open must not change the file, which must still hold
        // exactly the bytes the case wrote.
        store.close();
        EXPECT_EQ(readFile(path), bytes) << c.what;
    }
}

TEST_F(RecordStoreTest, DamagedRecordPageIsFoundAtOpenNotAtTheFirstStore)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    // Enough records that the table spreads over pages beyond the schema's.
    for (int k = 0; k < 40; ++k) {
        const CalibrationRecord r = distinctRecord(QStringLiteral("CHIP%1").arg(k));
        ASSERT_TRUE(store_.store(r)) << store_.lastError().toStdString();
    }
    store_.close();
    QByteArray bytes = readFile(databasePath());
    // More than 4 KiB means the file spans more than one page, so damaging its tail hits record
    // data while the schema in page 1 still reads.
    ASSERT_GT(bytes.size(), 4 * 1024);
    // Page 1 (the schema) stays whole; the last page is damaged.
    for (qsizetype i = bytes.size() - 512; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    // The last 512 bytes, each XORed with 0x5A, are written back over the file.
    writeFile(databasePath(), bytes);

    // Open itself must detect the damage and return Unreadable, rather than leaving it to a later
    // store. The damaged file must not be rewritten.
    EXPECT_EQ(reopen(), RecordStore::OpenResult::Unreadable);
    EXPECT_FALSE(store_.isOpen());
    EXPECT_FALSE(store_.lastError().isEmpty());
    EXPECT_EQ(readFile(databasePath()), bytes) << "left as it was";
}

TEST_F(RecordStoreTest, NewDatabaseIsItsOwnersOnly)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(databasePath()).constData(), &st), 0);
    // Only the owner's read and write bits may be set: mode 0600, with no group, other, execute or
    // special bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

} // namespace

TEST_F(RecordStoreTest, VerificationsAreKeptBesideTheRecordsEachAsANewEntry)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    VerificationRecord first;
    first.chipId = QStringLiteral("00A1B2C3");
    // The time carries milliseconds and is in UTC, so the round trip must keep both.
    first.takenAt = QDateTime(QDate(2026, 12, 13), QTime(8, 1, 2, 345), Qt::UTC);
    first.program = QStringLiteral("RX-40M");
    first.programVersion = QStringLiteral("1.5.0");
    first.adapterVersion = QStringLiteral("VX17V1.04");
    first.target = QStringLiteral("4-20mA");
    first.rangeLow = 4.0;
    first.rangeHigh = 20.0;
    first.tolerancePercent = 0.05;
    // points holds a comma-separated header and CRLF line breaks, which must come back unchanged.
    first.points = QStringLiteral("point,direction\r\n1,rising\r\n");
    first.largestErrorPercent = -0.0125;
    first.passed = true;
    VerificationRecord second = first;
    second.takenAt = first.takenAt.addSecs(600);
    second.hysteresisPercent = 0.02;
    second.passed = false;
    VerificationRecord other = first;
    // other's chip id is SQL-like text. Its entry must be stored under that exact text, and beifen
    // must stay in place.
    other.chipId = QStringLiteral("'); DROP TABLE beifen; --");

    ASSERT_TRUE(store_.storeVerification(first)) << store_.lastError().toStdString();
    ASSERT_TRUE(store_.storeVerification(other));
    ASSERT_TRUE(store_.storeVerification(second));
    ASSERT_EQ(reopen(), RecordStore::OpenResult::Opened);
    // After the reopen, only first and second match the chip, and they come back in the order
    // stored; other's entry is kept apart.
    const auto kept = store_.verifications(first.chipId);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], first);
    EXPECT_EQ(kept[1], second);
    EXPECT_EQ(store_.verifications(other.chipId).size(), 1u);
    EXPECT_EQ(store_.load(QStringLiteral("a key never stored")).status, LoadStatus::NotFound); // beifen intact
}

TEST_F(RecordStoreTest, AnOlderDatabaseGetsTheVerificationTableAndKeepsItsRecords)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    {
        RawDatabase raw(databasePath(), key());
        // Dropping the verification table leaves a database that has beifen but no verification
        // table.
        ASSERT_TRUE(raw.exec(QStringLiteral("DROP TABLE verification")));
    }
    // Open still succeeds and storeVerification then works, so open must add the verification
    // table when it is absent.
    ASSERT_EQ(reopen(), RecordStore::OpenResult::Opened);
    VerificationRecord r;
    r.chipId = QStringLiteral("1234ABCD");
    r.takenAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    EXPECT_TRUE(store_.storeVerification(r)) << store_.lastError().toStdString();
    EXPECT_EQ(store_.verifications(r.chipId).size(), 1u);
}

TEST(ProgramFolderTest, CreatedFoldersAreTheirOwnersOnly)
{
    QTemporaryDir dir;
    // RX500_HOME places the program folder under the temporary directory. It is unset right
    // afterwards so that later tests use the usual location.
    qputenv("RX500_HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    const QString folder = rx::programFolder(rx::ProgramProfile::rx40m());
    qunsetenv("RX500_HOME");
    // Both the program folder and the home folder created above it must be mode 0700.
    for (const QString &created : {folder, dir.filePath(QStringLiteral("home"))}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(created).constData(), &st), 0) << created.toStdString();
        EXPECT_EQ(st.st_mode & 07777, 0700u) << created.toStdString();
    }
}

// --data-dir names the folder for one run: it is kept as private as the default.
TEST(ProgramFolderTest, AFolderNamedForOneRunIsCreatedItsOwnersOnly)
{
    QTemporaryDir dir;
    const QString named = dir.filePath(QStringLiteral("bench/run1"));
    // The result is the absolute path of the named folder. Both it and the parent folder created
    // on the way must be mode 0700.
    const QString folder = rx::namedProgramFolder(named);
    EXPECT_EQ(folder, QDir(named).absolutePath());
    for (const QString &created : {named, dir.filePath(QStringLiteral("bench"))}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(created).constData(), &st), 0) << created.toStdString();
        EXPECT_EQ(st.st_mode & 07777, 0700u) << created.toStdString();
    }

    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A path below an ordinary file cannot be created, and namedProgramFolder then returns empty
    // text.
    EXPECT_TRUE(rx::namedProgramFolder(plain.fileName() + QStringLiteral("/below")).isEmpty());
}

TEST(RecordStoreSettingsTest, DefaultKeyComesFromTheDefaultsFileBesideTheProgram)
{
    QTemporaryDir folder;
    QTemporaryDir install;
    const QString defaults = install.filePath(QStringLiteral("rx500-defaults.ini"));
    {
        QFile f(defaults);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[records]\nkey=shipped-default\n");
    }
    // With no settings file in the folder, the key comes from the defaults file given as the
    // second argument.
    EXPECT_EQ(RecordStoreSettings(folder.path(), defaults).databaseKey(), QByteArray("shipped-default"));

    QFile site(RecordStoreSettings(folder.path(), defaults).filePath());
    ASSERT_TRUE(site.open(QIODevice::WriteOnly));
    site.write("[records]\nkey=site-key\n");
    site.close();
    // Once the folder's own settings file has a key, that key is used in place of the defaults
    // file's.
    EXPECT_EQ(RecordStoreSettings(folder.path(), defaults).databaseKey(), QByteArray("site-key"));
}

TEST(RecordStoreSettingsTest, NoKeyAnywhereMeansTheDatabaseCannotBeOpened)
{
    QTemporaryDir folder;
    QTemporaryDir empty;
    // The defaults path names a file that does not exist in an empty folder, so no key comes from
    // anywhere.
    RecordStoreSettings settings(folder.path(), empty.filePath(QStringLiteral("rx500-defaults.ini")));
    EXPECT_TRUE(settings.databaseKey().isEmpty());
    RecordStore store;
    EXPECT_FALSE(RecordStore::succeeded(store.open(settings)));
    // Open fails and creates no database file, so no database is made without a key.
    EXPECT_FALSE(QFile::exists(RecordStore::databasePath(folder.path())));
}

TEST(RecordStoreSettingsTest, ShippedDefaultsFileHoldsAKey)
{
    // The build installs the defaults beside every program, tests included.
    QTemporaryDir folder;
    // Without a second argument the settings read the defaults installed beside the test program,
    // and these must provide a key.
    EXPECT_FALSE(RecordStoreSettings(folder.path()).databaseKey().isEmpty());
}

TEST_F(RecordStoreTest, ProductionRunsAreKeptEachAsANewEntryWithHowFarTheyGot)
{
    ASSERT_EQ(reopen(), RecordStore::OpenResult::CreatedOnFirstStart);
    RunEntry failed;
    failed.chipId = QStringLiteral("00A1B2C3");
    failed.recipe = QStringLiteral("/line/current-3t4p.toml");
    failed.startedAt = QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0, 5), Qt::UTC);
    failed.finishedAt = failed.startedAt.addSecs(300);
    failed.reached = QStringLiteral("acquisition");
    failed.board = QStringLiteral("nothing burned");
    failed.reason = QStringLiteral("the controller did not report a stable pressure");
    // passed is a copy of failed with only the finish time, stage, result and reason changed, so
    // the equality checks below test each of those fields.
    RunEntry passed = failed;
    passed.finishedAt = failed.finishedAt.addSecs(900);
    passed.reached = QStringLiteral("done");
    passed.passed = true;
    passed.reason.clear();

    ASSERT_TRUE(store_.storeRun(failed)) << store_.lastError().toStdString();
    ASSERT_TRUE(store_.storeRun(passed));
    ASSERT_EQ(reopen(), RecordStore::OpenResult::Opened);
    // After the reopen, both runs for the chip come back in the order stored; a chip with no runs
    // gives an empty list.
    const auto kept = store_.runs(failed.chipId);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], failed);
    EXPECT_EQ(kept[1], passed);
    EXPECT_TRUE(store_.runs(QStringLiteral("other")).empty());
}

TEST(RecordStoreSettingsTest, OperatorAndBenchNamesAreEmptyUntilSetAndKeptBesideTheKey)
{
    QTemporaryDir folder;
    QTemporaryDir install;
    const QString defaults = install.filePath(QStringLiteral("rx500-defaults.ini"));
    {
        QFile f(defaults);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The defaults give an empty operator and a non-empty bench name, while the site file sets
        // only the key.
        f.write("[records]\nkey=shipped-default\n[bench]\noperator=\nname=Line 2\n");
    }
    {
        QFile site(RecordStoreSettings(folder.path(), defaults).filePath());
        ASSERT_TRUE(site.open(QIODevice::WriteOnly));
        site.write("[records]\nkey=site-key\n");
    }
    RecordStoreSettings settings(folder.path(), defaults);
    EXPECT_EQ(settings.operatorName(), QString());
    EXPECT_EQ(settings.benchName(), QStringLiteral("Line 2")); // the shipped default

    // The names are written to the site settings file, and a new settings object reads them back.
    ASSERT_TRUE(settings.setOperatorName(QStringLiteral("张工")));
    ASSERT_TRUE(settings.setBenchName(QStringLiteral("工位 3")));
    const RecordStoreSettings again(folder.path(), defaults);
    EXPECT_EQ(again.operatorName(), QStringLiteral("张工"));
    EXPECT_EQ(again.benchName(), QStringLiteral("工位 3"));
    // The site's key and the file's privacy survive the names.
    EXPECT_EQ(again.databaseKey(), QByteArray("site-key"));
    // Rewriting the file must keep the site key and leave the file unreadable to group and others.
    EXPECT_FALSE(QFile::permissions(again.filePath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));

    // A name cleared at the site stays cleared, whatever the defaults say.
    ASSERT_TRUE(settings.setBenchName(QString()));
    // An empty bench name set at the site overrides the non-empty default.
    EXPECT_EQ(RecordStoreSettings(folder.path(), defaults).benchName(), QString());
}

TEST(RecordStoreSettingsTest, ShippedDefaultsLeaveOperatorAndBenchEmpty)
{
    QTemporaryDir folder;
    // With the installed defaults and no site settings, both names read empty.
    EXPECT_EQ(RecordStoreSettings(folder.path()).operatorName(), QString());
    EXPECT_EQ(RecordStoreSettings(folder.path()).benchName(), QString());
}
