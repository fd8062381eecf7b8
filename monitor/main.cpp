#include "monitor/headless/CheckCommand.h"
#include "monitor/headless/HeadlessFace.h"
#include "monitor/outbound/ExportCommand.h"
#include "monitor/window/WindowPart.h"
#include "platform/core/CommandLine.h"
#include "platform/core/ProgramPart.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    // The export needs no display: it reads its own command line before the common one is read.
    if (WantsExport(argc, argv))
        return RunExportCommand(argc, argv);
    // Asked for help or the version, the program answers and ends before it looks for a display.
    const CommandLineRequest request = ReadCommandLine(
        argc, argv, QStringLiteral("Tavisent"),
        QStringLiteral("Watches a web site, raises an alarm and sends alerts when it stops answering."),
        true);
    if (request.action != CommandLineRequest::Action::Run)
        return Answer(request);
    // The command-line modes need no display: they run before, and without, the window's libraries.
    if (request.check)
        return CheckCommand::Run(argc, argv, request.settingsFile);
    if (request.headless)
        return HeadlessFace::Run(argc, argv);

    // The window lies beside the components, bound as its calls are made, as the program's own are.
    const Result<void*> entry = ProgramPartEntry(QString::fromLatin1(WindowPart::kPartFile),
                                                 WindowPart::kEntry, PartBinding::WhenCalled);
    if (!entry) {
        std::fprintf(stderr, "Tavisent: the window cannot be loaded: %s\n",
                     entry.why().toLocal8Bit().constData());
        return 1;
    }
    return reinterpret_cast<WindowPart::Entry>(entry.value())(argc, argv, request);
}
