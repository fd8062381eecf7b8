/*
 * Checks Tavisent's verdicts on web pages, certificate ends and slow answers against independent
 * tools judging the same local servers. Each check runs the built transfer component through the
 * page rules and the outcome classifier, while the blackbox exporter and monit are configured from
 * the same table of rows and asked for their own view. Certificates come from a throwaway
 * authority made with openssl, so their ends are known in advance. A row's index links its
 * exporter module, its monit host and its expected results. The comparisons are skipped where a
 * peer program is not installed.
 */
#include "monitor/job/CheckRules.h"
#include "monitor/job/PageChecks.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IInet.h"
#include "tests/common/Peers.h"
#include "tests/common/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace
{

QString pagePeer()
{
    return QStringLiteral(TAVISENT_SOURCE_DIR "/tests/monitor/job/peers/page_server.py");
}

// Port 0 lets the system choose. The listener closes as the function returns, which leaves the
// number for a peer to bind.
quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A short write counts as failure too, and an existing file is replaced whole.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// The wait is longer than curl's own limit of 30 s, so curl gives up first and the process has
// ended when its output is read. With -s a refused connection leaves the output empty, which
// startBlackbox relies on.
QByteArray fetch(const QString& url)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), {"-s", "--max-time", "30", url});
    curl.waitForFinished(35000);
    return curl.readAllStandardOutput();
}

// Tavisent's own verdict on one page: the transfer component from the build, the page checks and the
// job's rule for an answer, as a check makes them.
struct Check {
    bool up = false;
    int16_t state = 0;
    int32_t code = 0;
    PageVerdict verdict;
    QList<QDateTime> ends;
};

// Runs one complete check and waits for its end. By default the page checks are new for each call;
// passing `reuse` keeps their memory from one check to the next, which a run of slow answers
// needs.
Check tavisentCheck(const QString& url, const PageCheckRules& rules, PageChecks* reuse = nullptr)
{
    Check c;
    std::unique_ptr<IInet> inet = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
    PageChecks own;
    PageChecks& checks = reuse ? *reuse : own;
    checks.SetRules(rules);
    bool ended = false;
    // The handler is in place before Execute so that no state is missed. The page checks see each
    // state before `ended` is set, so they have handled the final one by the time the wait below
    // can finish.
    inet->StateChanged = [&](int16_t s) {
        checks.StateReported(*inet, s);
        if (s == IInet::icResponseCompleted || s == IInet::icError) {
            ended = true;
            c.state = s;
        }
    };
    inet->SetURL(url);
    checks.Begin(*inet);
    inet->Execute(QString(), QStringLiteral("GET"));
    // An ASSERT cannot be used in a function that returns a value. After a timeout the check
    // therefore goes on with state 0, and the test is already marked as failed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000)) << url.toStdString();
    c.code = inet->ResponseCode();
    c.ends = inet->CertificateEnds();
    c.verdict = checks.Finish(*inet, c.state, url.startsWith(QStringLiteral("https://")));
    // The response text is asked for only after a completed answer; an error is classified with an
    // empty one.
    const CheckOutcome outcome = ClassifyCheck(
        c.state, c.code, c.state == IInet::icResponseCompleted ? inet->ResponseInfo() : QString(), {});
    // Both judgements have to agree. A page answered normally but holding a forbidden text is Up
    // to the classifier, and only the failed verdict brings it down.
    c.up = outcome == CheckOutcome::Up && !c.verdict.failed;
    return c;
}

// The peers and the pages they judge, started once for all the rows.
class PagePeers : public ::testing::Test
{
protected:
    static void SetUpTestSuite() {}
    // gtest runs this before each test, so each has its own page server, on the port the server
    // reports in its PORT line.
    void SetUp() override
    {
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        ASSERT_TRUE(pages.Start(SystemPython(), {pagePeer()}, "PORT ")) << pages.Diagnostics().toStdString();
        base = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(pages.ReadyValue()));
    }
    // Puts the component folder back so that later tests in the same process do not inherit the
    // build's folder.
    void TearDown() override { SetComponentFolder({}); }

    // The blackbox exporter with its own config, on a port of its own.
    bool startBlackbox(const QByteArray& modules)
    {
        const QString config = sb.Root() + "/blackbox.yml";
        if (!writeFile(config, "modules:\n" + modules))
            return false;
        blackboxPort = freePort();
        // A Start that returns false is still accepted while the process runs. Whether the
        // exporter is really ready is settled by the probe below.
        if (!blackbox.Start(QStringLiteral("prometheus-blackbox-exporter"),
                            {"--config.file=" + config,
                             QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(blackboxPort)},
                            "", 1000) &&
            !blackbox.Running())
            return false;
        // Any output will do here, even a failed probe's metrics, since it shows that the exporter
        // is answering. The "none" module must therefore be among the modules passed in.
        return QTest::qWaitFor([this] { return !fetch(probeUrl(base + "/contains", "none")).isEmpty(); },
                               15000);
    }
    QString probeUrl(const QString& target, const QString& module) const
    {
        // Target and module go in through one two-argument call on purpose. The encoded target
        // contains sequences such as "%3A", and a separate arg() for the module would take the
        // "%3" in it for a placeholder.
        return QStringLiteral("http://127.0.0.1:%1/probe?target=%2&module=%3")
            .arg(blackboxPort)
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(target)), module);
    }
    // A metric's value from one probe.
    std::optional<double> probe(const QString& target, const QString& module, const QByteArray& metric)
    {
        // The space after the name keeps a longer metric with the same beginning from matching,
        // and skips the "# HELP" and "# TYPE" lines. For "probe_success 1" the result is 1.
        for (const QByteArray& line : fetch(probeUrl(target, module)).split('\n'))
            if (line.startsWith(metric + ' '))
                return line.mid(metric.size() + 1).toDouble();
        return std::nullopt;
    }

    // Members are destroyed in reverse order, so both peers go before the sandbox that holds the
    // exporter's configuration.
    ProxyEnvironment proxies;
    Sandbox sb;
    Peer pages;
    Peer blackbox;
    quint16 blackboxPort = 0;
    QString base;
};

// One page, one content rule and the verdict expected from each of the three judges. `why` must be
// filled exactly when a peer differs from Tavisent; the test checks this both ways, so a new
// disagreement cannot be entered without a reason.
struct PageRow {
    const char* name;
    const char* path;
    bool must; // MustContain, else MustNotContain
    const char* pattern;
    bool regex;
    bool tavisentUp;
    bool blackboxUp;
    bool monitUp;
    // Why a peer judges otherwise than Tavisent, where one does.
    const char* why;
};

// The position in this list names the row for the peers: the third entry is "row2" in both
// configurations. Both peers treat the pattern as a regular expression whatever `regex` says, so a
// row with `regex` false needs a pattern free of special characters to mean the same to all three.
const std::vector<PageRow> pageRows = {
    {"Contains", "/contains", true, "Welcome to the shop", false, true, true, true, ""},
    {"DoesNotContain", "/dberror", true, "Welcome to the shop", false, false, false, false, ""},
    {"ContainsTheForbidden", "/dberror", false, "database connection", false, false, false, false, ""},
    {"FreeOfTheForbidden", "/contains", false, "database connection", false, true, true, true, ""},
    {"Regex", "/regex", true, "Order #[0-9]+ shipped", true, true, true, true, ""},
    {"DeclaredLatin1", "/latin1", true, "Café", false, true, false, false,
     "Tavisent reads the page in the charset it declares; both peers match the raw bytes, where the "
     "pattern's UTF-8 \"é\" is not the page's Latin-1 byte"},
    {"Gzip", "/gzip", true, "Welcome to the shop", false, true, true, false,
     "monit matches the compressed bytes as they came; Tavisent and the exporter (compression: gzip) "
     "undo the coding first"},
    {"Chunked", "/chunked", true, "Welcome to the shop", false, true, true, true, ""},
    {"TwelveMiB", "/big", true, "Welcome to the shop", false, false, true, false,
     "the text stands after the first 11 MiB: Tavisent judges the first 10 MiB, monit a smaller "
     "beginning, the exporter reads it all"},
    {"Empty", "/empty", true, "Welcome to the shop", false, false, false, false, ""},
    {"ServerErrorWithTheText", "/error500", true, "Welcome to the shop", false, true, false, false,
     "a 500 page is an answer to Tavisent unless \"HTTP status 400 and above is down\" is ticked; both "
     "peers fail any status of 400 and above before they look at the content"},
};

// Writes one exporter module per row, plus "none", which has no content rule and serves as the
// readiness probe.
QByteArray blackboxModules()
{
    QByteArray m =
        "  none:\n    prober: http\n    timeout: 10s\n    http:\n      preferred_ip_protocol: ip4\n";
    for (size_t i = 0; i < pageRows.size(); ++i) {
        const PageRow& r = pageRows[i];
        m += "  row" + QByteArray::number(qulonglong(i)) +
             ":\n    prober: http\n    timeout: 20s\n    http:\n      preferred_ip_protocol: ip4\n";
        if (QByteArray(r.path) == "/gzip")
            m += "      compression: gzip\n";
        // Single quotes make YAML take the pattern literally, so the " #" in "Order #[0-9]+
        // shipped" does not start a comment. A pattern containing a single quote would have to
        // double it.
        m += QByteArray(r.must ? "      fail_if_body_not_matches_regexp:"
                               : "      fail_if_body_matches_regexp:") +
             " ['" + QByteArray(r.pattern) + "']\n";
    }
    return m;
}

// Each row is judged three times: by Tavisent in this process, by an exporter probe made on
// demand, and by monit, whose results are collected once beforehand from its status report.
TEST_F(PagePeers, UpAndDownAsTheBlackboxExporterAndMonitJudgeTheSamePages)
{
    if (QStandardPaths::findExecutable(QStringLiteral("prometheus-blackbox-exporter")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("monit")).isEmpty())
        GTEST_SKIP() << "needs prometheus-blackbox-exporter and monit";
    ASSERT_TRUE(startBlackbox(blackboxModules())) << blackbox.Diagnostics().toStdString();

    // monit in the foreground with its own control file, one host check per row.
    const quint16 monitPort = freePort();
    const QString root = sb.Root();
    // A cycle of one second gets the first results quickly. The httpd part is needed because the
    // "status" and "quit" commands reach the running monit through it.
    QByteArray rc = "set daemon 1\nset logfile " + (root + "/monit.log").toUtf8() + "\nset pidfile " +
                    (root + "/monit.pid").toUtf8() + "\nset idfile " + (root + "/monit.id").toUtf8() +
                    "\nset statefile " + (root + "/monit.state").toUtf8() + "\nset httpd port " +
                    QByteArray::number(monitPort) + " and use address 127.0.0.1\n    allow 127.0.0.1\n";
    for (size_t i = 0; i < pageRows.size(); ++i) {
        const PageRow& r = pageRows[i];
        // The operator says what is healthy: "=" wants the text present, "!=" wants it absent, and
        // the alert is raised when that fails.
        rc += "check host row" + QByteArray::number(qulonglong(i)) +
              " with address 127.0.0.1\n    if failed port " + pages.ReadyValue() +
              " protocol http request \"" + r.path + "\" content " + (r.must ? "=" : "!=") + " \"" +
              r.pattern + "\" then alert\n";
    }
    const QString control = root + "/monitrc";
    ASSERT_TRUE(writeFile(control, rc));
    // monit refuses a control file that other users can read.
    QFile::setPermissions(control, QFile::ReadOwner | QFile::WriteOwner);
    Peer monit;
    monit.Start(QStringLiteral("monit"), {"-I", "-c", control}, "", 500);
    QByteArray status;
    // Ready means that a block is listed for each row and none is still "Initializing", that is,
    // waiting for its first check. The last report stays in `status` for the parsing below.
    const auto monitStatus = [&] {
        QProcess p;
        p.start(QStringLiteral("monit"), {"-c", control, "status"});
        p.waitForFinished(10000);
        status = p.readAllStandardOutput();
        return status.count("Remote Host") == qsizetype(pageRows.size()) && !status.contains("Initializing");
    };
    ASSERT_TRUE(QTest::qWaitFor(monitStatus, 30000))
        << status.constData() << monit.Diagnostics().toStdString();
    // One status block per host, in the control file's order.
    std::map<QByteArray, bool> monitUp;
    QByteArray host;
    for (const QByteArray& line : status.split('\n')) {
        // The prefix is 13 characters long, so the name starts at 13 and runs to the next quote:
        // "Remote Host 'row3'" gives "row3".
        if (line.startsWith("Remote Host '"))
            host = line.mid(13, line.indexOf('\'', 13) - 13);
        else if (line.trimmed().startsWith("status ") && !host.isEmpty()) {
            // Clearing the host means only the first status line after a host's heading counts,
            // and a status line belonging to another kind of block is passed over.
            monitUp[host] = line.trimmed().endsWith(" OK");
            host.clear();
        }
    }

    for (size_t i = 0; i < pageRows.size(); ++i) {
        const PageRow& r = pageRows[i];
        SCOPED_TRACE(r.name);
        PageCheckRules rules;
        (r.must ? rules.MustContain : rules.MustNotContain) = QString::fromUtf8(r.pattern);
        rules.ContentRegex = r.regex;
        const QString url = base + QString::fromLatin1(r.path);
        const Check tavisent = tavisentCheck(url, rules);
        const std::optional<double> success =
            probe(url, QStringLiteral("row%1").arg(i), QByteArrayLiteral("probe_success"));
        ASSERT_TRUE(success.has_value()) << "the exporter gave no probe_success";
        const QByteArray name = "row" + QByteArray::number(qulonglong(i));
        // Checked before the map is indexed, because operator[] would add a missing host as false
        // and a row expected down would then pass unnoticed.
        ASSERT_TRUE(monitUp.count(name)) << status.constData();

        EXPECT_EQ(tavisent.up, r.tavisentUp) << tavisent.verdict.reason.toStdString();
        EXPECT_EQ(*success == 1, r.blackboxUp) << "blackbox exporter";
        EXPECT_EQ(monitUp[name], r.monitUp) << "monit";
        if (r.blackboxUp != r.tavisentUp || r.monitUp != r.tavisentUp)
            EXPECT_STRNE(r.why, "") << "a difference from a peer says why";
        else
            EXPECT_STREQ(r.why, "");
        // A wording about the page's content is expected only when an answer arrived; a transfer
        // error has reasons of its own.
        if (!tavisent.up && tavisent.state == IInet::icResponseCompleted) {
            EXPECT_TRUE(tavisent.verdict.reason.startsWith(r.must ? "the page does not contain \""
                                                                  : "the page contains \""))
                << tavisent.verdict.reason.toStdString();
        }
    }
    // The page over the limit says it was judged on its beginning.
    const PageCheckRules big{QStringLiteral("Welcome to the shop"), {}, false, false, 0, 0, 3};
    EXPECT_TRUE(
        tavisentCheck(base + "/big", big).verdict.reason.endsWith("(only its first 10 MiB were read)"));
    // Asks the running monit to stop, using the same control file so that the command finds the
    // right one.
    QProcess::execute(QStringLiteral("monit"), {"-c", control, "quit"});
}

// ---- certificates ----

// A certificate authority of the test's own and certificates it signs, made with openssl.
class TestCa
{
public:
    explicit TestCa(const QString& folder) : m_dir(folder)
    {
        QDir().mkpath(m_dir + "/new");
        writeFile(m_dir + "/index.txt", {});
        writeFile(m_dir + "/serial", "1000\n");
        writeFile(m_dir + "/ca.cnf",
                  "[ca]\ndefault_ca=own\n[own]\ndatabase=" + (m_dir + "/index.txt").toUtf8() +
                      "\nnew_certs_dir=" + (m_dir + "/new").toUtf8() +
                      "\nserial=" + (m_dir + "/serial").toUtf8() +
                      "\ndefault_md=sha256\npolicy=any\nunique_subject=no\n"
                      "copy_extensions=copy\n[any]\ncommonName=supplied\n");
        writeFile(m_dir + "/leaf.ext", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        writeFile(m_dir + "/ca.ext", "basicConstraints=critical,CA:TRUE\nkeyUsage=keyCertSign,cRLSign\n");
        // The root is stored as root.key and root.pem, the naming Make uses, so "root" works as an
        // issuer like any other. Its 400 days outlast the certificates signed here. A constructor
        // cannot use ASSERT, so the result is kept for Ok().
        m_ok = run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", m_dir + "/root.key", "-out",
                    m_dir + "/root.pem", "-days", "400", "-subj", "/CN=Tavisent test root"});
    }
    bool Ok() const { return m_ok; }
    QString Root() const { return m_dir + "/root.pem"; }

    // A certificate `name` signed by `issuer` ("root" or a name made before), ending at `end`.
    bool Make(const QString& name, const QString& issuer, const QDateTime& end, bool authority)
    {
        const QString key = m_dir + "/" + name + ".key", csr = m_dir + "/" + name + ".csr";
        // The quoted Z is literal text marking UTC, so a time has to be converted to UTC before it
        // is formatted, as is done for `end` below.
        const QString start = QDateTime::currentDateTimeUtc().addDays(-1).toString("yyyyMMddHHmmss'Z'");
        return run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj",
                    authority ? "/CN=Tavisent test " + name : QStringLiteral("/CN=127.0.0.1")}) &&
               run({"ca", "-batch", "-config", m_dir + "/ca.cnf", "-cert", m_dir + "/" + issuer + ".pem",
                    "-keyfile", m_dir + "/" + issuer + ".key", "-in", csr, "-out",
                    m_dir + "/" + name + ".pem", "-notext", "-startdate", start, "-enddate",
                    end.toUTC().toString("yyyyMMddHHmmss'Z'"), "-extfile",
                    m_dir + (authority ? "/ca.ext" : "/leaf.ext")});
    }
    // The file a server presents: the certificate, then the authorities between it and the root.
    QString Chain(const QString& name, const QStringList& between)
    {
        QByteArray all;
        for (const QString& n : QStringList{name} + between) {
            QFile f(m_dir + "/" + n + ".pem");
            f.open(QIODevice::ReadOnly);
            all += f.readAll();
        }
        const QString path = m_dir + "/" + name + ".chain.pem";
        writeFile(path, all);
        return path;
    }
    QString Key(const QString& name) const { return m_dir + "/" + name + ".key"; }

private:
    // Succeeds only if openssl ended by itself within 30 s with exit code 0. The exit status is
    // looked at first because the code means nothing after a crash.
    bool run(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString m_dir;
    bool m_ok = false;
};

// For each row, creates a certificate with a known end, serves it over TLS, and compares the end
// and the day count seen by Tavisent with those the exporter reports.
TEST_F(PagePeers, CertificateDaysAreTheBlackboxExportersDays)
{
    if (QStandardPaths::findExecutable(QStringLiteral("prometheus-blackbox-exporter")).isEmpty())
        GTEST_SKIP() << "needs prometheus-blackbox-exporter";
    TestCa ca(sb.Root() + "/ca");
    ASSERT_TRUE(ca.Ok());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct CertRow {
        const char* name;
        int leafDays;         // the site's own certificate, days from now (and an hour)
        int intermediateDays; // 0: signed by the root directly
        int expectDays;       // the first end among them, as Tavisent counts it
    };
    // The chain's earliest end decides, not the site's own: in "intermediateFirst" the site has 40
    // days but its issuer 5, so 5 is expected. For an expired certificate -1 stands for any count
    // of zero or below.
    const std::vector<CertRow> rows = {
        {"expired", -2, 0, -1}, {"one", 1, 0, 1},     {"three", 3, 0, 3},
        {"ten", 10, 0, 10},     {"forty", 40, 0, 40}, {"intermediateFirst", 40, 5, 5},
    };
    ASSERT_TRUE(startBlackbox(
        "  tls:\n    prober: http\n    timeout: 10s\n    http:\n      preferred_ip_protocol: "
        "ip4\n      tls_config:\n        ca_file: " +
        ca.Root().toUtf8() +
        "\n  anycert:\n    prober: http\n    timeout: 10s\n    http:\n      preferred_ip_protocol: "
        "ip4\n      tls_config:\n        insecure_skip_verify: true\n"));
    // Tavisent's checks trust what SSL_CERT_FILE names, as OpenSSL's tools do: the test's root alone,
    // for this process only.
    struct PutBack {
        // qgetenv gives an empty value both for an unset variable and for an empty one, so being
        // set is remembered separately. Because the destructor restores them, the variables also
        // come back when an ASSERT leaves the test early.
        const bool hadFile = qEnvironmentVariableIsSet("SSL_CERT_FILE");
        const bool hadDir = qEnvironmentVariableIsSet("SSL_CERT_DIR");
        const QByteArray file = qgetenv("SSL_CERT_FILE");
        const QByteArray dir = qgetenv("SSL_CERT_DIR");
        ~PutBack()
        {
            hadFile ? qputenv("SSL_CERT_FILE", file) : qunsetenv("SSL_CERT_FILE");
            hadDir ? qputenv("SSL_CERT_DIR", dir) : qunsetenv("SSL_CERT_DIR");
        }
    } systemTrust;
    qputenv("SSL_CERT_FILE", QFile::encodeName(ca.Root()));
    qunsetenv("SSL_CERT_DIR");
    for (const CertRow& r : rows) {
        SCOPED_TRACE(r.name);
        const QString leaf = QString::fromLatin1(r.name);
        QStringList between;
        QString issuer = QStringLiteral("root");
        if (r.intermediateDays > 0) {
            // The intermediate is named after the row, so that no row overwrites another's files.
            ASSERT_TRUE(ca.Make(leaf + "-ca", "root", now.addSecs(r.intermediateDays * 86400 + 3600), true));
            issuer = leaf + "-ca";
            between << issuer;
        }
        // The extra hour keeps the whole-day count steady while the test runs: 3 days and 1 hour
        // from the start is still 3 days a few minutes later. An expired row ends a further minute
        // in the past.
        ASSERT_TRUE(ca.Make(leaf, issuer,
                            now.addSecs(r.leafDays > 0 ? r.leafDays * 86400 + 3600 : r.leafDays * 86400 - 60),
                            false));
        Peer site;
        ASSERT_TRUE(
            site.Start(SystemPython(), {pagePeer(), "--tls", ca.Chain(leaf, between), ca.Key(leaf)}, "PORT "))
            << site.Diagnostics().toStdString();
        const QString url =
            QStringLiteral("https://127.0.0.1:%1/contains").arg(QString::fromLatin1(site.ReadyValue()));

        PageCheckRules rules;
        // Above the day count of each valid row, so even the 40-day certificate is near enough to
        // its end to be shown in the verdict.
        rules.CertWarnDays = 365;
        const Check tavisent = tavisentCheck(url, rules);
        // Also required of the expired row: the ends must be known even though that check fails.
        ASSERT_FALSE(tavisent.ends.isEmpty()) << "code " << tavisent.code;
        const std::optional<double> earliest =
            probe(url, QStringLiteral("tls"), QByteArrayLiteral("probe_ssl_earliest_cert_expiry"));
        // One moment serves both day counts, so a day boundary passing between them cannot make
        // them differ.
        const QDateTime checkedAt = QDateTime::currentDateTimeUtc();
        const int tavisentDays = CertificateDaysLeft(tavisent.ends, checkedAt);
        // Folds zero and all negative counts into -1, the value the expired row expects.
        EXPECT_EQ(tavisentDays <= 0 ? -1 : tavisentDays, r.expectDays);
        if (r.leafDays > 0) {
            // The exporter fails an expired chain before it reports any expiry.
            ASSERT_TRUE(earliest.has_value()) << "no probe_ssl_earliest_cert_expiry";
            const QDateTime blackboxEnd = QDateTime::fromSecsSinceEpoch(qint64(*earliest), Qt::UTC);
            EXPECT_EQ(CertificateDaysLeft({blackboxEnd}, checkedAt), tavisentDays);
            EXPECT_EQ(FirstCertificateEnd(tavisent.ends), blackboxEnd);
            // A certificate close to its end is only a notice; the site stays up.
            EXPECT_TRUE(tavisent.up);
            EXPECT_EQ(tavisent.verdict.shown, CertificateEndsText(r.expectDays));
        } else {
            // The exporter reports an ended certificate's end only when told not to verify it.
            const std::optional<double> ended =
                probe(url, QStringLiteral("anycert"), QByteArrayLiteral("probe_ssl_earliest_cert_expiry"));
            ASSERT_TRUE(ended.has_value()) << "no probe_ssl_earliest_cert_expiry without verification";
            EXPECT_EQ(FirstCertificateEnd(tavisent.ends),
                      QDateTime::fromSecsSinceEpoch(qint64(*ended), Qt::UTC));
            EXPECT_FALSE(tavisent.up);
            // The failure has to be the date error in particular, which shows that the chain was
            // otherwise accepted and not rejected for an unknown issuer.
            EXPECT_EQ(tavisent.code, IInet::ErrorSecCertDateInvalid);
            EXPECT_TRUE(tavisent.verdict.reason.startsWith("certificate expired on "))
                << tavisent.verdict.reason.toStdString();
        }
    }
}

// ---- slow answers ----

TEST_F(PagePeers, ASlowServerWarnsOncePerSpellAndAFastAnswerEndsIt)
{
    Peer slow;
    ASSERT_TRUE(slow.Start(SystemPython(), {pagePeer(), "--delay", "1.3"}, "PORT "))
        << slow.Diagnostics().toStdString();
    const QString slowUrl =
        QStringLiteral("http://127.0.0.1:%1/contains").arg(QString::fromLatin1(slow.ReadyValue()));
    const QString fastUrl = base + "/contains";
    PageCheckRules rules;
    rules.SlowSeconds = 1;
    rules.SlowTimes = 2;
    // Shared by all six checks, since the count of slow answers in a row lives in it.
    PageChecks checks;
    QStringList warnings;
    // The second slow answer warns, the third belongs to the same spell and stays quiet, and the
    // fast one ends the spell. The last two slow answers form a new spell with its own warning,
    // which makes two in all.
    for (const QString& url : {slowUrl, slowUrl, slowUrl, fastUrl, slowUrl, slowUrl}) {
        const Check c = tavisentCheck(url, rules, &checks);
        EXPECT_TRUE(c.up) << "slow answers leave the site up";
        warnings += c.verdict.warnings;
    }
    ASSERT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
    // The times are the server's delay at least, however loaded the machine.
    const QRegularExpression shape(QStringLiteral("^the answer took longer than 1 s 2 times in a row: "
                                                  "([0-9]+\\.[0-9]) s, ([0-9]+\\.[0-9]) s$"));
    for (const QString& w : warnings) {
        const QRegularExpressionMatch m = shape.match(w);
        ASSERT_TRUE(m.hasMatch()) << w.toStdString();
        EXPECT_GE(m.captured(1).toDouble(), 1.3);
        EXPECT_GE(m.captured(2).toDouble(), 1.3);
    }
}

} // namespace
