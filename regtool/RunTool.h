#pragma once

#include "regtool/RegToolTexts.h"

// The tool's run from its form's load to its end. Returns the exit code when the program may end
// the ordinary way; when a library's entry was left running it ends the process itself, at once,
// so that neither a join nor the exit-time clean-up of Qt and the libraries runs under that thread.
int RunTool(RegMode mode);
