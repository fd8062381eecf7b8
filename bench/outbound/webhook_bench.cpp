// Outage to the webhook's request at a receiver on loopback, on the real window and components.
//
//   webhook_bench COUNT WEBHOOK-URL RECEIVER-LOG [held]
//
// Each round is a new outage: a window of its own whose first check (at Start) finds a closed
// loopback port. The moment of detection is when the failed check ends (the job's checkEnded, told
// before the outage is acted on); the request's arrival is the receiver's "REQUEST <epoch seconds>" line in
// RECEIVER-LOG. With `held` the local message box is on and its OK comes 3 s later, as from a person.
#include "bench/common/BenchInstallation.h"
#include "bench/common/BenchWait.h"
#include "monitor/job/MonitorJob.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/frmTavisent.h"
#include "platform/core/AppPaths.h"
#include "platform/core/CreateObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{

double epochSeconds()
{
    return double(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count()) /
           1e6;
}

std::vector<double> arrivals(const QString& path)
{
    QFile log(path);
    std::vector<double> times;
    if (!log.open(QIODevice::ReadOnly))
        return times;
    for (const QByteArray& l : log.readAll().split('\n'))
        if (l.startsWith("REQUEST "))
            times.push_back(l.mid(8).toDouble());
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: webhook_bench COUNT WEBHOOK-URL RECEIVER-LOG [held]\n");
        return 2;
    }
    const int count = args[1].toInt();
    const bool held = args.value(4) == QStringLiteral("held");
    const FreshInstallation installation;
    Settings().SaveSetting(QStringLiteral("Tavisent"), QStringLiteral("Options"),
                           QStringLiteral("WebhookUrl"), args[2]);
    if (const Result<void> flushed = Settings().Flush(); !flushed) {
        std::fprintf(stderr, "%s\n", qPrintable(flushed.why()));
        return 1;
    }
    SetMsgBoxResponder([held](const QString&, int, const QString&) {
        if (held) {
            QEventLoop person;
            QTimer::singleShot(3000, &person, &QEventLoop::quit);
            person.exec();
        }
        return int(Vb::vbOK);
    });

    QString url;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        url = QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
    } // closed here: now refused

    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        frmTavisent form;
        if (!form.Form_Load())
            return 1;
        form.findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(FormIndex::WebSite))->setText(url);
        form.findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(FormIndex::CheckMinutes))->setText("99");
        form.findChild<QCheckBox*>(QStringLiteral("Check1_%1").arg(FormIndex::DisplayMessage))
            ->setChecked(held);
        form.findChild<QCheckBox*>(QStringLiteral("Check1_%1").arg(FormIndex::SendEmail))->setChecked(false);
        auto* job = form.findChild<MonitorJob*>(QStringLiteral("MonitorJob"));
        double detected = 0;
        QObject::connect(job, &MonitorJob::checkEnded, [&](bool up, qint64, const QString&) {
            if (!up && detected == 0)
                detected = epochSeconds();
        });
        const size_t before = arrivals(args[3]).size();
        form.findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(FormIndex::Start))->click();
        if (!waitUntil([&] { return arrivals(args[3]).size() > before; }, 10000) || detected == 0) {
            std::fprintf(stderr, "round %d: no request at the receiver\n", i);
            return 1;
        }
        ms.push_back((arrivals(args[3]).back() - detected) * 1000.0);
        waitUntil([&] { return job->State() == JobState::Alert; }, 10000);
        form.Form_Unload();
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "webhook%s: detection to the request at the receiver: median %.1f ms over %d outages (min %.1f, "
        "max %.1f)\n",
        held ? " (local message held 3 s)" : "", ms[ms.size() / 2], count, ms.front(), ms.back());
    return 0;
}
