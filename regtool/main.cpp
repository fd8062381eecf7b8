#include "platform/core/CommandLine.h"
#include "platform/ui/DisplayChoice.h"
#include "regtool/RunTool.h"
#include "regtool/ToolIcons.h"

#include <QApplication>

// One source, two programs: the build says which one this is.
#if !defined(TAVISENT_REGTOOL_UNREGISTER)
#error "TAVISENT_REGTOOL_UNREGISTER must be 0 (Corvanel) or 1 (Drosmere)"
#endif
constexpr RegMode kMode = TAVISENT_REGTOOL_UNREGISTER ? RegMode::Unregister : RegMode::Register;

int main(int argc, char* argv[])
{
    // --help and --version are answered before any display is looked for or any library is touched.
    const CommandLineRequest request = ReadCommandLine(
        argc, argv, ToolName(kMode),
        kMode == RegMode::Register
            ? QStringLiteral("Registers Tavisent's four components for this user.")
            : QStringLiteral("Removes this user's registration of Tavisent's four components."),
        false);
    if (const std::optional<int> end = EndBeforeDisplay(request))
        return *end;
    // Beyond --help and --version the tool takes no arguments: Qt gets the program's name alone, so
    // nothing else given on the command line changes what it does.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    app.setApplicationName(ToolName(kMode));
    app.setWindowIcon(ProgramIcon(kMode));
    return RunTool(kMode);
}
