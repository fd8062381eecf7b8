#pragma once

#include "platform/core/Result.h"

#include <QString>
#include <sys/types.h>

// Makes `folder` and each missing level above it with `mode`; else names the level that could not be
// made and the system's reason (a read-only parent says "Permission denied" or "Read-only file
// system", not that the folder does not exist).
Result<void> MakeFolders(const QString& folder, mode_t mode = 0777);
