// A program's command line, whatever a launcher, a script or a person typed: one argument per
// NUL-separated part. Each is run, printed, or refused with one line and status 2.

#include "fuzz/FuzzSupport.h"
#include "platform/core/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App();
    Fuzz::Input in(data, size);
    const bool minimized = (in.Byte() & 1) != 0;
    QStringList arguments{QStringLiteral("Tavisent")};
    QByteArrayView rest = in.Rest();
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\0');
        arguments.append(QString::fromLocal8Bit(end < 0 ? rest : rest.first(end)));
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
    }
    const CommandLineRequest request =
        ParseCommandLine(arguments, QStringLiteral("Watches a web site."), minimized);
    switch (request.action) {
    case CommandLineRequest::Action::Run:
        Fuzz::Expect(request.exitCode == 0 && request.text.isEmpty(), "a run prints nothing");
        Fuzz::Expect(minimized || !request.minimized, "--minimized only where it is offered");
        break;
    case CommandLineRequest::Action::Print:
        Fuzz::Expect(request.exitCode == 0 && !request.text.isEmpty(), "help and version print something");
        break;
    case CommandLineRequest::Action::Fail:
        Fuzz::Expect(request.exitCode == 2, "a refused command line ends with status 2");
        Fuzz::Expect(request.text.count(u'\n') == 1 && request.text.endsWith(u'\n'), "a refusal is one line");
        break;
    }
    return 0;
}
