/*
 * Finds the folder a program keeps its files in and creates it readable by its owner only. Both
 * lookups go through makePrivateFolder, which recurses up to the nearest existing ancestor and
 * creates the missing levels from the top down.
 */
#include "common/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace rx {

QString programFolder(const ProgramProfile &profile)
{
    // An unset or empty RX500_HOME falls back to the per-user data folder plus "/rx500"; the
    // profile id is then appended, e.g. ".../rx500/rx40m".
    QString base = QString::fromLocal8Bit(qgetenv("RX500_HOME"));
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/rx500");
    const QString folder = base + QLatin1Char('/') + profile.id;
    makePrivateFolder(folder);
    return folder;
}

QString namedProgramFolder(const QString &path)
{
    const QString folder = QDir(path).absolutePath();
    return makePrivateFolder(folder) ? folder : QString();
}

bool makePrivateFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(absolute).isDir())
        return true;
    // The parents first; each folder this creates is its owner's only, since
    // the record database and its key live inside.
    const QString parent = QFileInfo(absolute).absolutePath();
    // At the root the parent equals the path, which ends the recursion.
    if (parent != absolute && !makePrivateFolder(parent))
        return false;
    return QDir().mkdir(absolute, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
           || QFileInfo(absolute).isDir();
}

} // namespace rx
