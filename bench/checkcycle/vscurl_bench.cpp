// The transfer control next to curl, and the event loop while TLS starts.
//
//   vscurl_bench vscurl COUNT URL [CAFILE]  one check (Execute to state 12) and one curl run
//                                           (time_total, CAFILE as its --cacert), interleaved
//   vscurl_bench tlsstall COUNT URL         the longest the event loop stood still while COUNT checks
//                                           of the https URL ran, then COUNT encrypted connections of
//                                           the mail socket to its host and port
#include "bench/common/BenchStats.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IInet.h"
#include "platform/interfaces/IWinsock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{

bool waitUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) {
        QEventLoop loop;
        QTimer::singleShot(1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// One check to its final state; its time in ms, or -1 when it did not complete.
double oneCheck(IInet& inet, const QString& url)
{
    std::chrono::steady_clock::time_point end{};
    bool completed = false;
    inet.StateChanged = [&](int16_t s) {
        if (s == IInet::icResponseCompleted || s == IInet::icError) {
            end = std::chrono::steady_clock::now();
            completed = s == IInet::icResponseCompleted;
        }
    };
    inet.SetURL(url);
    const auto start = std::chrono::steady_clock::now();
    inet.Execute(QString(), QStringLiteral("GET"));
    if (!waitUntil([&] { return end != std::chrono::steady_clock::time_point{}; }, 10000) || !completed)
        return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

int vscurl(int count, const QString& url, const QString& caFile)
{
    auto inet = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
    std::vector<double> ours, curls;
    QStringList curlArgs{"-s", "-o", "/dev/null", "-w", "%{time_total}"};
    if (!caFile.isEmpty())
        curlArgs << "--cacert" << caFile;
    curlArgs << url;
    // One of each first, unmeasured: the libraries and the server's first connection.
    oneCheck(*inet, url);
    {
        QProcess warm;
        warm.start(QStringLiteral("curl"), curlArgs);
        warm.waitForFinished(10000);
    }
    for (int i = 0; i < count; ++i) {
        const double ms = oneCheck(*inet, url);
        if (ms < 0) {
            std::fprintf(stderr, "check %d did not complete (code %d: %s)\n", i, inet->ResponseCode(),
                         qPrintable(inet->ResponseInfo()));
            return 1;
        }
        ours.push_back(ms);
        curls.push_back(curlMs(curlArgs, 10000));
    }
    const double a = median(ours), b = median(curls);
    std::printf(
        "vscurl %s: check median %.3f ms (Execute to state 12), curl time_total median %.3f ms, ratio "
        "%.2f (%d each, interleaved)\n",
        qPrintable(url), a, b, b > 0 ? a / b : 0.0, count);
    return 0;
}

// The longest gap between the ticks of a 1 ms timer while `work` runs.
class StallWatch
{
public:
    StallWatch()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestNs = std::max(m_longestNs, now - m_lastNs);
            m_lastNs = now;
        });
        m_clock.start();
        m_tick.start();
    }
    double LongestMs() const { return double(m_longestNs) / 1e6; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};

int tlsStall(int count, const QString& url)
{
    auto inet = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
    double checksLongest = 0, firstCheck = 0;
    for (int i = 0; i < count; ++i) {
        StallWatch watch;
        waitUntil([] { return false; }, 5); // the watch ticks once before the check starts
        if (oneCheck(*inet, url) < 0) {
            std::fprintf(stderr, "check %d did not complete (code %d: %s)\n", i, inet->ResponseCode(),
                         qPrintable(inet->ResponseInfo()));
            return 1;
        }
        if (i == 0)
            firstCheck = watch.LongestMs();
        else
            checksLongest = std::max(checksLongest, watch.LongestMs());
    }
    const QUrl target(url);
    double mailLongest = 0, firstMail = 0;
    for (int i = 0; i < count; ++i) {
        auto socket = CreateObjectAs<IWinsock>(QStringLiteral("MSWinsockLib.Winsock"));
        bool encrypted = false, failed = false;
        socket->Encrypted = [&] { encrypted = true; };
        socket->Error = [&](int32_t, const QString& d) {
            std::fprintf(stderr, "mail socket: %s\n", qPrintable(d));
            failed = true;
        };
        StallWatch watch;
        waitUntil([] { return false; }, 5);
        socket->ConnectEncrypted(target.host(), target.port(443));
        if (!waitUntil([&] { return encrypted || failed; }, 10000) || failed)
            return 1;
        if (i == 0)
            firstMail = watch.LongestMs();
        else
            mailLongest = std::max(mailLongest, watch.LongestMs());
        socket->Close();
    }
    std::printf(
        "tlsstall: longest stall of the event loop: the first check %.1f ms, every later one %.1f ms; the "
        "first mail connection %.1f ms, every later one %.1f ms; %d each\n",
        firstCheck, checksLongest, firstMail, mailLongest, count);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    SetComponentFolder(QCoreApplication::applicationDirPath());
    if (args.value(1) == "vscurl" && (args.size() == 4 || args.size() == 5))
        return vscurl(args[2].toInt(), args[3], args.value(4));
    if (args.value(1) == "tlsstall" && args.size() == 4)
        return tlsStall(args[2].toInt(), args[3]);
    std::fprintf(stderr, "usage: vscurl_bench vscurl COUNT URL [CAFILE] | tlsstall COUNT URL\n");
    return 2;
}
