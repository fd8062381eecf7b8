#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QString>

// Writes `data` to `path` whole or not at all: into a temporary file beside it that replaces the old
// one only once it is complete, so a full disk or a crash leaves the old file as it was. With
// `ownerOnly` no one but the user may read the new file. A failure says why, in the file layer's
// words.
Result<void> SaveWholeFile(const QString& path, const QByteArray& data, bool ownerOnly = false);
