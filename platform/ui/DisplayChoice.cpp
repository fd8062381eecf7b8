/*
 * Settles from environment variables alone which Qt platform the program will use, after
 * EndBeforeDisplay has dealt with requests that need no display.
 */
#include "platform/ui/DisplayChoice.h"

#include <QtGlobal>
#include <cstdio>

Result<void> ChooseDisplayPlatform()
{
    // A platform the user has named wins, even one that needs no display at all.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return {};
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Must happen before QApplication is constructed, which reads the variable; with Wayland alone
    // nothing is set.
    if (wayland && x11)
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (!x11 && !wayland)
        return Failure{QStringLiteral("Tavisent needs a desktop: no display found (neither DISPLAY nor "
                                      "WAYLAND_DISPLAY is set).")};
    return {};
}

std::optional<int> EndBeforeDisplay(const CommandLineRequest& request)
{
    if (request.action != CommandLineRequest::Action::Run)
        return Answer(request);
    if (const Result<void> display = ChooseDisplayPlatform(); !display) {
        std::fprintf(stderr, "%s\n", qPrintable(display.why()));
        return 1;
    }
    return std::nullopt;
}
