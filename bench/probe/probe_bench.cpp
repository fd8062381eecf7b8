// Runs the monitor's page-load probe many times against a loopback page and prints figures:
//   probe_bench accuracy <bin> [probes]   logged load time against the page's Navigation Timing
//   probe_bench leak <bin> [probes]       RSS of this process and its browser processes, and
//                                         browser processes left once the last browser is gone
// <bin> is the build's program folder (the component libraries). Everything the probe writes goes
// to a temporary folder.
#include "AppPaths.h"
#include "Clock.h"
#include "ComObject.h"
#include "CreateObject.h"
#include "FixtureHttpServer.h"
#include "IWebBrowser.h"
#include "SettingsStore.h"
#include "frmTavisent.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace
{

TavisentFactoryFn realFactory = nullptr;
std::function<void(int64_t)> onNavigationTiming;
std::function<void()> onReleased;
bool askTiming = false;

// Wraps the real browser so that, when the monitor drops it, the page is asked for its own
// Navigation Timing before it goes.
class MeasuredBrowser final : public IWebBrowser
{
public:
    MeasuredBrowser() : m_inner(dynamic_cast<IWebBrowser*>(realFactory("SHDocVw.InternetExplorer")))
    {
        m_inner->DocumentComplete = [this](ComObject* pDisp, const QString& url) {
            const auto handler = DocumentComplete;
            if (handler)
                handler(pDisp == m_inner.get() ? static_cast<ComObject*>(this) : pDisp, url);
        };
    }
    ~MeasuredBrowser() override
    {
        m_inner->DocumentComplete = nullptr;
        IWebBrowser* inner = m_inner.release();
        auto* diagnostics = dynamic_cast<IWebBrowserDiagnostics*>(inner);
        if (askTiming && diagnostics != nullptr) {
            diagnostics->NavigationTimingMs([inner](int64_t ms) {
                QTimer::singleShot(0, [inner] { delete inner; });
                onNavigationTiming(ms);
            });
        } else {
            delete inner;
        }
        if (onReleased)
            QTimer::singleShot(0, onReleased);
    }
    void Navigate(const QString& URL) override { m_inner->Navigate(URL); }
    QString LocationURL() const override { return m_inner->LocationURL(); }
    bool Visible() const override { return false; }

private:
    std::unique_ptr<IWebBrowser> m_inner;
};

bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

QList<int> descendants()
{
    QHash<int, int> parent;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        bool ok = false;
        const int pid = it.fileName().toInt(&ok);
        if (!ok)
            continue;
        QFile stat(dir + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parent.insert(pid, fields[1].toInt());
    }
    QList<int> out;
    QList<int> frontier{int(getpid())};
    while (!frontier.isEmpty()) {
        const int p = frontier.takeFirst();
        for (auto i = parent.cbegin(); i != parent.cend(); ++i)
            if (i.value() == p) {
                out << i.key();
                frontier << i.key();
            }
    }
    return out;
}

QByteArray commandLine(int pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll().replace('\0', ' ') : QByteArray();
}

int64_t rssKiB(int pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

int64_t totalRssKiB()
{
    int64_t sum = rssKiB(int(getpid()));
    for (int pid : descendants())
        sum += rssKiB(pid);
    return sum;
}

int renderers()
{
    int n = 0;
    for (int pid : descendants())
        n += commandLine(pid).contains("--type=renderer") ? 1 : 0;
    return n;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One probe through the monitor's own handlers; false when it did not complete in time.
bool probeOnce(frmTavisent& form)
{
    QEventLoop loop;
    onReleased = [&loop] { loop.exit(0); };
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    form.LastPerformanceTime = ZeroDate();
    form.Timer4_Timer();
    limit.start(30000);
    const bool done = loop.exec() == 0;
    onReleased = nullptr;
    return done;
}

int lastLoggedMs(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray log = f.readAll();
    return log.mid(log.lastIndexOf("\r\n") + 2).mid(34, 5).trimmed().toInt();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s accuracy|leak <bin> [probes]\n", argv[0]);
        return 2;
    }
    const QByteArray mode = argv[1];
    const QString bin = QString::fromLocal8Bit(argv[2]);
    const int probes = argc > 3 ? std::atoi(argv[3]) : (mode == "leak" ? 100 : 20);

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

    QLibrary lib(bin + "/shdocvw.dll");
    lib.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    const bool mappedBefore = webEngineMapped();

    FixtureHttpServer server;
    server.Route("/page", {300, 200, "text/html", "<html><body><img src=\"/page.png\"></body></html>", {}});
    server.Route("/page.png", {200, 200, "image/png", QByteArray(64, '\0'), {}});

    frmTavisent form;
    if (!form.Form_Load())
        return 1;
    form.Text1[0]->setText(server.Url("/page"));

    // Loading the library is what the monitor's first probe does through CreateObject.
    if (!lib.load()) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(lib.fileName()),
                     qPrintable(lib.errorString()));
        return 1;
    }
    realFactory = reinterpret_cast<TavisentFactoryFn>(lib.resolve(TAVISENT_FACTORY_SYMBOL));
    InstallComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"),
                            [] { return std::unique_ptr<ComObject>(new MeasuredBrowser()); });

    if (mode == "accuracy") {
        askTiming = true;
        std::vector<double> diffs;
        for (int i = 0; i < probes; ++i) {
            int64_t timing = -2;
            QEventLoop timingLoop;
            onNavigationTiming = [&](int64_t ms) {
                timing = ms;
                timingLoop.quit();
            };
            if (!probeOnce(form)) {
                std::printf("probe %d: no completion\n", i + 1);
                continue;
            }
            if (timing == -2) {
                QTimer::singleShot(10000, &timingLoop, &QEventLoop::quit);
                timingLoop.exec();
            }
            const int logged = lastLoggedMs(form.PageLoadLogPath);
            std::printf("probe %2d: logged %4d ms, navigation timing %4lld ms, difference %4lld ms\n", i + 1,
                        logged, static_cast<long long>(timing), static_cast<long long>(logged - timing));
            if (timing >= 0)
                diffs.push_back(double(logged - timing));
        }
        std::printf("median difference: %.1f ms over %zu probes\n", median(diffs), diffs.size());
    } else {
        std::printf("QtWebEngine mapped before the first probe: %s\n", mappedBefore ? "yes" : "no");
        int64_t afterFirst = 0;
        for (int i = 0; i < probes; ++i) {
            if (!probeOnce(form))
                std::printf("probe %d: no completion\n", i + 1);
            if (i == 0) {
                settle(2000);
                afterFirst = totalRssKiB();
                std::printf("after the first probe: RSS %lld KiB (this process and %lld browser processes)\n",
                            static_cast<long long>(afterFirst), static_cast<long long>(descendants().size()));
            }
        }
        settle(3000);
        const int64_t afterLast = totalRssKiB();
        std::printf("after probe %d: RSS %lld KiB, growth %.1f MiB\n", probes,
                    static_cast<long long>(afterLast), double(afterLast - afterFirst) / 1024.0);
        std::printf("renderer processes left: %d; other browser processes: ", renderers());
        for (int pid : descendants())
            std::printf("[%d %s] ", pid, commandLine(pid).left(80).constData());
        std::printf("\n");
    }
    RemoveComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"));
    settle(500); // the last page goes before the engine does
    return 0;
}
