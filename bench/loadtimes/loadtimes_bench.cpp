// The Load Times window over a year of one-minute probes and an event log of many outages.
//
//   loadtimes_bench write <folder> [probes] [outages]   writes Tavisent_PageLoad.log and Tavisent.log
//   loadtimes_bench open <folder> [day|week|month|everything|job]  opens the window on them and prints
//       open_ms (construction to the end of the chart's first paint), parse_ms (both logs read),
//       baseline_kib (RSS before) and peak_above_kib (peak RSS above it), one line
//
// The logs are written with the monitor's own line builders, ending at the current minute, so the
// window opened right after finds them where the monitor would have put them.

#include "monitor/loadtimes/LoadTimesWindow.h"
#include "monitor/logs/EventLogText.h"
#include "monitor/logs/PerformanceLog.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

namespace
{

const QString kSite = QStringLiteral("https://www.example.com/index.html");
const QString kErrorPage =
    QStringLiteral("res://shdocvw.dll/neterror.htm?error=-105#https://www.example.com/index.html");

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKib(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Sets the peak RSS (VmHWM) back to the RSS of now.
bool resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return bool(out);
}

int write(const QString& folder, int probes, int outages)
{
    QRandomGenerator rng(2026);
    const QDateTime end = QDateTime::currentDateTime().addSecs(-60);
    const QDateTime start = end.addSecs(-qint64(probes) * 60);
    // The outages spread evenly, each within its share of the time and at least a minute short of
    // its end, so that the site answers in between: 1 to 20 minutes long where the share allows,
    // shorter where outages come thick. Every outage asked for is written; a share needs two minutes
    // (one down, one up), so at most half as many outages as probes.
    if (outages > probes / 2) {
        std::fprintf(stderr, "%d outages need at least %d probes\n", outages, 2 * outages);
        return 1;
    }
    std::vector<std::pair<qint64, qint64>> downs; // minute from, minute to
    downs.reserve(size_t(std::max(0, outages)));
    for (int i = 0; i < outages; ++i) {
        const qint64 begin = qint64(i) * probes / outages;
        const qint64 share = qint64(i + 1) * probes / outages - begin;
        const qint64 length = 1 + rng.bounded(int(std::min<qint64>(20, share - 1)));
        const qint64 from = begin + rng.bounded(int(share - length));
        downs.push_back({from, from + length});
    }
    QFile events(folder + QStringLiteral("/Tavisent.log"));
    QFile pageLoads(folder + QStringLiteral("/Tavisent_PageLoad.log"));
    if (!events.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !pageLoads.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write the logs in %s\n", qPrintable(folder));
        return 1;
    }
    const auto at = [&](qint64 minute, int second) { return start.addSecs(minute * 60 + second); };
    QByteArray text =
        EventLogText::HeaderWrites(start, EventLogText::TitleVariant::StartUp).join(QString()).toLatin1();
    text += EventLogText::Entry(1, start).toLatin1();
    text += EventLogText::Entry(2, start).toLatin1();
    for (const auto& [from, to] : downs) {
        text += EventLogText::Entry(4, at(from, 12)).toLatin1();
        text += EventLogText::Entry(5, at(to, 12)).toLatin1();
    }
    events.write(text);

    QByteArray lines = PerformanceLog::TitleLine().toLatin1();
    size_t d = 0;
    for (qint64 m = 0; m < probes; ++m) {
        while (d < downs.size() && downs[d].second <= m)
            ++d;
        const bool down = d < downs.size() && downs[d].first <= m;
        const int ms = 250 + rng.bounded(400) + (rng.bounded(100) == 0 ? rng.bounded(8000) : 0);
        const QString& url = down ? kErrorPage : kSite;
        lines +=
            PerformanceLog::Entry(at(m, 40), PerformanceLog::LoadTimeField(QString::number(ms), url), url)
                .toLatin1();
        if (lines.size() > (1 << 20)) {
            pageLoads.write(lines);
            lines.clear();
        }
    }
    pageLoads.write(lines);
    std::printf("wrote %d probes and %d outages, %lld bytes of probes, %lld of events\n", probes, outages,
                pageLoads.size(), events.size());
    return 0;
}

// Sees the chart's first paint go by.
class PaintSpy : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

int open(const QString& folder, const QString& range)
{
    // The baseline: a program with a window on the screen already, as the monitor is.
    QLabel stand(QStringLiteral("the monitor"));
    stand.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    const long baseline = statusKib("VmRSS");
    const bool peakReset = resetPeak();

    QElapsedTimer timer;
    timer.start();
    LoadTimesWindow window(folder + QStringLiteral("/Tavisent.log"),
                           folder + QStringLiteral("/Tavisent_PageLoad.log"),
                           [] { return QDateTime::currentDateTime(); });
    if (range == QLatin1String("everything"))
        window.SetRange(LoadTimes::Range::Everything);
    else if (range == QLatin1String("job"))
        window.SetRange(LoadTimes::Range::SinceJobStarted);
    else if (range == QLatin1String("week"))
        window.SetRange(LoadTimes::Range::Week);
    else if (range == QLatin1String("month"))
        window.SetRange(LoadTimes::Range::Month);
    PaintSpy spy;
    auto* view = window.findChild<QChartView*>(QStringLiteral("chartView"));
    view->viewport()->installEventFilter(&spy);
    window.show();
    while (!spy.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents(); // the paint under way ends and reaches the screen
    const double openMs = double(timer.nsecsElapsed()) / 1e6;
    const long peak = statusKib("VmHWM");

    // The reading alone, once more, as the window reads for the range, for its share of the time
    // above: the whole event log, and the performance log's last month or its summary.
    QElapsedTimer parse;
    parse.start();
    LoadTimes::EventHistory events(folder + QStringLiteral("/Tavisent.log"));
    events.Refresh();
    const double eventsMs = double(parse.nsecsElapsed()) / 1e6;
    const QString probesPath = folder + QStringLiteral("/Tavisent_PageLoad.log");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    size_t samples = 0;
    // The bench's one job runs from the top of the log: since it started is everything.
    if (range == QLatin1String("everything") || range == QLatin1String("job")) {
        LoadTimes::PageLoadSummary probes(probesPath);
        probes.SetFrom(LoadTimes::LoadSummary::kNoStart, now);
        probes.Refresh();
        samples = size_t(probes.Summary().Loads() + probes.Summary().FailedLoads());
    } else {
        LoadTimes::PageLoadHistory probes(probesPath);
        probes.HoldFrom(now - LoadTimesWindow::kHeldDays * 86400);
        probes.Refresh();
        samples = probes.Samples().size();
    }
    const double parseMs = double(parse.nsecsElapsed()) / 1e6;

    const auto f = window.CurrentFigures();
    const size_t eventCount = events.Events().size();
    // What stays once the window is closed, the bench's own reading let go of first.
    events = LoadTimes::EventHistory(QString());
    window.close();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    malloc_trim(0);
    const long closed = statusKib("VmRSS");
    std::printf(
        "open_ms=%.1f parse_ms=%.1f events_ms=%.1f baseline_kib=%ld peak_above_kib=%ld%s samples_read=%zu "
        "events=%zu range_loads=%d range_outages=%d closed_above_kib=%ld\n",
        openMs, parseMs, eventsMs, baseline, peak - baseline, peakReset ? "" : " (peak not reset)", samples,
        eventCount, f.loads + f.failedLoads, f.outages, closed - baseline);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("write"))
        return write(args[2], args.size() > 3 ? args[3].toInt() : 525600,
                     args.size() > 4 ? args[4].toInt() : 10000);
    if (args.size() >= 3 && args[1] == QLatin1String("open"))
        return open(args[2], args.size() > 3 ? args[3] : QStringLiteral("day"));
    std::fprintf(stderr, "usage: loadtimes_bench write <folder> [probes] [outages]\n"
                         "       loadtimes_bench open <folder> [day|week|month|everything|job]\n");
    return 2;
}
