#include "monitor/outbound/ExportCommand.h"
#include "monitor/outbound/ExportText.h"
#include "tests/common/Peers.h"
#include "tests/common/Sandbox.h"
#include "tests/common/TestCertificates.h"
#include "tests/monitor/outbound/ExportTools.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace ExportTools;

namespace
{

QString pagesPeer()
{
    return QStringLiteral(TAVISENT_SOURCE_DIR "/tests/monitor/outbound/peers/export_pages.py");
}

QByteArray fetch(const QString& url)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), {"-s", "--max-time", "30", url});
    curl.waitForFinished(35000);
    return curl.readAllStandardOutput();
}

// The exporter's metrics for one probe of `target` with the exported module, once it answers (20 s at
// most); empty when it never did.
QByteArray probeMetrics(quint16 port, const QString& target)
{
    const QString probe = QStringLiteral("http://127.0.0.1:%1/probe?target=%2&module=%3")
                              .arg(port)
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(target)),
                                   QLatin1String(ExportText::kBlackboxModule));
    QByteArray metrics;
    const bool answered = QTest::qWaitFor(
        [&] {
            metrics = fetch(probe);
            return metrics.contains("\nprobe_success ");
        },
        20000);
    return answered ? metrics : QByteArray();
}

// One page and the site's rules, the verdict a person in a browser reaches (which is Tavisent's), and
// where a tool cannot reach it by design, the words of the comment in that tool's file that say so.
struct PageRow {
    const char* name;
    const char* path;
    const char* mustContain;
    const char* mustNotContain;
    bool regex;
    bool ignoreCase;
    bool downOnHttpError;
    double slowSeconds;
    bool up;
    const char* blackboxWhy; // empty: the exporter reaches the same verdict
    const char* monitWhy;    // empty: monit reaches the same verdict
};

const PageRow kRows[] = {
    {"Plain", "/welcome", "", "", false, false, false, 0, true, "", ""},
    {"NotFoundWithoutRules", "/missing", "", "", false, false, false, 0, true, "", ""},
    {"ServerErrorIsDown", "/error500", "", "", false, false, true, 0, false, "", ""},
    {"ServerErrorIsAnAnswer", "/error500", "Welcome to the shop", "", false, false, false, 0, true, "", ""},
    {"Contains", "/welcome", "Welcome to the shop", "", false, false, false, 0, true, "", ""},
    {"LacksTheText", "/dberror", "Welcome to the shop", "", false, false, false, 0, false, "", ""},
    {"HoldsTheForbidden", "/dberror", "", "database connection", false, false, false, 0, false, "", ""},
    {"RegexDigits", "/order", "Order #\\d+\\sshipped", "", true, false, false, 0, true, "", ""},
    {"IgnoringCase", "/upper", "welcome to the shop", "", false, true, false, 0, true, "", ""},
    {"RedirectToThePage", "/moved", "Welcome to the shop", "", false, false, false, 0, true, "",
     "redirects: monit does not follow them"},
    {"RedirectToTheErrorPage", "/moved-to-error", "", "database connection", false, false, false, 0, false,
     "", "redirects: monit does not follow them"},
    {"RedirectWithoutRules", "/moved", "", "", false, false, false, 0, true, "", ""},
    {"GzipWhenAsked", "/gzip", "Welcome to the shop", "", false, false, false, 0, true, "", ""},
    {"GzipUnasked", "/gzip-always", "Welcome to the shop", "", false, false, false, 0, true,
     "compression is not set", "compressed pages: monit asks for none"},
    {"EscapedPath", "/a%20b", "Welcome to the shop", "", false, false, false, 0, true, "", ""},
    // Slow is a warning to Tavisent, not an outage.
    {"SlowIsAWarning", "/slow", "", "", false, false, false, 0.5, true, "",
     "slow answers: monit alerts at the first slow answer"},
    {"LookAround", "/welcome", "Welcome(?= to)", "", true, false, false, 0, true,
     "which Go's RE2 cannot read", "have no form for look-around"},
};

class ExportRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pages.Start(SystemPython(), {pagesPeer()}, "PORT ")) << pages.Diagnostics().toStdString();
        base = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(pages.ReadyValue()));
    }

    // The row's rules as the window saves them, and the site the export reads from that file.
    QString settingsFile(size_t i) const
    {
        const PageRow& r = kRows[i];
        QString file = sb.Root() + QStringLiteral("/row%1.ini").arg(i);
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue("Settings/WebSite", base + QLatin1String(r.path));
        ini.setValue("Settings/CheckMinutes", "1");
        ini.setValue("Options/MustContain", QString::fromUtf8(r.mustContain));
        ini.setValue("Options/MustNotContain", QString::fromUtf8(r.mustNotContain));
        ini.setValue("Options/ContentRegex", r.regex ? "1" : "0");
        ini.setValue("Options/ContentIgnoreCase", r.ignoreCase ? "1" : "0");
        ini.setValue("Options/DownOnHttpError", r.downOnHttpError ? "1" : "0");
        ini.setValue("Options/SlowSeconds", QString::number(r.slowSeconds));
        ini.sync();
        return file;
    }
    ExportSite site(size_t i) const
    {
        const Result<ExportSite> s = ExportSiteFromSettingsFile(settingsFile(i), true);
        EXPECT_TRUE(s) << s.why().toStdString();
        return s ? s.value() : ExportSite{};
    }
    // The row's export, in a folder of its own.
    QString exportRow(size_t i)
    {
        QString folder = OwnFolder(sb.Root() + QStringLiteral("/row%1").arg(i));
        const Result<QStringList> written = WriteExportFiles(folder, site(i));
        EXPECT_TRUE(written) << written.why().toStdString();
        return folder;
    }

    Sandbox sb;
    Peer pages;
    QString base;
};

} // namespace

// Tavisent's own check on the same pages with the same settings files gives the table's verdicts.
TEST_F(ExportRun, TavisentsOwnCheckGivesTheTableVerdicts)
{
    for (size_t i = 0; i < std::size(kRows); ++i) {
        QProcess check;
        check.start(QStringLiteral(TAVISENT_BIN_DIR "/Tavisent"), {"--check", "--settings", settingsFile(i)});
        ASSERT_TRUE(check.waitForFinished(90000)) << kRows[i].name;
        const QByteArray line = check.readAllStandardOutput();
        // OK and WARNING are answers; CRITICAL is down.
        EXPECT_NE(check.exitCode(), 3) << kRows[i].name << ": " << line.constData();
        EXPECT_EQ(check.exitCode() < 2, kRows[i].up) << kRows[i].name << ": " << line.constData();
    }
}

// The exporter with each row's exported file as its configuration, probed through /probe with the
// exported module, as Prometheus's scrape does.
TEST_F(ExportRun, TheBlackboxExporterReachesTavisentsVerdicts)
{
    if (!Installed("prometheus-blackbox-exporter") || !Installed("curl"))
        GTEST_SKIP() << "needs prometheus-blackbox-exporter and curl";
    std::vector<std::unique_ptr<Peer>> exporters;
    std::vector<quint16> ports;
    std::vector<QString> folders;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        folders.push_back(exportRow(i));
        ports.push_back(FreePort());
        exporters.push_back(std::make_unique<Peer>());
        exporters.back()->Start(QStringLiteral("prometheus-blackbox-exporter"),
                                {"--config.file=" + folders.back() + "/tavisent-blackbox.yml",
                                 QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(ports.back())},
                                "", 200);
    }
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const PageRow& r = kRows[i];
        const QByteArray metrics = probeMetrics(ports[i], base + QLatin1String(r.path));
        ASSERT_FALSE(metrics.isEmpty())
            << r.name << ": the exporter did not answer " << exporters[i]->Diagnostics().toStdString();
        const bool up = metrics.contains("\nprobe_success 1\n");
        const QByteArray file = Sandbox::ReadAll(folders[i] + "/tavisent-blackbox.yml");
        if (*r.blackboxWhy) {
            EXPECT_TRUE(file.contains(r.blackboxWhy)) << r.name << "\n" << file.constData();
        } else {
            EXPECT_EQ(up, r.up) << r.name << "\n" << metrics.constData() << file.constData();
        }
    }
}

// monit with each row's exported control file alone: one cycle in the foreground, then its own
// status command through the socket the file names.
TEST_F(ExportRun, MonitReachesTavisentsVerdicts)
{
    if (!Installed("monit"))
        GTEST_SKIP() << "needs monit";
    std::vector<std::unique_ptr<Peer>> monits;
    std::vector<QString> folders;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        folders.push_back(exportRow(i));
        monits.push_back(std::make_unique<Peer>());
        monits.back()->Start(QStringLiteral("monit"), {"-I", "-c", folders.back() + "/tavisent-monit.conf"},
                             "", 200);
    }
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const PageRow& r = kRows[i];
        const QString control = folders[i] + "/tavisent-monit.conf";
        QByteArray status;
        const bool judged = QTest::qWaitFor(
            [&] {
                const ToolRun run = RunTool("monit", {"-c", control, "status"}, 10000);
                status = run.output;
                return run.exitCode == 0 && status.contains("data collected");
            },
            20000);
        ASSERT_TRUE(judged) << r.name << ": " << status.constData() << monits[i]->Diagnostics().toStdString();
        // "status  OK" when every test passed; a failed test names itself there.
        // The site's block: "status  OK" when every test passed, "Connection failed" when one did not.
        const QString host = QString::fromUtf8(status.mid(status.indexOf("Remote Host '")));
        const bool up =
            QRegularExpression(QStringLiteral("^Remote Host '[^']*'\n  status +OK\n")).match(host).hasMatch();
        const QByteArray file = Sandbox::ReadAll(control);
        if (*r.monitWhy) {
            EXPECT_TRUE(file.contains(r.monitWhy)) << r.name << "\n" << file.constData();
            continue;
        }
        EXPECT_EQ(up, r.up) << r.name << "\n" << status.constData() << file.constData();
    }
}

// Prometheus's own test of the exported rules: the site down for the failures before the alert,
// a certificate within its days, slow answers in a row.
TEST_F(ExportRun, PrometheusRulesAlertAfterTheCountsOfTheWindow)
{
    if (!Installed("promtool"))
        GTEST_SKIP() << "needs promtool";
    ExportSite s = Site(QStringLiteral("https://example.org/"));
    s.checkMinutes = 2;
    s.failuresBeforeAlert = 3;
    s.certWarnDays = 10;
    s.slowSeconds = 1.5;
    s.slowTimes = 2;
    ASSERT_TRUE(WriteExportFiles(sb.Root(), s));
    const ToolRun check = RunTool("promtool", {"check", "rules", sb.Root() + "/tavisent-rules.yml"});
    ASSERT_EQ(check.exitCode, 0) << check.output.constData();
    const QByteArray series = R"(job="tavisent_example_org", instance="https://example.org/")";
    const QByteArray labels = "job: tavisent_example_org, instance: 'https://example.org/'";
    const QByteArray tests =
        "rule_files:\n  - tavisent-rules.yml\nevaluation_interval: 1m\ntests:\n  - interval: 2m\n    "
        "input_series:\n"
        "      - series: 'probe_success{" +
        series +
        "}'\n        values: '1 0 0 0 0'\n"
        "      - series: 'probe_ssl_earliest_cert_expiry{" +
        series +
        "}'\n        values: '864600+0x10'\n"
        "      - series: 'probe_duration_seconds{" +
        series +
        "}'\n        values: '2+0x10'\n"
        "    alert_rule_test:\n"
        // Two failed checks (at 2m and 4m): not yet; the third (6m): the alert.
        "      - eval_time: 5m\n        alertname: TavisentSiteDown\n        exp_alerts: []\n"
        "      - eval_time: 6m\n        alertname: TavisentSiteDown\n        exp_alerts:\n"
        "          - exp_labels: {severity: critical, " +
        labels +
        "}\n"
        "            exp_annotations: {summary: 'https://example.org/ is down (3 failed checks in a row)'}\n"
        // 864600 s from 0 is ten days and ten minutes: within ten days from 10m on.
        "      - eval_time: 9m\n        alertname: TavisentCertificateEnding\n        exp_alerts: []\n"
        "      - eval_time: 11m\n        alertname: TavisentCertificateEnding\n        exp_alerts:\n"
        "          - exp_labels: {severity: warning, " +
        labels +
        "}\n"
        "            exp_annotations: {summary: 'the certificate of https://example.org/ ends within 10 "
        "days'}\n"
        "      - eval_time: 1m\n        alertname: TavisentSlowAnswers\n        exp_alerts: []\n"
        "      - eval_time: 2m\n        alertname: TavisentSlowAnswers\n        exp_alerts:\n"
        "          - exp_labels: {severity: warning, " +
        labels +
        "}\n"
        "            exp_annotations: {summary: 'https://example.org/ answered slower than 1.5 s 2 times in "
        "a row'}\n";
    Sandbox::WriteAll(sb.Root() + "/rules-test.yml", tests);
    const ToolRun run = RunTool("promtool", {"test", "rules", "rules-test.yml"}, 30000, sb.Root());
    EXPECT_EQ(run.exitCode, 0) << run.output.constData()
                               << Sandbox::ReadAll(sb.Root() + "/tavisent-rules.yml").constData();
}

// Prometheus with the exported scrape and rules files as written, through the exporter with the
// exported module: the site's probe_success as Tavisent's verdict, and the down alert firing for the
// page that fails its rule only. Prometheus's first scrape and rule evaluation fall within one
// interval (a minute) of its start.
TEST_F(ExportRun, PrometheusScrapesTheSiteAndFiresTheDownAlert)
{
    if (!Installed("prometheus") || !Installed("prometheus-blackbox-exporter") || !Installed("curl"))
        GTEST_SKIP() << "needs prometheus, prometheus-blackbox-exporter and curl";
    struct Side {
        const char* path;
        bool up;
        QString folder;
        quint16 exporterPort = 0, prometheusPort = 0;
        Peer exporter, prometheus;
    };
    Side sides[2] = {{"/welcome", true, {}, 0, 0, {}, {}}, {"/dberror", false, {}, 0, 0, {}, {}}};
    for (Side& s : sides) {
        ExportSite site = Site(base + QLatin1String(s.path));
        site.timeoutSeconds = 10;
        site.mustContain = QStringLiteral("Welcome to the shop");
        s.exporterPort = FreePort();
        s.prometheusPort = FreePort();
        site.exporterAddress = QStringLiteral("127.0.0.1:%1").arg(s.exporterPort);
        s.folder = OwnFolder(sb.Root() + QStringLiteral("/prometheus%1").arg(s.up ? "Up" : "Down"));
        ASSERT_TRUE(WriteExportFiles(s.folder, site));
        s.exporter.Start(QStringLiteral("prometheus-blackbox-exporter"),
                         {"--config.file=" + s.folder + "/tavisent-blackbox.yml",
                          QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(s.exporterPort)},
                         "", 200);
        s.prometheus.Start(QStringLiteral("prometheus"),
                           {"--config.file=" + s.folder + "/tavisent-prometheus.yml",
                            "--storage.tsdb.path=" + s.folder + "/data",
                            QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(s.prometheusPort)},
                           "", 200);
    }
    const auto query = [](const Side& s, const char* promql) {
        return fetch(QStringLiteral("http://127.0.0.1:%1/api/v1/query?query=%2")
                         .arg(s.prometheusPort)
                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(QLatin1String(promql)))));
    };
    for (Side& s : sides) {
        QByteArray answer;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                answer = query(s, "probe_success");
                return answer.contains("\"value\"");
            },
            150000))
            << s.path << ": no scrape " << answer.constData() << s.prometheus.Diagnostics().toStdString();
        EXPECT_TRUE(answer.contains(s.up ? "\"1\"]" : "\"0\"]")) << s.path << answer.constData();
    }
    // The rule is evaluated within a minute of the scrape; the down alert fires for the failing page.
    QByteArray alerts;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            alerts = query(sides[1], "ALERTS{alertname=\"TavisentSiteDown\",alertstate=\"firing\"}");
            return alerts.contains("TavisentSiteDown");
        },
        150000))
        << alerts.constData();
    EXPECT_FALSE(query(sides[0], "ALERTS").contains("TavisentSiteDown"));
}

// The checks trust the private authority SSL_CERT_FILE names; the exported module trusts the same
// one, and the certificate's near end is the warning rule's, not an outage.
TEST_F(ExportRun, TheExporterTrustsThePrivateAuthorityOfTheChecks)
{
    if (!Installed("prometheus-blackbox-exporter") || !Installed("curl") || !Installed("openssl"))
        GTEST_SKIP() << "needs prometheus-blackbox-exporter, curl and openssl";
    TestCertificates certificates;
    ASSERT_TRUE(certificates.Made()) << certificates.Error().toStdString();
    Peer tls;
    ASSERT_TRUE(tls.Start(SystemPython(),
                          {QStringLiteral(TAVISENT_SOURCE_DIR "/tests/monitor/job/peers/page_server.py"),
                           "--tls", certificates.Trusted().certificate, certificates.Trusted().key},
                          "PORT "))
        << tls.Diagnostics().toStdString();
    const QString target =
        QStringLiteral("https://127.0.0.1:%1/contains").arg(QString::fromLatin1(tls.ReadyValue()));
    // The certificate ends in two days: within the ten of the warning.
    const struct {
        const char* name;
        QString caFile;
        bool up;
    } rows[] = {{"PrivateAuthority", certificates.AuthorityFile(), true}, {"SystemStore", QString(), false}};
    for (const auto& row : rows) {
        ExportSite site = Site(target);
        site.mustContain = QStringLiteral("Welcome to the shop");
        site.certWarnDays = 10;
        site.caFile = row.caFile;
        const QString folder = OwnFolder(sb.Root() + "/" + row.name);
        ASSERT_TRUE(WriteExportFiles(folder, site));
        const quint16 port = FreePort();
        Peer exporter;
        exporter.Start(QStringLiteral("prometheus-blackbox-exporter"),
                       {"--config.file=" + folder + "/tavisent-blackbox.yml",
                        QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port)},
                       "", 200);
        const QByteArray metrics = probeMetrics(port, target);
        ASSERT_FALSE(metrics.isEmpty()) << row.name << exporter.Diagnostics().toStdString();
        EXPECT_EQ(metrics.contains("\nprobe_success 1\n"), row.up) << row.name << metrics.constData();
        if (!row.up)
            continue;
        const QRegularExpressionMatch end =
            QRegularExpression(QStringLiteral("\nprobe_ssl_earliest_cert_expiry ([0-9.e+]+)\n"))
                .match(QString::fromUtf8(metrics));
        ASSERT_TRUE(end.hasMatch()) << metrics.constData();
        EXPECT_LT(end.captured(1).toDouble() - QDateTime::currentSecsSinceEpoch(),
                  site.certWarnDays * 86400.0);
        EXPECT_TRUE(Sandbox::ReadAll(folder + "/tavisent-rules.yml").contains("severity: warning"));
    }
}
