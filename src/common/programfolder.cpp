#include "common/programfolder.h"

#include <QDir>
#include <QStandardPaths>

namespace rx {

QString programFolder(const ProgramProfile &profile)
{
    QString base = QString::fromLocal8Bit(qgetenv("RX500_HOME"));
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/rx500");
    const QString folder = base + QLatin1Char('/') + profile.id;
    QDir().mkpath(folder);
    return folder;
}

} // namespace rx
