#pragma once

// `Tavisent --headless`: the same monitor on a Qt Core application, with no display. It reads the
// same settings, starts monitoring at once, writes the same logs and alerts by every channel that
// needs no display; what the window would show goes to standard error, one line per change. SIGTERM
// and SIGINT close it as the window closes: the settings saved, the closing entry written.
// It takes the same per-user lock as the window, so one monitor runs on the settings file and the logs.
namespace HeadlessFace
{

// The exit code of a start turned away because this user's monitor already runs (the window or
// another headless face): sysexits' EX_TEMPFAIL, since it may start once the other has ended. The
// user unit does not restart on it, so a refused start does not come back every few seconds.
inline constexpr int kAlreadyRunning = 75;

int Run(int argc, char* argv[]);

} // namespace HeadlessFace
