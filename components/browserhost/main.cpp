// TavisentBrowser: the helper program that hosts the web engine for one browser object of
// shdocvw.dll. It talks to its owner over its standard input and output (BrowserProtocol.h) and
// ends when its input closes, or when the owner's process ends.
#include "components/browserhost/BrowserHost.h"
#include "components/browserhost/BrowserProtocol.h"
#include "components/browserhost/ChromiumFlags.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Built with AddressSanitizer (TAVISENT_SANITIZE): QtWebEngine frees some of Chromium's objects
// through a pointer of a smaller type, a size mismatch of its own that would end every page's
// teardown here; the rest of the checks stay on.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

namespace
{

QLoggingCategory::CategoryFilter previousFilter = nullptr;

// The engine describes its whole start-up configuration at info level, and the watched pages write
// to their consoles; nobody's terminal is the place for either. Every other category keeps the
// filter it had.
void quietEngineAndPages(QLoggingCategory* category)
{
    if (previousFilter != nullptr)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "qt.webenginecontext") == 0) {
        category->setEnabled(QtInfoMsg, false);
        category->setEnabled(QtDebugMsg, false);
    } else if (qstrcmp(category->categoryName(), "js") == 0) {
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            category->setEnabled(type, false);
    }
}

// The pipes to the owner move off the standard descriptors, and are closed on exec: the engine's
// own processes inherit the standard descriptors, and must neither write into the protocol nor keep
// the owner's pipe open once this program has gone. Standard output then goes where standard
// error goes.
bool takePipes(int& in, int& out)
{
    in = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in < 0 || out < 0 || devNull < 0)
        return false;
    return dup2(devNull, STDIN_FILENO) >= 0 && dup2(STDERR_FILENO, STDOUT_FILENO) >= 0;
}

// The parent of `pid`, from /proc/<pid>/stat (the name in parentheses may hold anything), or -1.
pid_t parentOf(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* f = std::fopen(path, "re");
    if (f == nullptr)
        return -1;
    char stat[1024];
    const size_t got = std::fread(stat, 1, sizeof stat - 1, f);
    std::fclose(f);
    stat[got] = '\0';
    const char* close = std::strrchr(stat, ')');
    int parent = -1;
    return close != nullptr && std::sscanf(close + 1, " %*c %d", &parent) == 1 ? pid_t(parent) : -1;
}

// Ends this program together with its parent, the owner's keeper of it (or the owner itself), even
// if its event loop is stuck and never sees the pipe close. False when the owner is already gone.
bool followOwner(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], BrowserProtocol::OwnerOption) != 0)
            continue;
        const long owner = std::strtol(argv[i + 1], nullptr, 10);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const pid_t parent = getppid();
        return parent == pid_t(owner) || parentOf(parent) == pid_t(owner);
    }
    return true;
}

QtMessageHandler previousHandler = nullptr;

// Without a display the engine finds no GL to render with and says so at every start; it renders in
// software then, which is what an invisible page needs. Every other message passes.
void quietGraphicsNotice(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.trimmed() == QLatin1String("No suitable graphics backend found"))
        return;
    if (previousHandler != nullptr)
        previousHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv)
{
    if (!followOwner(argc, argv))
        return 1;
    int in = -1;
    int out = -1;
    if (!takePipes(in, out)) {
        std::perror("TavisentBrowser: cannot set up the pipes to its owner");
        return 1;
    }
    // Nothing is ever shown: no display is needed, and the engine renders in software, so it asks
    // for no GL context either.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // With a display at hand the offscreen platform would still open it for GL, which costs the
    // start a tenth of a second and maps a GL driver for nothing.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", ChromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), geteuid() == 0,
                                                        ProxyVariables::FromEnvironment()));
    previousFilter = QLoggingCategory::installFilter(quietEngineAndPages);
    previousHandler = qInstallMessageHandler(quietGraphicsNotice);

    // Qt gets the program's name alone: nothing on the command line is meant for it.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    int status = 0;
    {
        BrowserHost host(in, out);
        if (!host.Ending())
            status = app.exec();
    }
    return status;
}
