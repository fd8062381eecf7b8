#pragma once

#include <QString>

// The program's folder (where the logs live beside the executable); tests point it at a temporary
// folder.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// The executable's name without extension; settings are stored under it. Tests set it.
QString ExeName();
void SetExeName(const QString& name);

// The program's title, used where a box has no title of its own.
QString AppTitle();

// Where an installed tree keeps what the programs load (the components and the browser helper),
// relative to the programs' own folder, so that a moved prefix keeps working: `<prefix>/libexec/tavisent`.
QString PrivateLibraryFolder(const QString& programFolder);

// Whether the programs in this folder run from an installed tree (their components in the private
// library folder) rather than from a build folder (the components beside them).
bool RunsFromInstalledTree(const QString& programFolder);

// The folder whose components the programs in `programFolder` load: the private library folder when
// installed, else the folder itself.
QString ComponentFolderOf(const QString& programFolder);

// The folder of the machine-wide files an administrator edits (LocalMachine.reg): beside the program
// in a build folder; installed, `<prefix>/etc/tavisent`, and `/etc/tavisent` for the `/usr` prefix.
QString MachineConfigFolderOf(const QString& programFolder);
// The same for an installed tree's prefix.
QString MachineConfigFolderOfPrefix(const QString& prefix);
