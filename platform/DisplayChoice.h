#pragma once

#include "UiLayer.h"

#include <QString>

// Decides, before the application object exists, which display the program talks to.
// Returns an empty text when it can start, otherwise the one line to tell the user why it cannot.
// On Wayland with XWayland present it asks for the X11 platform: window placement and "always on
// top" only work there.
QString ChooseDisplayPlatform();
