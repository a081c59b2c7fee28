#include "records/recordstoresettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace rx::records {

namespace {

constexpr char kKeySetting[] = "records/key";
constexpr char kCreatedSetting[] = "records/databaseCreated";
constexpr char kOperatorSetting[] = "bench/operator";
constexpr char kBenchNameSetting[] = "bench/name";
constexpr char kControllerSetting[] = "bench/controller";

// The running program's folder, also for tools that have no application object.
QString programDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

} // namespace

RecordStoreSettings::RecordStoreSettings(QString programFolder, QString defaultsFile)
    : folder_(std::move(programFolder)), defaultsFile_(std::move(defaultsFile))
{
    if (defaultsFile_.isEmpty())
        defaultsFile_ = QDir(programDirectory()).filePath(QString::fromLatin1(kDefaultsFileName));
}

QString RecordStoreSettings::filePath() const
{
    return QDir(folder_).filePath(QString::fromLatin1(kFileName));
}

QByteArray RecordStoreSettings::databaseKey() const
{
    // The site's own key first, then the default shipped beside the program.
    for (const QString &file : {filePath(), defaultsFile_}) {
        const QSettings settings(file, QSettings::IniFormat);
        const QVariant value = settings.value(QLatin1String(kKeySetting));
        // An unquoted key with commas reads back as a list; rather than guess
        // which text was meant, such a key is unusable and opening fails.
        if (value.typeId() == QMetaType::QStringList)
            return {};
        // An empty key would leave the database unencrypted, so it counts as unset.
        const QString key = value.toString();
        if (!key.isEmpty())
            return key.toUtf8();
    }
    return {};
}

bool RecordStoreSettings::databaseCreated() const
{
    const QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(QLatin1String(kCreatedSetting), false).toBool();
}

bool RecordStoreSettings::markDatabaseCreated()
{
    return write(kCreatedSetting, true);
}

QString RecordStoreSettings::operatorName() const
{
    return value(kOperatorSetting).toString();
}

QString RecordStoreSettings::benchName() const
{
    return value(kBenchNameSetting).toString();
}

bool RecordStoreSettings::setOperatorName(const QString &name)
{
    return write(kOperatorSetting, name);
}

bool RecordStoreSettings::setBenchName(const QString &name)
{
    return write(kBenchNameSetting, name);
}

QString RecordStoreSettings::controllerAddress() const
{
    return value(kControllerSetting).toString();
}

bool RecordStoreSettings::setControllerAddress(const QString &address)
{
    return write(kControllerSetting, address);
}

QVariant RecordStoreSettings::value(const char *key) const
{
    for (const QString &file : {filePath(), defaultsFile_}) {
        const QSettings settings(file, QSettings::IniFormat);
        if (settings.contains(QLatin1String(key)))
            return settings.value(QLatin1String(key));
    }
    return {};
}

bool RecordStoreSettings::write(const char *key, const QVariant &value)
{
    {
        QSettings settings(filePath(), QSettings::IniFormat);
        settings.setValue(QLatin1String(key), value);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    // The file may also hold the key: keep it to its owner.
    QFile::setPermissions(filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace rx::records
