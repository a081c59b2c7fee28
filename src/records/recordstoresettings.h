#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace rx::records {

// The record database's settings, kept in an ini file in the program folder:
//   [records]
//   key=...              database key; when unset, the key of the defaults
//                        file shipped beside the program applies
//   databaseCreated=true written once the database has been created
//   [bench]
//   operator=...         who works at the bench, and
//   name=...             the bench's name, both for certificates; empty
//                        unless the site or the defaults file sets them
// The marker tells a first start (no database yet) from a database that
// disappeared later, which must stop the program rather than be recreated
// empty.
class RecordStoreSettings {
public:
    static constexpr char kFileName[] = "rx500.ini";
    static constexpr char kDefaultsFileName[] = "rx500-defaults.ini";

    // `defaultsFile` empty: the defaults file beside the running program.
    explicit RecordStoreSettings(QString programFolder, QString defaultsFile = {});

    const QString &programFolder() const { return folder_; }
    QString filePath() const;

    // The key to open the database with, or an empty array when no usable
    // key is set (a key containing commas must be quoted in the file).
    // Never log or show it.
    QByteArray databaseKey() const;

    bool databaseCreated() const;
    // False when the settings file could not be written.
    bool markDatabaseCreated();

    QString operatorName() const;
    QString benchName() const;
    // The bench's pressure controller as --controller takes it; empty: none.
    QString controllerAddress() const;
    // False when the settings file could not be written.
    bool setOperatorName(const QString &name);
    bool setBenchName(const QString &name);
    bool setControllerAddress(const QString &address);

private:
    // The site's value, else the defaults file's.
    QVariant value(const char *key) const;
    bool write(const char *key, const QVariant &value);

    QString folder_;
    QString defaultsFile_;
};

} // namespace rx::records
