// The loaded window while it sits in the tray and while it is shown, no job running: wake-ups of
// the program's threads (voluntary + involuntary context switches from /proc/self/task/*/status)
// and its CPU (run time from /proc/self/task/*/schedstat), each over the same number of seconds.
// The window is put into the tray as the user puts it there (minimised, a notification area
// present), and brought back as the tray's Restore does.
// Usage: tray_bench [seconds]      (default 60; run by run_tray_bench.sh on a private display)

#include "monitor/window/frmTavisent.h"
#include "platform/core/Clock.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <map>

namespace
{
struct Counts {
    long long switches = 0;
    long long runNs = 0;
};

// Per thread, so a thread that ends within the interval takes its counts away with it, not more.
std::map<QString, Counts> readCounts()
{
    std::map<QString, Counts> all;
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        Counts& c = all[tid];
        QFile status(tasks + "/" + tid + "/status");
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:") ||
                    line.startsWith("nonvoluntary_ctxt_switches:"))
                    c.switches += line.split(':').at(1).trimmed().toLongLong();
        QFile sched(tasks + "/" + tid + "/schedstat");
        if (sched.open(QIODevice::ReadOnly))
            c.runNs += sched.readAll().split(' ').at(0).toLongLong();
    }
    return all;
}

Counts difference(const std::map<QString, Counts>& before, const std::map<QString, Counts>& after)
{
    Counts d;
    for (const auto& [tid, c] : after) {
        const auto was = before.find(tid);
        d.switches += c.switches - (was == before.end() ? 0 : was->second.switches);
        d.runNs += c.runNs - (was == before.end() ? 0 : was->second.runNs);
    }
    return d;
}

void measure(const char* what, int seconds)
{
    const auto before = readCounts();
    QElapsedTimer wall;
    wall.start();
    // The program's own event loop, as it waits in its run (QTest's waits poll every 10 ms).
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const Counts d = difference(before, readCounts());
    const double s = wall.elapsed() / 1000.0;
    std::printf("%-8s %6.2f wake-ups/s (%lld switches in %.1f s); CPU %.4f %% of a core (%.1f ms run)\n",
                what, double(d.switches) / s, d.switches, s, double(d.runNs) / 1e7 / s,
                double(d.runNs) / 1e6);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavisent"));
    app.setQuitOnLastWindowClosed(false);
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;

    frmTavisent form;
    form.SetTrayAvailability([] { return true; });
    if (!form.Form_Load(frmTavisent::UnseenWork::AfterShown))
        return 1;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QTest::qWait(3000);

    form.setWindowState(Qt::WindowMinimized);
    if (!QTest::qWaitFor([&] { return !form.isVisible(); }, 5000)) {
        std::fprintf(stderr, "tray_bench: the window did not go into the tray\n");
        return 1;
    }
    QTest::qWait(2000);
    measure("hidden", seconds);

    form.findChild<QMenu*>(QStringLiteral("mnuFile"))->actions().at(0)->trigger(); // Restore
    QTest::qWait(2000);
    measure("shown", seconds);
    form.close();
    return 0;
}
