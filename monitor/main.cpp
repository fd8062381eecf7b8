#include "monitor/headless/CheckCommand.h"
#include "monitor/headless/HeadlessFace.h"
#include "monitor/outbound/ExportCommand.h"
#include "monitor/window/WindowPart.h"
#include "platform/core/AppPaths.h"
#include "platform/core/CommandLine.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <dlfcn.h>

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

    // The window lies beside the components; bound lazily, as the program's own calls would be.
    const QString part = ComponentFolderOf(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()) +
                         QLatin1Char('/') + QLatin1String(WindowPart::kPartFile);
    void* handle = ::dlopen(QFile::encodeName(part).constData(), RTLD_LAZY | RTLD_LOCAL);
    auto run = handle ? reinterpret_cast<WindowPart::Entry>(::dlsym(handle, WindowPart::kEntry)) : nullptr;
    if (run == nullptr) {
        std::fprintf(stderr, "Tavisent: the window cannot be loaded from %s: %s\n",
                     QFile::encodeName(part).constData(), handle ? "it has no entry" : ::dlerror());
        return 1;
    }
    return run(argc, argv, request);
}
