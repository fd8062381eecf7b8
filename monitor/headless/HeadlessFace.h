#pragma once

// `Tavisent --headless`: the same monitor on a Qt Core application, with no display. It reads the
// same settings, starts monitoring at once, writes the same logs and alerts by every channel that
// needs no display; what the window would show goes to standard error, one line per change. SIGTERM
// and SIGINT close it as the window closes: the settings saved, the closing entry written.
namespace HeadlessFace
{

int Run(int argc, char* argv[]);

} // namespace HeadlessFace
