// Runs one mail session the way the monitor does and reports what it cost, as one JSON line:
//   mail_bench session PORT                 a plain alert to one recipient
//   mail_bench attach PORT FILE             the alert with FILE attached
//   mail_bench recipients PORT COUNT        the alert to COUNT recipients
// Wall time, CPU time of this process and its resident memory before and at peak during the session.

#include "mail/clsSendMail.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IWinsock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <sys/resource.h>

namespace
{
long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

void resetPeakRss()
{
    // Writing 5 to clear_refs starts the peak (VmHWM) again from the present size.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: mail_bench session|attach|recipients PORT [FILE|COUNT]\n");
        return 2;
    }
    const QString mode = args[1];
    const int port = args[2].toInt();
    QString attachment;
    QString to = QStringLiteral("ops@example.test");
    if (mode == QLatin1String("attach") && args.size() > 3)
        attachment = args[3];
    if (mode == QLatin1String("recipients") && args.size() > 3) {
        QStringList list;
        for (int i = 0; i < args[3].toInt(); ++i)
            list << QStringLiteral("person%1@example.test").arg(i);
        to = list.join(QLatin1Char(','));
    }
    int boxes = 0;
    const MailReporter report = [&](const QString& text, MailIcon, const QString&) {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        ++boxes;
    };

    std::unique_ptr<IWinsock> socket = CreateObjectAs<IWinsock>(QStringLiteral("MSWinsockLib.Winsock"));
    const QString body = QStringLiteral("\r\nAttention! Web Site www.example.test is down.\r\n\r\n\r\n"
                                        "detected by Tavisent at\r\n09:05:07 AM\r\n03/14/2026");
    const long rssBefore = statusKb("VmRSS:");
    resetPeakRss();
    const double cpuBefore = cpuMs();
    QElapsedTimer wall;
    wall.start();
    clsSendMail mail(report, {.Port = int32_t(port)});
    mail.SendEmail(socket.get(), QStringLiteral("127.0.0.1"), QStringLiteral("monitor@example.test"), to,
                   QStringLiteral("Message Subject:   Web Alert"), body, attachment);
    const qint64 wallMs = wall.elapsed();
    const double cpu = cpuMs() - cpuBefore;
    std::printf("{\"wall_ms\": %lld, \"cpu_ms\": %.1f, \"rss_before_kb\": %ld, \"rss_peak_kb\": %ld, "
                "\"boxes\": %d}\n",
                static_cast<long long>(wallMs), cpu, rssBefore, statusKb("VmHWM:"), boxes);
    return boxes == 0 ? 0 : 1;
}
