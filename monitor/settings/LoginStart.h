#pragma once

#include "platform/core/Result.h"

#include <QString>

// Start at login: an XDG autostart entry in `$XDG_CONFIG_HOME/autostart/` (by default ~/.config) that
// starts the monitor in the tray. The entry follows the option: written while it is on, removed when it
// is turned off; with the option off and no entry, nothing is written.

// The program as the entry's Exec line names it, followed by --minimized: the bare name when the name
// alone finds this very program on the PATH (`foundOnPath`), else its full path, quoted as the desktop
// entry rules ask.
QString AutostartExec(const QString& programPath, const QString& foundOnPath);

// The whole entry for that Exec line.
QString AutostartEntryText(const QString& exec);

// Where the entry lives.
QString AutostartEntryPath();

// Writes or removes the entry for this program so that it matches `on`. Fails when the entry could not
// be written or removed.
Result<void> ApplyStartAtLogin(bool on);
