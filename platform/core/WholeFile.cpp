/*
 * Saves bytes through QSaveFile, stopping at the first step that fails.
 */
#include "platform/core/WholeFile.h"

#include <QSaveFile>

Result<void> SaveWholeFile(const QString& path, const QByteArray& data, bool ownerOnly)
{
    QSaveFile file(path);
    // Permissions are narrowed before commit, so the data never appears under `path` readable by
    // others.
    if (file.open(QIODevice::WriteOnly) && file.write(data) >= 0 &&
        (!ownerOnly || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) &&
        file.commit())
        return {};
    return Failure{file.errorString()};
}
