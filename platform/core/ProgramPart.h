#pragma once

#include "platform/core/Result.h"

#include <QString>

// A part of the program that is loaded from a library of its own the first time it is used (the
// Load Times chart, the desktop's secret store), so a start that never needs it never maps its
// libraries. Parts lie beside the component libraries (ComponentFolder()).
//
// The entry point `symbol` of part `file`, or why there is none (file missing, not a part of this
// build). The library stays loaded for the rest of the run. Its calls are bound as it loads, so a part
// that does not fit fails here; a part loaded on the way to the first window binds each call when it
// is first made instead, so the start does not wait for every symbol of the window's libraries.
enum class PartBinding { AtLoad, WhenCalled };
Result<void*> ProgramPartEntry(const QString& file, const char* symbol,
                               PartBinding binding = PartBinding::AtLoad);
