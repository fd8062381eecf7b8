#pragma once

#include <QString>

class QWebEnginePage;
class QWebEngineProfile;

// The probe's browser profile, its own and no user's: HTTP cache on disk below the probe cache
// folder, no icons fetched. One profile serves every page while that folder stays the same; a
// profile is deleted only after its last page is gone, as the engine requires.
namespace ProbeProfile
{

// Sets up the engine's command line once, before the engine's first use in the process.
void PrepareEngine();
// A new page on the current profile; the caller owns it and ends it with deleteLater().
QWebEnginePage* NewPage();

} // namespace ProbeProfile
