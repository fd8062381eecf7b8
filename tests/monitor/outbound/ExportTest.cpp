/*
 * Writes the export files for three sample sites and lets the monitoring tools they are meant for
 * judge them. Each test gets its own sandbox, filled by SetUp, then looks at one file's text and
 * runs the matching tool on it. A tool that is not installed makes its test skip, but the text
 * checks placed before that still count. The last test needs neither files nor tools and looks at
 * how a search text becomes a pattern.
 */
#include "monitor/outbound/ExportText.h"
#include "tests/common/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{

// found keeps a missing tool, which skips a test, apart from one that ran and rejected its file.
// An exitCode of -1 means there was no normal end.
struct ToolRun {
    bool found = false;
    int exitCode = -1;
    QByteArray output;
};

ToolRun runTool(const char* program, const QStringList& arguments)
{
    ToolRun run;
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
    if (path.isEmpty())
        return run;
    run.found = true;
    QProcess p;
    // Error output is merged in, so a message is found whichever stream the tool uses and is shown
    // in full on failure.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(path, arguments);
    if (!p.waitForFinished(30000)) {
        // The process is ended and waited for, so that it is not still running when p is
        // destroyed.
        p.kill();
        p.waitForFinished(5000);
        run.output = "did not end within 30 s";
        return run;
    }
    // The exit code has no meaning after a crash, so a crash is reported as -1 and cannot pass for
    // 0.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = p.readAll();
    return run;
}

struct SiteCase {
    const char* name;
    ExportSite site;
};

ExportSite plain()
{
    ExportSite s;
    s.url = QStringLiteral("example.org");
    s.checkMinutes = 1;
    return s;
}

ExportSite everyRule()
{
    ExportSite s;
    // Mixes a port, a query, an escape that is already there and a bare blank, so the address
    // tests both encoding and quoting.
    s.url = QStringLiteral("https://shop.example.org:8443/cart?id=7&x=%41 b");
    s.checkMinutes = 15;
    s.downOnHttpError = true;
    // Quotes, an apostrophe, a percent sign and brackets each mean something in at least one place
    // this text goes: YAML, the monit file or a regular expression.
    s.mustContain = QStringLiteral("Welcome, \"friend\" (it's 100% [ok])");
    s.mustNotContain = QStringLiteral("Error establishing a database connection");
    s.contentIgnoreCase = true;
    s.certWarnDays = 14;
    s.slowSeconds = 2.5;
    s.emailAddresses = {QStringLiteral("ops@example.org"), QStringLiteral("me@example.net")};
    s.gatusHeartbeat = true;
    return s;
}

ExportSite regexRule()
{
    ExportSite s;
    s.url = QStringLiteral("http://127.0.0.1:8080/health");
    s.checkMinutes = 3;
    // Already a pattern, so its anchors and group must arrive unescaped.
    s.mustContain = QStringLiteral("^status: (up|ok)$");
    s.contentRegex = true;
    return s;
}

const SiteCase kSites[] = {{"Plain", plain()}, {"EveryRule", everyRule()}, {"Regex", regexRule()}};

// One instance is made for each pair of test and site, so no test sees files left by another.
class Export : public ::testing::TestWithParam<SiteCase>
{
protected:
    void SetUp() override
    {
        const Result<QStringList> written = WriteExportFiles(sb.Root(), GetParam().site);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to read
        // files that were not written.
        ASSERT_TRUE(written) << written.why().toStdString();
        ASSERT_EQ(written->size(), 4);
    }
    QString file(const char* name) const { return QDir(sb.Root()).filePath(QLatin1String(name)); }
    QByteArray text(const char* name) const { return Sandbox::ReadAll(file(name)); }

    Sandbox sb;
};

// What no other tool can do is said in every file, in comments.
void saysWhatIsNotCarried(const QByteArray& text)
{
    for (const char* words : {"# - the browser probe", "# - the network message", "# - the tone"})
        EXPECT_TRUE(text.contains(words)) << words << "\n" << text.constData();
}

} // namespace

TEST_P(Export, TheBlackboxExporterAcceptsItsModule)
{
    // Comes before the tool is looked for, so it is checked on machines without the tool too.
    saysWhatIsNotCarried(text("tavisent-blackbox.yml"));
    const ToolRun run = runTool("prometheus-blackbox-exporter",
                                {"--config.check", "--config.file=" + file("tavisent-blackbox.yml")});
    if (!run.found)
        GTEST_SKIP() << "prometheus-blackbox-exporter is not installed";
    EXPECT_EQ(run.exitCode, 0) << run.output.constData() << text("tavisent-blackbox.yml").constData();
    EXPECT_TRUE(run.output.contains("Config file is ok")) << run.output.constData();
}

TEST_P(Export, PromtoolAcceptsTheScrapeJob)
{
    saysWhatIsNotCarried(text("tavisent-prometheus.yml"));
    const ToolRun run = runTool("promtool", {"check", "config", file("tavisent-prometheus.yml")});
    if (!run.found)
        GTEST_SKIP() << "promtool is not installed";
    EXPECT_EQ(run.exitCode, 0) << run.output.constData() << text("tavisent-prometheus.yml").constData();
    // The job has to name the very module the blackbox file defines, a link between two files that
    // is tested here by way of the shared constant.
    EXPECT_TRUE(text("tavisent-prometheus.yml")
                    .contains(QByteArray("module: [") + ExportText::kBlackboxModule + "]"));
}

TEST_P(Export, MonitAcceptsTheControlFile)
{
    // In the permission check that follows, 0x0077 covers Qt's read, write and execute bits for
    // group and others. The owner's bits lie outside it and are free.
    saysWhatIsNotCarried(text("tavisent-monit.conf"));
    // monit reads a control file only when no one else may.
    EXPECT_EQ(QFileInfo(file("tavisent-monit.conf")).permissions() & 0x0077, 0);
    const ToolRun run = runTool("monit", {"-t", "-c", file("tavisent-monit.conf")});
    if (!run.found)
        GTEST_SKIP() << "monit is not installed";
    EXPECT_EQ(run.exitCode, 0) << run.output.constData() << text("tavisent-monit.conf").constData();
    EXPECT_TRUE(run.output.contains("Control file syntax OK")) << run.output.constData();
    // The cycle count equals the minutes between checks, so the site with 15 minutes needs "every
    // 15 cycles".
    EXPECT_TRUE(
        text("tavisent-monit.conf")
            .contains(QByteArray("every ") + QByteArray::number(GetParam().site.checkMinutes) + " cycles"));
}

// Read with PyYAML where it is installed, else only the shape is looked at.
TEST_P(Export, TheGatusFileIsYamlWithTheDocumentedKeys)
{
    saysWhatIsNotCarried(text("tavisent-gatus.yaml"));
    const ExportSite& site = GetParam().site;
    // The arguments are the file, the expected address, the expected interval and the number of
    // external endpoints. A failed assert ends Python with a nonzero exit code and prints the
    // offending value, which then shows in the test's output.
    const QString check = QStringLiteral(R"(
import sys, yaml
c = yaml.safe_load(open(sys.argv[1]))
e = c["endpoints"][0]
assert set(["name", "url", "interval", "conditions"]) <= set(e), e
assert e["url"] == sys.argv[2], e["url"]
assert e["interval"] == sys.argv[3], e["interval"]
assert "[CONNECTED] == true" in e["conditions"], e["conditions"]
ext = c.get("external-endpoints", [])
assert len(ext) == int(sys.argv[4]), ext
for x in ext:
    assert set(["name", "group", "token"]) <= set(x), x
print("OK")
)");
    // Asks Python itself whether it can import yaml. A missing Python ends in the same branch,
    // since the wait then fails.
    QProcess probe;
    probe.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import yaml")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
        const QByteArray t = text("tavisent-gatus.yaml");
        EXPECT_TRUE(t.contains("\nendpoints:\n  - name: ")) << t.constData();
        EXPECT_TRUE(t.contains("\n    conditions:\n      - '[CONNECTED] == true'\n")) << t.constData();
        GTEST_SKIP() << "python3-yaml is not installed: only the shape was looked at";
    }
    QString url = site.url.trimmed();
    if (!url.contains(QStringLiteral("://")))
        url.prepend(QStringLiteral("http://"));
    // 15 minutes are expected as "15m", and one external endpoint only where gatusHeartbeat is
    // set.
    const ToolRun run =
        runTool("python3", {"-c", check, file("tavisent-gatus.yaml"),
                            QUrl(url, QUrl::TolerantMode).toString(QUrl::FullyEncoded),
                            QStringLiteral("%1m").arg(site.checkMinutes), site.gatusHeartbeat ? "1" : "0"});
    EXPECT_EQ(run.exitCode, 0) << run.output.constData() << text("tavisent-gatus.yaml").constData();
}

INSTANTIATE_TEST_SUITE_P(Sites, Export, ::testing::ValuesIn(kSites),
                         [](const auto& info) { return std::string(info.param.name); });

// The arguments after the text say whether it is a regular expression, whether case is ignored,
// and whether the tool understands (?i). Where it does not, the flag is dropped and the text stays
// as it is. A regular expression passes through unescaped, while plain text has its special
// characters escaped but not its blanks.
TEST(ExportText, PlainTextIsEscapedAndCaseFlaggedOnlyWhereTheToolReadsTheFlag)
{
    EXPECT_EQ(ExportText::Pattern(QStringLiteral("a.b (c) $5 [x]"), false, false, true),
              QStringLiteral("a\\.b \\(c\\) \\$5 \\[x\\]"));
    EXPECT_EQ(ExportText::Pattern(QStringLiteral("Up"), false, true, true), QStringLiteral("(?i)Up"));
    EXPECT_EQ(ExportText::Pattern(QStringLiteral("Up"), false, true, false), QStringLiteral("Up"));
    EXPECT_EQ(ExportText::Pattern(QStringLiteral("^a|b$"), true, false, true), QStringLiteral("^a|b$"));
}
