#pragma once

#include "platform/core/CommandLine.h"
#include "platform/core/Result.h"
#include "platform/ui/UiLayer.h"

#include <QString>
#include <optional>

// Decides, before the application object exists, which display the program talks to.
// Says whether it can start, or the one line to tell the user why it cannot.
// On Wayland with XWayland present it asks for the X11 platform: window placement and "always on
// top" only work there.
Result<void> ChooseDisplayPlatform();

// For a program's main, before its application object: the exit code when the program ends here,
// having answered --help or --version, or said on standard error why it has no display; nothing when
// it can start.
std::optional<int> EndBeforeDisplay(const CommandLineRequest& request);
