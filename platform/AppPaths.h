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
