// Figures of the check cycle, measured on the real window and components.
//
//   checkcycle_bench idle SECONDS URL [noprobe]  CPU of a running job between checks (noprobe: with no
//                                           page-load probe falling due)
//   checkcycle_bench check COUNT URL        one check (Execute to state 12) next to curl, interleaved
//   checkcycle_bench alert COUNT LOG        refused check to the alert mail accepted by the SMTP server
//                                           on 127.0.0.1:25 (its ACCEPTED lines are read from LOG)
//   checkcycle_bench dropped COUNT URL LOG  the same for a check of URL, whose server drops the attempts
//   checkcycle_bench flood SECONDS URL      CPU of a running job whose check meets a server that never
//                                           completes its answer, over SECONDS from Start
//   checkcycle_bench floodchecks COUNT URL  time and CPU of one request against such a server, back to
//                                           back
//   checkcycle_bench notify COUNT LOG       refused check to the desktop notification on the session
//                                           bus, the mail server refusing too (Notify lines of
//                                           dbus-monitor read from LOG)
#include "bench/common/BenchInstallation.h"
#include "bench/common/BenchStats.h"
#include "bench/common/BenchWait.h"
#include "monitor/job/MonitorJob.h"
#include "monitor/settings/AlertOptions.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/frmTavisent.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/interfaces/IInet.h"
#include "platform/interfaces/PlatformError.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace
{

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A fresh installation whose message boxes are answered at once and said on standard error.
struct Installation : FreshInstallation {
    Installation()
    {
        SetMsgBoxResponder([](const QString& p, int, const QString&) {
            std::fprintf(stderr, "message box: %s\n", qPrintable(p));
            return int(Vb::vbOK);
        });
    }
};

// The window's controls and parts, found by their names as a test finds them.
template <class T> T* named(const frmTavisent& form, const QString& name)
{
    return form.findChild<T*>(name);
}
QLineEdit* box(const frmTavisent& form, int index)
{
    return named<QLineEdit>(form, QStringLiteral("Text1_%1").arg(index));
}
QCheckBox* tick(const frmTavisent& form, int index)
{
    return named<QCheckBox>(form, QStringLiteral("Check1_%1").arg(index));
}
void click(const frmTavisent& form, int button)
{
    named<QPushButton>(form, QStringLiteral("Command1_%1").arg(button))->click();
}
QString state(const frmTavisent& form)
{
    return named<QLabel>(form, QStringLiteral("SB1_Panel2"))->text();
}
// No page-load probe: the browser component is not there, so only the checks are measured.
void withoutProbe()
{
    InstallComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"), []() -> std::unique_ptr<ComObject> {
        throw PlatformError(429, QStringLiteral("no browser in this measurement"));
    });
}
// Adds an address to the e-mail list as a person does: typed, then the add picture clicked.
void addAddress(const frmTavisent& form, const QString& address)
{
    box(form, FormIndex::EmailAddress)->setText(address);
    QLabel* add = named<QLabel>(form, QStringLiteral("Image2_%1").arg(FormIndex::AddAddress));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), add->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), add->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(add, &press);
    QCoreApplication::sendEvent(add, &release);
}

int idle(int seconds, const QString& url, bool withProbe)
{
    Installation inst;
    frmTavisent form;
    if (!form.Form_Load())
        return 1;
    form.show();
    box(form, FormIndex::WebSite)->setText(url);
    if (!withProbe)
        withoutProbe();
    click(form, FormIndex::Start);
    // The first check and the first probe are over before the measurement starts.
    runFor(5000);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const double share = cpu / (double(wall.elapsed()) / 1000.0) * 100.0;
    std::printf("idle: %.3f s of CPU in %.1f s of a running job: %.3f %% of one core (state \"%s\")\n", cpu,
                double(wall.elapsed()) / 1000.0, share, qPrintable(state(form)));
    return 0;
}

int check(int count, const QString& url)
{
    Installation inst;
    std::unique_ptr<IInet> inet = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
    bool completed = false;
    std::chrono::steady_clock::time_point end;
    inet->StateChanged = [&](int16_t s) {
        if (s == IInet::icResponseCompleted || s == IInet::icError) {
            end = std::chrono::steady_clock::now();
            completed = s == IInet::icResponseCompleted;
        }
    };
    std::vector<double> ours, curls;
    for (int i = 0; i < count; ++i) {
        completed = false;
        end = {};
        inet->SetURL(url);
        const auto start = std::chrono::steady_clock::now();
        inet->Execute(QString(), QStringLiteral("GET"));
        if (!waitUntil([&] { return end != std::chrono::steady_clock::time_point{}; }, 10000) || !completed) {
            std::fprintf(stderr, "check %d did not complete (code %d)\n", i, inet->ResponseCode());
            return 1;
        }
        ours.push_back(std::chrono::duration<double, std::milli>(end - start).count());

        curls.push_back(curlMs({"-s", "-o", "/dev/null", "-w", "%{time_starttransfer}", url}, 10000));
    }
    const double a = median(ours), b = median(curls);
    std::printf("check: median %.3f ms from Execute to state 12; curl time_starttransfer median %.3f ms; "
                "ratio %.2f (%d checks each, interleaved)\n",
                a, b, b > 0 ? a / b : 0.0, count);
    return 0;
}

// `count` rounds of a new outage each: a window of its own, no local message, mail to
// ops@example.org through 127.0.0.1, whose first check (at Start) finds `url` refusing and alerts.
// Each round adds to `ms` the time from Start to the newest of `arrivals` (seconds since the epoch)
// once there is one more; false, saying `missing` for the round, when none came within limitMs.
bool outageRounds(int count, const QString& url, const std::function<std::vector<double>()>& arrivals,
                  int limitMs, const char* missing, std::vector<double>& ms)
{
    for (int i = 0; i < count; ++i) {
        frmTavisent form;
        if (!form.Form_Load())
            return false;
        box(form, FormIndex::WebSite)->setText(url);
        tick(form, FormIndex::DisplayMessage)->setChecked(false); // no local message
        tick(form, FormIndex::SendEmail)->setChecked(true);
        addAddress(form, QStringLiteral("ops@example.org"));
        box(form, FormIndex::MailServer)->setText(QStringLiteral("127.0.0.1"));
        box(form, FormIndex::MailSender)->setText(QStringLiteral("monitor@example.org"));
        box(form, FormIndex::CheckMinutes)->setText(QStringLiteral("99"));
        const size_t before = arrivals().size();
        const double start = double(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count()) /
                             1e6;
        click(form, FormIndex::Start);
        if (!waitUntil([&] { return arrivals().size() > before; }, limitMs)) {
            std::fprintf(stderr, "alert %d: %s\n", i, missing);
            return false;
        }
        ms.push_back((arrivals().back() - start) * 1000.0);
        waitUntil([&] { return state(form) == StatusText(JobState::Alert); }, 5000);
        form.Form_Unload();
    }
    return true;
}

// An empty `url` is a closed loopback port, where the connection is refused at once.
int alert(int count, const QString& acceptedLog, QString url)
{
    Installation inst;
    withoutProbe();
    if (url.isEmpty()) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        url = QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
    } // closed here: now refused
    QFile log(acceptedLog);
    const auto accepted = [&] {
        log.open(QIODevice::ReadOnly);
        const QList<QByteArray> lines = log.readAll().split('\n');
        log.close();
        std::vector<double> times;
        for (const QByteArray& l : lines)
            if (l.startsWith("ACCEPTED "))
                times.push_back(l.split(' ').value(2).toDouble());
        return times;
    };
    std::vector<double> ms;
    if (!outageRounds(count, url, accepted, 60000, "no mail", ms))
        return 1;
    std::printf("alert: check of %s to the alert mail accepted: median %.1f ms over %d alerts (min %.1f, max "
                "%.1f)\n",
                qPrintable(url), median(ms), count, *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()));
    return 0;
}

// A closed loopback port: a connection there is refused at once.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The times (seconds since the epoch) of the Notify calls dbus-monitor has printed to `monitorLog`.
std::vector<double> notifyTimes(const QString& monitorLog)
{
    QFile log(monitorLog);
    std::vector<double> times;
    if (!log.open(QIODevice::ReadOnly))
        return times;
    for (const QByteArray& l : log.readAll().split('\n')) {
        const qsizetype at = l.indexOf(" time=");
        if (l.startsWith("method call") && l.contains("member=Notify") && at > 0)
            times.push_back(l.mid(at + 6, l.indexOf(' ', at + 6) - at - 6).toDouble());
    }
    return times;
}

int notify(int count, const QString& monitorLog)
{
    Installation inst;
    withoutProbe();
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
    AlertOptions options;
    options.Notifications = true;
    options.MailPort = closedPort(); // the mail server refuses as well
    if (!SaveAlertOptions(options))
        return 1;
    std::vector<double> ms;
    if (!outageRounds(
            count, url, [&] { return notifyTimes(monitorLog); }, 10000, "no notification on the bus", ms))
        return 1;
    std::printf("notify: check of %s (refused) to the notification on the bus, mail refused too: median %.1f "
                "ms over %d alerts (min %.1f, max %.1f)\n",
                qPrintable(url), median(ms), count, *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()));
    return 0;
}

int flood(int seconds, const QString& url)
{
    Installation inst;
    frmTavisent form;
    if (!form.Form_Load())
        return 1;
    box(form, FormIndex::WebSite)->setText(url);
    // No page-load probe: the check alone is measured.
    withoutProbe();
    const MonitorJob* job = named<MonitorJob>(form, QStringLiteral("MonitorJob"));
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    click(form, FormIndex::Start);
    qint64 endedMs = -1;
    int32_t code = 0;
    while (wall.elapsed() < qint64(seconds) * 1000) {
        runFor(100);
        if (endedMs < 0 && job->TransferControl() && !job->TransferControl()->StillExecuting()) {
            endedMs = wall.elapsed();
            code = job->TransferControl()->ResponseCode();
        }
    }
    const double cpu = cpuSeconds() - cpu0;
    std::printf(
        "flood: %.3f s of CPU in %.1f s from Start: %.3f %% of one core; the check ended after %.1f s "
        "with %d (state \"%s\")\n",
        cpu, double(wall.elapsed()) / 1000.0, cpu / (double(wall.elapsed()) / 1000.0) * 100.0,
        double(endedMs) / 1000.0, code, qPrintable(state(form)));
    return 0;
}

int floodChecks(int count, const QString& url)
{
    Installation inst;
    std::unique_ptr<IInet> inet = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
    bool ended = false;
    inet->StateChanged = [&](int16_t s) {
        ended = ended || s == IInet::icError || s == IInet::icResponseCompleted;
    };
    std::vector<double> wallMs, cpuMs;
    for (int i = 0; i < count; ++i) {
        ended = false;
        const double cpu0 = cpuSeconds();
        QElapsedTimer t;
        t.start();
        inet->Execute(url, QStringLiteral("GET"));
        if (!waitUntil([&] { return ended; }, 70000))
            return 1;
        wallMs.push_back(double(t.nsecsElapsed()) / 1e6);
        cpuMs.push_back((cpuSeconds() - cpu0) * 1000.0);
    }
    std::printf("floodchecks: one request %.1f ms (median of %d), %.1f ms of CPU; ended with %d: %s\n",
                median(wallMs), count, median(cpuMs), inet->ResponseCode(), qPrintable(inet->ResponseInfo()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == "idle" && (args.size() == 4 || args.size() == 5))
        return idle(args[2].toInt(), args[3], args.value(4) != QStringLiteral("noprobe"));
    if (mode == "check" && args.size() == 4)
        return check(args[2].toInt(), args[3]);
    if (mode == "alert" && args.size() == 4)
        return alert(args[2].toInt(), args[3], QString());
    if (mode == "dropped" && args.size() == 5)
        return alert(args[2].toInt(), args[4], args[3]);
    if (mode == "flood" && args.size() == 4)
        return flood(args[2].toInt(), args[3]);
    if (mode == "floodchecks" && args.size() == 4)
        return floodChecks(args[2].toInt(), args[3]);
    if (mode == "notify" && args.size() == 4)
        return notify(args[2].toInt(), args[3]);
    std::fprintf(stderr,
                 "usage: checkcycle_bench idle SECONDS URL [noprobe] | check COUNT URL | alert COUNT "
                 "ACCEPTED_LOG | dropped COUNT URL ACCEPTED_LOG | flood SECONDS URL | floodchecks COUNT "
                 "URL\n");
    return 2;
}
