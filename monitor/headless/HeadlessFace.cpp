#include "monitor/headless/HeadlessFace.h"

#include "monitor/app/Monitor.h"
#include "monitor/headless/HeadlessSurface.h"
#include "platform/core/AppPaths.h"
#include "platform/core/SingleInstance.h"
#include "platform/resume/ResumeWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// A signal only writes a byte; the event loop reads it and closes the monitor in the ordinary way.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

bool catchClosingSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace

int HeadlessFace::Run(int argc, char* argv[])
{
    // The page-load probe's browser helper inherits this: it draws off screen where there is no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavisent"));
    // One monitor per user, under the window's lock: two would share one settings file and one log.
    // It is taken before anything is read or written, so a start turned away leaves both untouched.
    SingleInstance instance(ExeName());
    if (!instance.TryAcquire()) {
        HeadlessSurface::Say(ExeName() + QStringLiteral(" is already running. One monitor per user keeps the "
                                                        "settings and the logs, so this one does not start; "
                                                        "close the running one first (its window, or: "
                                                        "systemctl --user stop tavisent)."));
        return kAlreadyRunning;
    }
    if (!catchClosingSignals()) {
        HeadlessSurface::Say(
            QStringLiteral("SIGTERM and SIGINT cannot be caught; the monitor does not start."));
        return 1;
    }

    HeadlessSurface surface;
    Monitor monitor(surface);
    if (!monitor.LogFolderProblem().isEmpty())
        HeadlessSurface::Say(QStringLiteral("The logs cannot be kept: %1").arg(monitor.LogFolderProblem()));
    monitor.LoadSettings();
    monitor.applyOptions();
    HeadlessSurface::Say(QStringLiteral("No display: alerts go out by e-mail, network message, desktop "
                                        "notification (when a session bus answers), webhook and heartbeat; "
                                        "a display would add the message box, the tone, the red window and "
                                        "the tray icon."));

    QObject::connect(&monitor, &Monitor::captionChanged, &app, &HeadlessSurface::Say);
    QObject::connect(&monitor, &Monitor::stateChanged, &app,
                     [](JobState state) { HeadlessSurface::Say(StatusText(state)); });
    QObject::connect(&monitor, &Monitor::pageNoteChanged, &app, [](const QString& note, const QString&) {
        if (!note.isEmpty())
            HeadlessSurface::Say(note);
    });

    QSocketNotifier closing(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&closing, &QSocketNotifier::activated, &app, [&] {
        closing.setEnabled(false);
        // As the window closes: the lists' texts made the program's own, the settings saved, the
        // closing entry written.
        monitor.saveSettings(Monitor::ListTexts::Rebuild);
        monitor.writeClosingEntry();
        app.quit();
    });

    monitor.writeStartEntry();
    monitor.start();
    // A resumed machine wakes the timers at once, as in the window.
    WatchForResume();
    return app.exec();
}
