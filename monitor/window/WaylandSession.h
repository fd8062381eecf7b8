#pragma once

#include <QString>

// What the desktop lets the window do with itself. Under X11 (XWayland too) a program keeps its
// window on top and knows and sets its place. Under a native Wayland session (Qt's wayland plugin)
// the compositor alone stacks and places windows: a window cannot stay above the others, its place
// is never told to it, and coming forward is a request the compositor grants with an activation
// token (xdg-activation), which Qt's plugin asks for and hands over when the window asks to be
// activated.
struct WindowAbilities {
    bool keepsOnTop = true;
    bool knowsItsPlace = true;
};

// By the name of Qt's platform plugin in use ("xcb", "wayland", "wayland-egl", "offscreen", ...).
WindowAbilities AbilitiesOf(const QString& platformName);
// For the running application.
WindowAbilities CurrentWindowAbilities();

// The tip "Window On Top" shows where the desktop cannot keep a window on top.
QString OnTopUnavailableTip();
