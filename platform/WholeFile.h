#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Writes `data` to `path` whole or not at all: into a temporary file beside it that replaces the old
// one only once it is complete, so a full disk or a crash leaves the old file as it was. With
// `ownerOnly` no one but the user may read the new file. Nothing when it was written, otherwise why
// not, in the file layer's words.
std::optional<QString> SaveWholeFile(const QString& path, const QByteArray& data, bool ownerOnly = false);
