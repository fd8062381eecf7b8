#pragma once

#include <QString>

// Where the event log and the performance log live. Run from a build folder the user can write, they
// stay beside the program; installed (the program's folder not writable by the user, or an installed
// tree), each user keeps their own in `$XDG_STATE_HOME/Tavisent/` (by default `~/.local/state/Tavisent/`).

// The rule alone. `stateHome` is $XDG_STATE_HOME as set (a relative or empty value counts as unset).
QString LogFolderFor(const QString& programFolder, bool programFolderIsTheUsers, const QString& stateHome,
                     const QString& home);

struct LogFolderChoice {
    QString folder;  // where the logs go
    QString problem; // empty, or why nothing can be written there (the folder named in it)
};

// The rule applied to this run: the program's folder, the environment, and the per-user folder made
// (user-only access) when it is the one chosen. The logs' every user (the event log, the probe, the
// label menu, Load Times) goes through this one choice.
LogFolderChoice ChooseLogFolder();
