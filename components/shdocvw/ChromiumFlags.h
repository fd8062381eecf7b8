#pragma once

#include <QByteArray>

// The engine's command line for the probe browser, added to what QTWEBENGINE_CHROMIUM_FLAGS already
// holds. The sandbox stays on, except for a process running as root, where the engine cannot start
// with it. No background traffic of the engine's own: the probe must see only the watched page's.
QByteArray ChromiumFlags(const QByteArray& existing, bool runsAsRoot);
