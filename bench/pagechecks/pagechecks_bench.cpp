// Figures of the page checks, on the real transfer component and the monitor's page checks.
//
//   pagechecks_bench content COUNT URL TEXT  one check with "the page must contain TEXT", Execute to the
//                                            verdict, next to `curl -s URL | grep -q TEXT`, interleaved
//   pagechecks_bench memory URL TEXT         the process's resident memory above its idle level during a
//                                            check of URL with the same rule
#include "bench/common/BenchStats.h"
#include "monitor/job/PageChecks.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IInet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace
{

long statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// One check of `url` with the content rule, run to its verdict; false when it did not answer.
bool checkOnce(IInet& inet, PageChecks& checks, const QString& url, bool* up)
{
    bool ended = false;
    int16_t final = 0;
    QEventLoop loop;
    inet.StateChanged = [&](int16_t s) {
        checks.StateReported(inet, s);
        if (s == IInet::icResponseCompleted || s == IInet::icError) {
            final = s;
            ended = true;
            loop.quit();
        }
    };
    inet.SetURL(url);
    checks.Begin(inet);
    inet.Execute(QString(), QStringLiteral("GET"));
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!ended)
        loop.exec();
    const PageVerdict verdict = checks.Finish(inet, final, false);
    *up = final == IInet::icResponseCompleted && !verdict.failed;
    return ended;
}

int content(int count, const QString& url, const QString& text)
{
    auto inet = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
    PageChecks checks;
    PageCheckRules rules;
    rules.MustContain = text;
    checks.SetRules(rules);
    std::vector<double> ours, pipes, curls;
    bool up = false;
    checkOnce(*inet, checks, url, &up); // the component loaded, the page cached by the server
    const QString pipeline = QStringLiteral("curl -s '%1' | grep -q '%2'").arg(url, text);
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        if (!checkOnce(*inet, checks, url, &up) || !up) {
            std::fprintf(stderr, "check %d did not find the text\n", i);
            return 1;
        }
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        QProcess sh;
        t.restart();
        sh.start(QStringLiteral("/bin/sh"), {"-c", pipeline});
        sh.waitForFinished(30000);
        pipes.push_back(double(t.nsecsElapsed()) / 1e6);
        if (sh.exitCode() != 0) {
            std::fprintf(stderr, "the pipeline did not find the text\n");
            return 1;
        }
        // curl's own transfer time, without the shell and grep around it.
        curls.push_back(curlMs({"-s", "-o", "/dev/null", "-w", "%{time_total}", url}, 30000));
    }
    const double a = median(ours), b = median(pipes);
    std::printf(
        "content: median %.2f ms from Execute to the verdict; `curl -s URL | grep -q TEXT` median %.2f "
        "ms; ratio %.2f over %d interleaved\n",
        a, b, a / b, count);
    std::printf("content: curl's own time_total median %.2f ms (ratio %.2f to it)\n", median(curls),
                a / median(curls));
    return 0;
}

int memory(const QString& url, const QString& text)
{
    auto inet = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
    PageChecks checks;
    PageCheckRules rules;
    rules.MustContain = text;
    checks.SetRules(rules);
    bool up = false;
    // Idle as the monitor is between checks: the component loaded, one small check made.
    QString small = url;
    small.replace(QStringLiteral("/tenmib"), QStringLiteral("/contains"));
    checkOnce(*inet, checks, small, &up);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // the peak starts again from here
    clear.close();
    const long idle = statusKiB("VmRSS:");
    if (!checkOnce(*inet, checks, url, &up) || !up) {
        std::fprintf(stderr, "the check did not find the text\n");
        return 1;
    }
    const long peak = statusKiB("VmHWM:");
    std::printf("memory: idle %ld KiB, peak during the check %ld KiB: %.1f MiB above idle\n", idle, peak,
                double(peak - idle) / 1024);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetComponentFolder(QCoreApplication::applicationDirPath());
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QStringLiteral("content"))
        return content(args[2].toInt(), args[3], args[4]);
    if (args.size() == 4 && args[1] == QStringLiteral("memory"))
        return memory(args[2], args[3]);
    std::fprintf(stderr, "usage: pagechecks_bench content COUNT URL TEXT | memory URL TEXT\n");
    return 2;
}
