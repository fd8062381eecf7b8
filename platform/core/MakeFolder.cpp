/*
 * Walks the path from the root down, making one level at a time, and stops at the first that
 * fails; levels already made stay.
 */
#include "platform/core/MakeFolder.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

Result<void> MakeFolders(const QString& folder, mode_t mode)
{
    QString built;
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // "/a/b" gives "/a", then "/a/b"; the added slash means a path is taken from the root.
        built += QLatin1Char('/') + part;
        const QByteArray path = QFile::encodeName(built);
        if (::mkdir(path.constData(), mode) == 0 || errno == EEXIST)
            continue;
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return Failure{
            built == folder
                ? QStringLiteral("the folder %1 cannot be created: %2").arg(folder, reason)
                : QStringLiteral("the folder %1 cannot be created (%2: %3)").arg(folder, built, reason)};
    }
    return {};
}
