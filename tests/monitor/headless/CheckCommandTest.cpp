/*
 * Runs one table of web pages through three judges: the program started with --check, a MonitorJob
 * inside the test process, and the check_http plugin, whose status may differ where a row says so.
 * The page server is started once for the suite and its address is shared through static members,
 * while the sandbox belongs to the single test. A second table feeds hand-built results straight
 * into CheckVerdict and compares the finished line and exit status. The remaining tests start the
 * program with their own environment or settings files, to cover TLS, a proxy, saved settings and
 * unusable settings.
 */
#include "monitor/headless/CheckVerdict.h"
#include "monitor/job/MonitorJob.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IInet.h"
#include "tests/common/JobSettings.h"
#include "tests/common/Peers.h"
#include "tests/common/ProxyPeers.h"
#include "tests/common/ResponderSurface.h"
#include "tests/common/Sandbox.h"
#include "tests/common/TestCertificates.h"
#include "tests/monitor/headless/BrowserPages.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace
{

// One row of kPages gives one test for each TEST_P below, so a new row has to hold for the
// program, for the job and for check_http alike.
class CheckCommand : public ::testing::TestWithParam<PageCase>
{
protected:
    // Runs once, before the first row. The port is known only when Start() has succeeded, so base
    // is built after it; a failed start returns early and leaves base empty.
    static void SetUpTestSuite()
    {
        pages = new Peer;
        ASSERT_TRUE(pages->Start(SystemPython(), {pageServer()}, "PORT "))
            << pages->Diagnostics().toStdString();
        base = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(pages->ReadyValue()));
    }
    static void TearDownTestSuite()
    {
        delete pages;
        pages = nullptr;
    }

    // The settings file a user would have saved for this page.
    QString settingsFor(const PageCase& c)
    {
        const QString file = sb.Root() + QStringLiteral("/check.ini");
        // The path is filled with base as well as prefixed by it, because a path can carry a full
        // address on this server inside itself. The rules come last so that they land under
        // [Options].
        Sandbox::WriteAll(file, "[Settings]\nWebSite=" + (base + filled(c.path, base)).toUtf8() +
                                    "\n[Options]\n" + rulesIni(c));
        return file;
    }

    struct Run {
        // A process that exits normally on this platform reports 0 to 255, so -1 can never match a
        // row's expected status.
        int exitCode = -1;
        QString out;
    };
    // Blocks until the program has ended, then hands back its status and all of its standard
    // output; standard error is not part of the result.
    static Run run(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.start(program, arguments);
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        // exitCode() means nothing after a crash, so a crash is turned into -1 instead of passing
        // for a real status.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput())};
    }

    // Static because googletest builds a new fixture object for every test, while the server has
    // to outlive them all.
    static Peer* pages;
    static QString base;
    Sandbox sb;
};

Peer* CheckCommand::pages = nullptr;
QString CheckCommand::base;

TEST_P(CheckCommand, TheStatusLineGivesTheVerdictABrowserUserReaches)
{
    const PageCase& c = GetParam();
    const Run r =
        run(QStringLiteral(TAVISENT_BIN_DIR "/Tavisent"), {"--check", "--settings", settingsFor(c)});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString();
    // A monitoring system reads the first line as the status, so the output must be one line with
    // its newline and nothing more.
    EXPECT_EQ(r.out.count(u'\n'), 1) << r.out.toStdString();
    // The table knows two outcomes here: a row expecting 0 must say OK, and a row with any other
    // code must say CRITICAL.
    const QString word = c.exitCode == 0 ? QStringLiteral("OK") : QStringLiteral("CRITICAL");
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("TAVISENT %1 - ").arg(word))) << r.out.toStdString();
    // An empty reason leaves only the word and the status checked. The test reads the first
    // character, so a row must use "" and not a null pointer.
    if (*c.reason) {
        // The " |" after the reason proves that the reason is the whole text up to the performance
        // data, not just its beginning.
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("TAVISENT CRITICAL - ") + filled(c.reason, base) + " |"))
            << r.out.toStdString();
    }
    // The fields after each value are warning, critical and minimum. The first two stay empty
    // because these rows set no time limit, as in " | time=0.003s;;;0 size=1234B;;;0", and the
    // size may be missing altogether.
    EXPECT_TRUE(r.out.contains(
        QRegularExpression(QStringLiteral(" \\| time=\\d+\\.\\d{3}s;;;0( size=\\d+B;;;0)?\n$"))))
        << r.out.toStdString();
}

// The window's job on the same page, with the real transfer component: the same verdict, the same reason.
TEST_P(CheckCommand, TheJobReachesTheSameVerdictAndReason)
{
    const PageCase& c = GetParam();
    SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
    MonitorSettings settings =
        JobSettings(base + filled(c.path, base), QStringLiteral("5"), QStringLiteral("1"));
    // Settings and surface are declared before the job, so they are destroyed after it.
    ResponderSurface surface;
    MonitorJob job(settings, surface);
    CheckRules rules;
    // The same row fields that rulesIni() writes for the program are set here by hand. A rule
    // added to PageCase has to be carried over in both places, or the two tests judge different
    // checks.
    rules.httpErrorIsDown = c.httpErrorIsDown;
    job.SetRules(rules);
    PageCheckRules pageRules;
    pageRules.MustContain = QString::fromUtf8(c.mustContain);
    pageRules.MustNotContain = QString::fromUtf8(c.mustNotContain);
    job.SetPageChecks(pageRules);
    // Empty until the check has ended, which keeps "not finished yet" apart from "finished and
    // down".
    std::optional<std::pair<bool, QString>> ended;
    // Connected before start(), so that even a check that ends at once is not missed.
    QObject::connect(&job, &MonitorJob::checkEnded, [&](bool up, qint64, const QString& message) {
        ended = {up, message};
    });
    job.start();
    // qWaitFor keeps the event loop running, which lets the job make progress on this thread. The
    // assertion must be fatal because the lines below dereference the result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 20000));
    EXPECT_EQ(ended->first, c.exitCode == 0) << ended->second.toStdString();
    EXPECT_EQ(job.State(), c.exitCode == 0 ? JobState::Safe : JobState::Alert);
    if (*c.reason) {
        // What the heartbeat carries is the alert's reason.
        EXPECT_EQ(ended->second, filled(c.reason, base));
        EXPECT_EQ(AlertReason::Text(job.LastCheckEnd()), filled(c.reason, base));
    }
    // The component folder was set for the whole process, so it is put back for the tests that
    // follow.
    SetComponentFolder({});
}

// The monitoring plugins' check_http on the same page with the same rule: the same exit status, but
// where it cannot read the page as a browser does.
TEST_P(CheckCommand, CheckHttpGivesTheSameExitStatusWhereItCanJudge)
{
    const PageCase& c = GetParam();
    const QString checkHttp = QStringLiteral("/usr/lib/nagios/plugins/check_http");
    if (!QFileInfo(checkHttp).isExecutable())
        GTEST_SKIP() << "needs monitoring-plugins-standard";
    if (*c.mustNotContain)
        GTEST_SKIP() << "check_http has no rule for a text that must not be there";
    QStringList args{"-I",           "127.0.0.1",
                     "-p",           base.section(u':', -1),
                     "-u",           filled(c.path, base).remove(base),
                     "-f",           "follow",
                     "--max-redirs", "10",
                     "-t",           "10"};
    if (*c.mustContain)
        args << "-s" << QString::fromUtf8(c.mustContain);
    // Without "an HTTP error is down", any status is an answer to Tavisent; check_http is told the same
    // only for the statuses of the rows.
    const Run r = run(checkHttp, args);
    // A checkHttp of 0 or more is the status the plugin is expected to give in place of
    // Tavisent's; a negative one means that both must agree.
    EXPECT_EQ(r.exitCode, c.checkHttp >= 0 ? c.checkHttp : c.exitCode) << r.out.toStdString();
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, CheckCommand, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

// The plugin's line and status from what a check met, without a server.
struct VerdictCase {
    const char* name;
    CheckVerdict::Met met;
    CheckRules rules;
    PageCheckRules pageRules;
    // Compared in full, without the newline that the program prints after it.
    const char* line;
};

// Passing std::nullopt for bytes stands for an answer of unknown size, which drops the size field
// from the line.
CheckVerdict::Met answered(QString info, qint64 ms, std::optional<qint64> bytes = 1234)
{
    CheckVerdict::Met m;
    m.state = IInet::icResponseCompleted;
    m.info = std::move(info);
    m.milliseconds = ms;
    m.bytes = bytes;
    // A fixed clock keeps the count of certificate days the same whenever the test runs.
    m.now = QDateTime(QDate(2027, 1, 5), QTime(12, 0), Qt::UTC);
    return m;
}

// Leaves now and bytes unset, since no answer came; the expected lines for these cases carry no
// performance data.
CheckVerdict::Met failed(int32_t number, QString info)
{
    CheckVerdict::Met m;
    m.state = IInet::icError;
    m.number = number;
    m.info = std::move(info);
    m.milliseconds = 60000;
    return m;
}

// Needs a Met whose now is already set, as answered() does, because the end date is counted from
// it.
CheckVerdict::Met secure(CheckVerdict::Met m, int days)
{
    m.https = true;
    // The extra minute puts the end just past the full day, so 3 gives three whole days with no
    // rounding at the boundary.
    m.certificateEnds = {m.now.addDays(days).addSecs(60)};
    return m;
}

// Zero switches either rule off: with slowAfter(0, 14) an answer in 3 ms is not slow, and its
// warning field stays empty in "time=0.003s;;;0".
PageCheckRules slowAfter(double seconds, int certDays = 0)
{
    PageCheckRules r;
    r.SlowSeconds = seconds;
    r.CertWarnDays = certDays;
    return r;
}

CheckRules timeoutsDown()
{
    CheckRules r;
    r.timeoutIsDown = true;
    return r;
}

class Verdicts : public ::testing::TestWithParam<VerdictCase>
{
};

TEST_P(Verdicts, OneLineAndTheStatusOfItsWord)
{
    const VerdictCase& c = GetParam();
    const CheckVerdict::Told told = CheckVerdict::Judge(c.met, c.rules, c.pageRules);
    const QString line = CheckVerdict::StatusLine(told);
    EXPECT_EQ(line, QString::fromUtf8(c.line));
    // The expected status is derived from the line's own word, so word and exit code cannot drift
    // apart: 0, 1 and 2 for the first three, and 3 for UNKNOWN or anything else.
    const int expected = line.startsWith("TAVISENT OK")         ? 0
                         : line.startsWith("TAVISENT WARNING")  ? 1
                         : line.startsWith("TAVISENT CRITICAL") ? 2
                                                                : 3;
    EXPECT_EQ(CheckVerdict::ExitCode(told.status), expected);
}

const CheckVerdict::Met kTimedOut = failed(
    IInet::ErrorTimeout, QStringLiteral("The operation timed out: no complete answer within 60 seconds"));

// Thresholds follow the plugin convention, where "14:" warns below 14 and "1:" is critical below
// 1. So cert_days=3 gives WARNING with the 14-day rule, 90 gives OK, and 3 without a rule gives OK
// with an empty warning field. Times are milliseconds printed as seconds, 6200 becoming 6.200s,
// which exceeds the limit of 5.
INSTANTIATE_TEST_SUITE_P(
    Lines, Verdicts,
    ::testing::Values(
        VerdictCase{"Answer",
                    answered("200 OK", 3),
                    {},
                    {},
                    "TAVISENT OK - 200 OK in 3 ms | time=0.003s;;;0 size=1234B;;;0"},
        VerdictCase{"SizeUnknown",
                    answered("200 OK", 1500, std::nullopt),
                    {},
                    {},
                    "TAVISENT OK - 200 OK in 1500 ms | time=1.500s;;;0"},
        VerdictCase{"Slow",
                    answered("200 OK", 6200),
                    {},
                    slowAfter(5),
                    "TAVISENT WARNING - 200 OK in 6200 ms, the answer took longer than 5 s | "
                    "time=6.200s;5;;0 size=1234B;;;0"},
        VerdictCase{"FastEnough",
                    answered("200 OK", 4000),
                    {},
                    slowAfter(5),
                    "TAVISENT OK - 200 OK in 4000 ms | time=4.000s;5;;0 size=1234B;;;0"},
        VerdictCase{
            "CertificateNear",
            secure(answered("200 OK", 3), 3),
            {},
            slowAfter(0, 14),
            "TAVISENT WARNING - 200 OK in 3 ms, certificate ends in 3 days | time=0.003s;;;0 size=1234B;;;0 "
            "cert_days=3;14:;1:;0"},
        VerdictCase{"CertificateFar",
                    secure(answered("200 OK", 3), 90),
                    {},
                    slowAfter(0, 14),
                    "TAVISENT OK - 200 OK in 3 ms | time=0.003s;;;0 size=1234B;;;0 cert_days=90;14:;1:;0"},
        VerdictCase{"CertificateWithoutARule",
                    secure(answered("200 OK", 3), 3),
                    {},
                    {},
                    "TAVISENT OK - 200 OK in 3 ms | time=0.003s;;;0 size=1234B;;;0 cert_days=3;;1:;0"},
        VerdictCase{"Refused",
                    failed(IInet::ErrorCannotConnect, "A connection with the server could not be "
                                                      "established: 127.0.0.1 port 1 refused the connection"),
                    {},
                    {},
                    "TAVISENT CRITICAL - connection refused"},
        VerdictCase{"TimeOutNotDown",
                    kTimedOut,
                    {},
                    {},
                    "TAVISENT UNKNOWN - no complete answer within 60 s (not counted as down)"},
        VerdictCase{"TimeOutDown",
                    kTimedOut,
                    timeoutsDown(),
                    {},
                    "TAVISENT CRITICAL - no complete answer within 60 s"},
        VerdictCase{
            "ReasonWithAPipe",
            [] {
                CheckVerdict::Met m = answered("200 OK", 3);
                m.pageFailed = true;
                // A pipe would start the performance data too early and a newline would end the
                // status line, so "a|b\nc" has to come out as "a/b c".
                m.pageReason = "the page does not contain \"a|b\nc\"";
                return m;
            }(),
            {},
            {},
            "TAVISENT CRITICAL - the page does not contain \"a/b c\" | time=0.003s;;;0 size=1234B;;;0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Redirects between http and https, and the certificate's days, with the test's own authority in
// SSL_CERT_FILE as the only trust: the program takes the trust store the window takes.
TEST(CheckCommandLine, RedirectsCrossToHttpsAndBackAndTheCertificateWarns)
{
    Sandbox sb;
    TestCertificates ca;
    ASSERT_TRUE(ca.Made()) << ca.Error().toStdString();
    Peer plain;
    Peer secure;
    ASSERT_TRUE(plain.Start(SystemPython(), {pageServer()}, "PORT ")) << plain.Diagnostics().toStdString();
    ASSERT_TRUE(secure.Start(SystemPython(),
                             {pageServer(), "--tls", ca.Trusted().certificate, ca.Trusted().key}, "PORT "))
        << secure.Diagnostics().toStdString();
    const QString http = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(plain.ReadyValue()));
    const QString https =
        QStringLiteral("https://127.0.0.1:%1").arg(QString::fromLatin1(secure.ReadyValue()));
    // The first two rows cross the scheme by a redirect, once in each direction, and the second
    // also expects the final address in the reason. The third asks the TLS server directly, with a
    // 14-day rule that its certificate does not meet.
    const struct {
        QString address;
        const char* rules;
        int exitCode;
        QString line; // the start of the status line
    } rows[] = {
        {http + "/to/301?" + https + "/contains", "MustContain=Welcome", 0, "TAVISENT OK - 200 OK in "},
        {https + "/to/302?" + http + "/dberror", "MustContain=Welcome", 2,
         "TAVISENT CRITICAL - the page does not contain \"Welcome\" (after redirects, at " + http +
             "/dberror) | "},
        {https + "/contains", "CertWarnDays=14", 1, "TAVISENT WARNING - 200 OK in "},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SSL_CERT_FILE"), ca.AuthorityFile());
    // A certificate directory inherited from the caller could add further authorities to the one
    // the test means to trust.
    env.remove(QStringLiteral("SSL_CERT_DIR"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address.toStdString());
        const QString file = sb.Root() + "/tls.ini";
        Sandbox::WriteAll(file,
                          "[Settings]\nWebSite=" + row.address.toUtf8() + "\n[Options]\n" + row.rules + "\n");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TAVISENT_BIN_DIR "/Tavisent"), {"--check", "--settings", file});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), row.exitCode) << out.toStdString();
        EXPECT_TRUE(out.startsWith(row.line)) << out.toStdString();
        // Only the certificate row expects 1. Its 2 remaining days lie below the 14 of the rule
        // but not below 1, hence a warning and not a critical state.
        if (row.exitCode == 1) {
            EXPECT_TRUE(out.contains(", certificate ends in 2 days | ")) << out.toStdString();
            EXPECT_TRUE(out.contains(" cert_days=2;14:;1:;0")) << out.toStdString();
        }
    }
}

// The desktop's proxy is the check's, as it is the window's: a site whose name only the proxy knows
// is checked through it, redirect and content rule included.
TEST(CheckCommandLine, TheProxyOfTheEnvironmentCarriesTheCheck)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tinyproxy")).isEmpty() &&
        !QFileInfo::exists(QStringLiteral("/usr/bin/tinyproxy")))
        GTEST_SKIP() << "needs tinyproxy";
    Sandbox sb;
    Peer pages;
    ASSERT_TRUE(pages.Start(SystemPython(), {pageServer()}, "PORT ")) << pages.Diagnostics().toStdString();
    TinyProxy proxy;
    // The names are given to the proxy alone. The program has no entry for the shop's name and
    // reaches the page only if the proxy resolves it.
    ASSERT_TRUE(proxy.Start(sb.Root(), "127.0.0.1 localhost\n127.0.0.1 shop.tavisent.test\n"))
        << proxy.Diagnostics().toStdString();
    const QString file = sb.Root() + "/proxied.ini";
    // The redirect target is a bare path, so the second request goes to the same name and needs
    // the proxy again.
    Sandbox::WriteAll(file, "[Settings]\nWebSite=http://shop.tavisent.test:" + pages.ReadyValue() +
                                "/to/301?/contains\n[Options]\nMustContain=Welcome\n");
    for (const bool throughProxy : {true, false}) {
        SCOPED_TRACE(throughProxy ? "through the proxy" : "without it");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Settings inherited from the caller could send the run without a proxy through one, or
        // exempt the site from it, so they are cleared before each run.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "no_proxy", "NO_PROXY", "all_proxy"})
            env.remove(QLatin1String(name));
        if (throughProxy)
            env.insert(QStringLiteral("http_proxy"), proxy.Url());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TAVISENT_BIN_DIR "/Tavisent"), {"--check", "--settings", file});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Without the proxy the name is unknown (or no resolver answers): never the page.
        if (throughProxy) {
            EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
            EXPECT_TRUE(out.startsWith("TAVISENT OK - 200 OK")) << out.toStdString();
        } else {
            EXPECT_NE(p.exitCode(), 0) << out.toStdString();
        }
    }
    // The exit status alone would not show which way the request went; the name in the proxy's log
    // does.
    EXPECT_TRUE(proxy.Log().contains("shop.tavisent.test")) << proxy.Log().constData();
}

// Without --settings the check takes the saved settings, reads them only, and leaves them as they were.
TEST(CheckCommandLine, TheSavedSettingsAreTheCheck)
{
    Sandbox sb; // the program's settings folder is the sandbox's
    Peer pages;
    ASSERT_TRUE(pages.Start(SystemPython(), {pageServer()}, "PORT ")) << pages.Diagnostics().toStdString();
    const QString program = QStringLiteral(TAVISENT_BIN_DIR "/Tavisent");
    // Passes no --settings, so each call reads whatever the sandbox's settings folder holds at
    // that moment.
    const auto check = [&] {
        QProcess p;
        p.start(program, {"--check"});
        EXPECT_TRUE(p.waitForFinished(20000));
        return std::pair<int, QString>(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    // Has to run before the settings are written below: with nothing saved there is no address,
    // and the status is 3.
    const auto none = check();
    EXPECT_EQ(none.first, 3) << none.second.toStdString();
    EXPECT_TRUE(none.second.startsWith("TAVISENT UNKNOWN - no address to check"))
        << none.second.toStdString();

    // Kept as raw bytes, blank line included, so that a later comparison notices even a rewrite
    // that only changes the layout.
    const QByteArray saved = "[Settings]\nWebSite=http://127.0.0.1:" + pages.ReadyValue() +
                             "/dberror\n\n[Options]\nMustNotContain=database connection\n";
    Sandbox::WriteAll(sb.SettingsFile(), saved);
    const auto down = check();
    EXPECT_EQ(down.first, 2) << down.second.toStdString();
    EXPECT_TRUE(down.second.startsWith("TAVISENT CRITICAL - the page contains \"database connection\" | "))
        << down.second.toStdString();
    EXPECT_EQ(Sandbox::ReadAll(sb.SettingsFile()), saved);
    // The folder may hold nothing but the settings file, so a check that left a second file there
    // would fail.
    EXPECT_EQ(QDir(sb.ConfigFolder()).entryList(QDir::Files), QStringList{"Tavisent.ini"});
}

TEST(CheckCommandLine, SettingsThatCannotBeReadAndAnAddressThatIsNoneAreUnknown)
{
    Sandbox sb;
    const QString program = QStringLiteral(TAVISENT_BIN_DIR "/Tavisent");
    const QString binary = sb.Root() + "/binary.ini";
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end. The 30 bytes are 29 of readable settings and one zero byte, which is what makes the
    // file binary.
    Sandbox::WriteAll(binary, QByteArray("[Settings]\nWebSite=http://x/\n\0\0", 30));
    const QString empty = sb.Root() + "/empty.ini";
    Sandbox::WriteAll(empty, "[Settings]\nWebSite=\n");
    const QString ftp = sb.Root() + "/ftp.ini";
    Sandbox::WriteAll(ftp, "[Settings]\nWebSite=ftp://files.example/\n");
    // Five ways to have nothing to check: a file that was never written, one with a zero byte, a
    // folder in place of a file, an empty address and a scheme that is not checked. Each must give
    // status 3 with its own explanation, not CRITICAL, since no site was found to be down.
    const struct {
        QString file;
        const char* says;
    } rows[] = {
        {sb.Root() + "/none.ini", "does not exist"},
        {binary, "is not a text file"},
        {sb.Root(), "cannot be read"},
        {empty, "no address to check"},
        {ftp, "is not an address that can be checked"},
    };
    for (const auto& row : rows) {
        QProcess p;
        p.start(program, {"--check", "--settings", row.file});
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 3) << out.toStdString();
        EXPECT_TRUE(out.startsWith("TAVISENT UNKNOWN - ")) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(row.says))) << out.toStdString();
        // No log beside the program or in the sandbox's state folder.
        EXPECT_FALSE(QFileInfo::exists(sb.StateHome() + "/Tavisent/Tavisent.log"));
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(TAVISENT_BIN_DIR "/Tavisent.log")));
}

} // namespace
