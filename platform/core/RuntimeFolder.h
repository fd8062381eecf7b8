#pragma once

#include "platform/core/Result.h"

#include <QString>

// The folder for the instance lock and the socket beside it. It must belong to the user and be closed
// to everyone else: in a folder another local user can write, they could plant a lock (or a link, or a
// socket) that turns every later start away. Tried in order: $XDG_RUNTIME_DIR (created 0700 where it
// is missing), /tmp/Tavisent-<uid> (the system's temporary folder), and a folder in the user's cache.
// Each one passed over is said once on standard error with the reason.
namespace RuntimeFolder
{

// Whether `path` is a private folder of this user, or why not. A link is not followed when
// `followLink` is false (the shared temporary folder, where anyone may place one).
Result<void> CheckPrivate(const QString& path, bool followLink);

// Creates `path` 0700 where it is missing and closes a folder of the user's own that is open to others;
// then whether it may be used, or why not.
Result<void> Prepare(const QString& path, bool followLink, bool mayCloseIt);

// The first usable folder of the three, or an empty text when none is.
QString Choose();

} // namespace RuntimeFolder
