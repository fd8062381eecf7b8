#pragma once

// Where the probe browser keeps its profile: $XDG_CACHE_HOME/Tavisent (default ~/.cache/Tavisent).
// Header-only and stateless: the browser component writes there and the URL cache layer reads the
// same place, and neither may carry the other's state.

#include "platform/core/TextRules.h"

#include <QString>

namespace ProbeCacheFolder
{

inline QString Root()
{
    return TextRules::XdgFolder("XDG_CACHE_HOME", QStringLiteral("/.cache")) + QStringLiteral("/Tavisent");
}

// The browser profile's cache path; the engine keeps its HTTP cache below it.
inline QString ProfileCache()
{
    return Root() + QStringLiteral("/Probe");
}

// The profile's own storage (cookies, local storage), kept apart from any browser of the user's.
inline QString ProfileStorage()
{
    return Root() + QStringLiteral("/ProbeProfile");
}

} // namespace ProbeCacheFolder
