#include "records/recordstoresettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace rx::records {

namespace {

// The setting's default, used until a site sets its own key.
constexpr char kDefaultDatabaseKey[] = "VX17-RX500-beifen";

constexpr char kKeySetting[] = "records/key";
constexpr char kCreatedSetting[] = "records/databaseCreated";

} // namespace

RecordStoreSettings::RecordStoreSettings(QString programFolder)
    : folder_(std::move(programFolder))
{
}

QString RecordStoreSettings::filePath() const
{
    return QDir(folder_).filePath(QString::fromLatin1(kFileName));
}

QByteArray RecordStoreSettings::databaseKey() const
{
    const QSettings settings(filePath(), QSettings::IniFormat);
    const QVariant value = settings.value(QLatin1String(kKeySetting));
    // An unquoted key with commas reads back as a list; rather than guess
    // which text was meant, such a key is unusable and opening fails.
    if (value.typeId() == QMetaType::QStringList)
        return {};
    // An empty key would leave the database unencrypted, so it counts as unset.
    const QString key = value.toString();
    return key.isEmpty() ? QByteArray(kDefaultDatabaseKey) : key.toUtf8();
}

bool RecordStoreSettings::databaseCreated() const
{
    const QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(QLatin1String(kCreatedSetting), false).toBool();
}

bool RecordStoreSettings::markDatabaseCreated()
{
    {
        QSettings settings(filePath(), QSettings::IniFormat);
        settings.setValue(QLatin1String(kCreatedSetting), true);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    // The file may also hold the key: keep it to its owner.
    QFile::setPermissions(filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace rx::records
