// Runs the monitor's page-load probe many times against a loopback page and prints figures:
//   probe_bench accuracy <bin> [probes]   per probe: the helper's start (Navigate to NavigateStarted),
//                                         the load as the monitor takes it (NavigateStarted to
//                                         DocumentComplete) against the page's own Navigation Timing,
//                                         the longest stall of this process's event loop, and this
//                                         process's RSS between probes with no helper running
//   probe_bench leak <bin> [probes]       RSS of this process between probes over many probes, and
//                                         what is mapped and running once the last one is over
//   probe_bench busy <bin> [probes]       CPU of this process (the monitor) over a probe of a page
//                                         that never completes (it keeps loading until the probe's
//                                         120 s limit), while the helper and its engine work
// <bin> is the build's program folder (the component libraries and the browser helper). Everything
// the probe writes goes to a temporary folder. Each probe starts once the previous probe's helper
// has ended, as probes minutes apart do.
#include "bench/common/BenchStats.h"
#include "monitor/probe/PageLoadProbe.h"
#include "monitor/window/frmTavisent.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/interfaces/ComObject.h"
#include "platform/interfaces/IWebBrowser.h"
#include "tests/monitor/probe/FixtureHttpServer.h"
#include "tests/monitor/probe/ProcessTree.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

TavisentFactoryFn realFactory = nullptr;

// What one probe saw, in ms from the monitor's tick.
struct Probe {
    int64_t navigate = -1;
    int64_t started = -1;
    int64_t complete = -1;
    int64_t timing = -2; // the page's loadEventEnd - navigationStart; -1 when it could not tell
    bool released = false;
};
Probe* current = nullptr;
QElapsedTimer sinceTick;
bool askTiming = false;

// Wraps the real browser: notes when each event reaches the monitor, and, when the monitor drops
// it, asks the page for its own Navigation Timing before it goes.
class MeasuredBrowser final : public IWebBrowser
{
public:
    MeasuredBrowser() : m_inner(dynamic_cast<IWebBrowser*>(realFactory("SHDocVw.InternetExplorer")))
    {
        m_inner->NavigateStarted = [this] {
            if (current != nullptr)
                current->started = sinceTick.elapsed();
            const auto handler = NavigateStarted;
            if (handler)
                handler();
        };
        m_inner->DocumentComplete = [this](ComObject* pDisp, const QString& url) {
            if (current != nullptr && pDisp == m_inner.get())
                current->complete = sinceTick.elapsed();
            const auto handler = DocumentComplete;
            if (handler)
                handler(pDisp == m_inner.get() ? static_cast<ComObject*>(this) : pDisp, url);
        };
    }
    ~MeasuredBrowser() override
    {
        m_inner->NavigateStarted = nullptr;
        m_inner->DocumentComplete = nullptr;
        IWebBrowser* inner = m_inner.release();
        auto* diagnostics = dynamic_cast<IWebBrowserDiagnostics*>(inner);
        Probe* probe = current;
        if (askTiming && diagnostics != nullptr && probe != nullptr) {
            diagnostics->NavigationTimingMs([inner, probe](int64_t ms) {
                probe->timing = ms;
                QTimer::singleShot(0, [inner] { delete inner; });
            });
        } else {
            delete inner;
        }
        if (probe != nullptr)
            probe->released = true;
    }
    void Navigate(const QString& URL) override
    {
        if (current != nullptr)
            current->navigate = sinceTick.elapsed();
        m_inner->Navigate(URL);
    }
    QString LocationURL() const override { return m_inner->LocationURL(); }
    bool Visible() const override { return false; }

private:
    std::unique_ptr<IWebBrowser> m_inner;
};

// The longest time this process's event loop went without running a 1 ms timer.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_since.restart()); });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_timer.start();
    }
    int64_t stop()
    {
        m_timer.stop();
        return int64_t(std::max(m_longest, m_since.elapsed()));
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

bool waitFor(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

int64_t statusKiB(const char* field, const char* file = "status")
{
    QFile f(QStringLiteral("/proc/self/%1").arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

int lastLoggedMs(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray log = f.readAll();
    return log.mid(log.lastIndexOf("\r\n") + 2).mid(34, 5).trimmed().toInt();
}

// One probe through the monitor's own handlers, then the wait for its helper to end; false when it
// did not complete in time.
bool probeOnce(PageLoadProbe& part, Probe& probe, StallMeter& stalls, int64_t& longestStall)
{
    current = &probe;
    stalls.start();
    sinceTick.start();
    part.ForgetLastProbe();
    part.Timer4_Timer();
    const bool done = waitFor([&] { return probe.released; }, 30000);
    if (askTiming)
        waitFor([&] { return probe.timing != -2; }, 10000);
    longestStall = stalls.stop();
    current = nullptr;
    // The next probe comes once no engine process is left, as between probes minutes apart.
    waitFor([] { return ProcessTree::OwnHelpers().isEmpty(); }, 15000);
    return done;
}

// CPU time (user and system) of this process so far, every thread of it, in ms.
double ownCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s accuracy|leak|busy <bin> [probes]\n", argv[0]);
        return 2;
    }
    const QByteArray mode = argv[1];
    const QString bin = QString::fromLocal8Bit(argv[2]);
    const int probes = argc > 3 ? std::atoi(argv[3]) : (mode == "leak" ? 100 : mode == "busy" ? 3 : 20);

    QTemporaryDir work;
    for (const char* d : {"config", "runtime", "cache", "program"})
        QDir().mkpath(work.path() + "/" + d);
    QFile::setPermissions(work.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (work.path() + "/config").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (work.path() + "/runtime").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (work.path() + "/cache").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavisent"));
    SetSettingsFolder(work.path() + "/config/Tavisent");
    SetProgramFolder(work.path() + "/program");
    SetExeName(QStringLiteral("Tavisent"));
    SetComponentFolder(bin);

    FixtureHttpServer server;
    server.Route("/page", {300, 200, "text/html", "<html><body><img src=\"/page.png\"></body></html>", {}});
    server.Route("/page.png", {200, 200, "image/png", QByteArray(64, '\0'), {}});
    // Busy: its script keeps the engine working and its last image never comes, so the page never
    // completes and the probe runs to its limit.
    server.Route("/busy",
                 {0,
                  200,
                  "text/html",
                  "<html><body><script>setInterval(() => { let s = 0; for (let i = 0; i < 2e6; ++i) "
                  "s += i; document.title = s; }, 10);</script><img src=\"/never.png\"></body></html>",
                  {}});
    server.Route("/never.png", {600000, 200, "image/png", QByteArray(64, '\0'), {}});

    frmTavisent form;
    if (!form.Form_Load())
        return 1;
    // The window's own probe and address box, found as a person's tools would find them.
    auto* part = form.findChild<PageLoadProbe*>(QStringLiteral("PageLoadProbe"));
    auto* address = form.findChild<QLineEdit*>(QStringLiteral("Text1_0"));
    if (!part || !address)
        return 1;
    address->setText(server.Url(mode == "busy" ? "/busy" : "/page"));
    // Shown, so that its painting and the clock's ticks run during the probes as in a user's session.
    form.show();

    // Loading the library is what the monitor's first probe does through CreateObject.
    QLibrary lib(bin + "/shdocvw.dll");
    if (!lib.load()) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(lib.fileName()),
                     qPrintable(lib.errorString()));
        return 1;
    }
    realFactory = reinterpret_cast<TavisentFactoryFn>(lib.resolve(TAVISENT_FACTORY_SYMBOL));
    InstallComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"),
                            [] { return std::unique_ptr<ComObject>(new MeasuredBrowser()); });

    StallMeter stalls;
    std::printf("RSS before the first probe: %lld KiB\n", static_cast<long long>(statusKiB("VmRSS:")));
    if (mode == "accuracy") {
        askTiming = true;
        std::vector<double> diffs, startsMs, stallsMs, rssKiB, loggedDiffs;
        for (int i = 0; i < probes; ++i) {
            Probe p;
            int64_t longestStall = 0;
            if (!probeOnce(*part, p, stalls, longestStall)) {
                std::printf("probe %d: no completion\n", i + 1);
                continue;
            }
            const int64_t span = p.complete - p.started;
            const int logged = lastLoggedMs(part->LogPath());
            const int64_t rss = statusKiB("VmRSS:");
            std::printf("probe %2d: helper start %4lld ms, NavigateStarted to DocumentComplete %4lld ms, "
                        "navigation timing %4lld ms, difference %3lld ms (logged %4d ms), longest "
                        "stall %2lld ms, RSS after %lld KiB\n",
                        i + 1, static_cast<long long>(p.started - p.navigate), static_cast<long long>(span),
                        static_cast<long long>(p.timing), static_cast<long long>(span - p.timing), logged,
                        static_cast<long long>(longestStall), static_cast<long long>(rss));
            if (p.timing >= 0) {
                diffs.push_back(double(span - p.timing));
                loggedDiffs.push_back(double(logged - p.timing));
            }
            startsMs.push_back(double(p.started - p.navigate));
            stallsMs.push_back(double(longestStall));
            rssKiB.push_back(double(rss));
        }
        std::printf(
            "median difference (NavigateStarted to DocumentComplete - navigation timing): %.1f ms over "
            "%zu probes\n",
            median(diffs), diffs.size());
        std::printf("median difference of the load time the monitor logged: %.1f ms\n", median(loggedDiffs));
        std::printf("helper start (Navigate to NavigateStarted): median %.1f ms, longest %.0f ms\n",
                    median(startsMs),
                    startsMs.empty() ? 0.0 : *std::max_element(startsMs.begin(), startsMs.end()));
        std::printf("longest event-loop stall during a probe: median %.1f ms, longest %.0f ms\n",
                    median(stallsMs),
                    stallsMs.empty() ? 0.0 : *std::max_element(stallsMs.begin(), stallsMs.end()));
        std::printf("RSS between probes, no helper running: median %.0f KiB\n", median(rssKiB));
    } else if (mode == "busy") {
        std::vector<double> cpuMs, wallMs;
        for (int i = 0; i < probes; ++i) {
            Probe p;
            current = &p;
            QElapsedTimer wall;
            wall.start();
            const double before = ownCpuMs();
            part->ForgetLastProbe();
            part->Timer4_Timer();
            waitFor([&] { return p.released; }, 200000);
            current = nullptr;
            waitFor([] { return ProcessTree::OwnHelpers().isEmpty(); }, 15000);
            cpuMs.push_back(ownCpuMs() - before);
            wallMs.push_back(double(wall.elapsed()));
            std::printf("probe %d: %.0f ms of the monitor's CPU over %.1f s\n", i + 1, cpuMs.back(),
                        wallMs.back() / 1000.0);
            std::fflush(stdout);
        }
        std::printf("monitor's CPU per probe of a busy page: median %.0f ms (over a median %.1f s)\n",
                    median(cpuMs), median(wallMs) / 1000.0);
    } else {
        int64_t afterFirst = 0;
        for (int i = 0; i < probes; ++i) {
            Probe p;
            int64_t longestStall = 0;
            if (!probeOnce(*part, p, stalls, longestStall))
                std::printf("probe %d: no completion\n", i + 1);
            if (i == 0)
                afterFirst = statusKiB("VmRSS:");
        }
        const int64_t afterLast = statusKiB("VmRSS:");
        std::printf(
            "RSS between probes: %lld KiB after the first, %lld KiB after probe %d (growth %.1f MiB); "
            "PSS %lld KiB\n",
            static_cast<long long>(afterFirst), static_cast<long long>(afterLast), probes,
            double(afterLast - afterFirst) / 1024.0,
            static_cast<long long>(statusKiB("Pss:", "smaps_rollup")));
        std::printf("processes below this one after the last probe: %lld\n",
                    static_cast<long long>(ProcessTree::Descendants(getpid()).size()));
        const QList<QByteArray> mapped =
            ProcessTree::MappedLibraries(getpid(), ProcessTree::EngineAndGlLibraries());
        std::printf("engine or GL libraries mapped here: %s\n",
                    mapped.isEmpty() ? "none" : mapped.join(' ').constData());
    }
    RemoveComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"));
    return 0;
}
