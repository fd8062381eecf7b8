/*
 * Checks the exported monitoring files from two sides. One set of sample sites goes through a
 * parameterised fixture that writes the export into a sandbox folder, after which each test hands
 * its file to the tool that reads it and asks whether the tool accepts it. Those tests check the
 * text first and skip only then if the tool is missing, so the wording is still checked on a
 * machine without it. The plain tests at the end call the text functions directly and compare
 * exact output, with no outside tool needed.
 */
#include "monitor/outbound/ExportText.h"
#include "tests/common/Sandbox.h"
#include "tests/monitor/outbound/ExportTools.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <gtest/gtest.h>

using namespace ExportTools;

namespace
{

// The name becomes the last part of the test's name, so it must be unique among the sites and hold
// only letters, digits and underscores, as GoogleTest requires.
struct SiteCase {
    const char* name;
    ExportSite site;
};

ExportSite plain()
{
    return Site(QStringLiteral("example.org"));
}

ExportSite everyRule()
{
    // The raw space in the query has to come out percent-encoded, as %20, in the address the Gatus
    // test expects.
    ExportSite s = Site(QStringLiteral("https://shop.example.org:8443/cart?id=7&x=%41 b"));
    // Check and fail minutes differ on purpose: the outage interval is their sum, 15 + 5 = 20
    // minutes, and tests below look for that sum.
    s.checkMinutes = 15;
    s.failMinutes = 5;
    s.failuresBeforeAlert = 3;
    s.downOnHttpError = true;
    // Double quotes, an apostrophe, brackets and a percent sign in one text: each output format
    // has to quote it in its own way and still load.
    s.mustContain = QStringLiteral("Welcome, \"friend\" (it's 100% [ok])");
    s.mustNotContain = QStringLiteral("Error establishing a database connection");
    s.contentIgnoreCase = true;
    s.certWarnDays = 14;
    s.slowSeconds = 2.5;
    // Two addresses, so the Icinga test has to count two User objects.
    s.emailAddresses = {QStringLiteral("ops@example.org"), QStringLiteral("me@example.net")};
    s.gatusHeartbeat = true;
    s.caFile = QStringLiteral("/etc/ssl/private authority/ca.pem");
    return s;
}

ExportSite regexRule()
{
    ExportSite s = Site(QStringLiteral("http://127.0.0.1:8080/health"));
    s.checkMinutes = 3;
    s.mustContain = QStringLiteral("^status: (up|ok) \\d+\\s\\w$");
    // RE2, the regex engine of Go programs such as the exporter, has no look-behind, yet this site
    // must still give a module that the exporter accepts.
    s.mustNotContain = QStringLiteral("(?<=fatal) error");
    s.contentRegex = true;
    return s;
}

ExportSite ipv6()
{
    ExportSite s = Site(QStringLiteral("http://[::1]:8080/"));
    // In YAML an unquoted "---" line starts a new document, "key:" a mapping and " #" a comment,
    // so this text survives only if it is quoted and its newline escaped.
    s.mustContain = QStringLiteral("---\nkey: value # not a comment");
    s.exporterAddress = QStringLiteral("[::1]:9115");
    return s;
}

ExportSite oddPaths()
{
    ExportSite s = Site(QStringLiteral("example.org"));
    // Spaces, both kinds of quotes, a semicolon and a dollar sign would split or expand in a shell
    // or a configuration file if the paths were written bare.
    s.program = QStringLiteral("/opt/it's $HOME; \"here\"/Tavisent");
    s.settingsFile = QStringLiteral("/home/a b/$x;y 'z'.ini");
    return s;
}

// A name beyond ASCII goes to the tools in its ASCII form, which they resolve.
ExportSite idn()
{
    ExportSite s = Site(QStringLiteral("https://b\u00fccher.example/"));
    s.certWarnDays = 5;
    return s;
}

// A row added here runs through all six parameterised tests below.
const SiteCase kSites[] = {{"Plain", plain()},     {"Idn", idn()},   {"EveryRule", everyRule()},
                           {"Regex", regexRule()}, {"Ipv6", ipv6()}, {"OddPaths", oddPaths()}};

// GoogleTest builds a new fixture for each test and site, so every run has its own sandbox and
// export, and no test sees files another one changed.
class Export : public ::testing::TestWithParam<SiteCase>
{
protected:
    void SetUp() override
    {
        const Result<QStringList> written = WriteExportFiles(sb.Root(), GetParam().site);
        ASSERT_TRUE(written) << written.why().toStdString();
        // One file each for the exporter, the scrape job, the alert rules, monit, Icinga, Nagios
        // and Gatus. A fatal failure here keeps the test body from running on a partial export.
        ASSERT_EQ(written->size(), 7);
    }
    QString file(const char* name) const { return QDir(sb.Root()).filePath(QLatin1String(name)); }
    QByteArray text(const char* name) const { return Sandbox::ReadAll(file(name)); }

    Sandbox sb;
};

// What no other tool can do is said in every file, in comments.
void saysWhatIsNotCarried(const QByteArray& text, const char* comment = "#")
{
    // The comment sign is joined directly to the words, so the match is "# - the tone", or "// -
    // the tone" for Icinga. The same words outside a comment do not count.
    for (const char* words : {" - the browser probe", " - the network message", " - the tone"})
        EXPECT_TRUE(text.contains(comment + QByteArray(words))) << words << "\n" << text.constData();
}

} // namespace

TEST_P(Export, TheBlackboxExporterAcceptsItsModule)
{
    saysWhatIsNotCarried(text("tavisent-blackbox.yml"));
    const ToolRun run = RunTool("prometheus-blackbox-exporter",
                                {"--config.check", "--config.file=" + file("tavisent-blackbox.yml")});
    if (!run.found)
        GTEST_SKIP() << "prometheus-blackbox-exporter is not installed";
    EXPECT_EQ(run.exitCode, 0) << run.output.constData() << text("tavisent-blackbox.yml").constData();
    EXPECT_TRUE(run.output.contains("Config file is ok")) << run.output.constData();
    // The exporter's compression fails every uncompressed answer; the file says why it is left out.
    EXPECT_FALSE(text("tavisent-blackbox.yml").contains("\n      compression: gzip\n"));
    EXPECT_TRUE(text("tavisent-blackbox.yml").contains("compression is not set"));
}

TEST_P(Export, PromtoolAcceptsTheScrapeJobAndItsRules)
{
    saysWhatIsNotCarried(text("tavisent-prometheus.yml"));
    saysWhatIsNotCarried(text("tavisent-rules.yml"));
    const ToolRun config = RunTool("promtool", {"check", "config", file("tavisent-prometheus.yml")});
    if (!config.found)
        GTEST_SKIP() << "promtool is not installed";
    EXPECT_EQ(config.exitCode, 0) << config.output.constData() << text("tavisent-prometheus.yml").constData();
    // The scrape file names the rules, and promtool found them through it.
    EXPECT_TRUE(config.output.contains("SUCCESS: 1 rule files found")) << config.output.constData();
    const ToolRun rules = RunTool("promtool", {"check", "rules", file("tavisent-rules.yml")});
    EXPECT_EQ(rules.exitCode, 0) << rules.output.constData() << text("tavisent-rules.yml").constData();
    EXPECT_TRUE(text("tavisent-prometheus.yml")
                    .contains(QByteArray("module: [") + ExportText::kBlackboxModule + "]"));
    // The quotes matter for an address such as [::1]:9115, because a bare "[" opens a list in
    // YAML.
    EXPECT_TRUE(text("tavisent-prometheus.yml")
                    .contains("replacement: \"" + GetParam().site.exporterAddress.toUtf8() + "\"\n"));
}

// The permission mask is in Qt's hexadecimal layout, not Unix octal: 0x0070 covers the group and
// 0x0007 everyone else.
TEST_P(Export, MonitAcceptsTheControlFile)
{
    saysWhatIsNotCarried(text("tavisent-monit.conf"));
    // monit reads a control file only when no one else may.
    EXPECT_EQ(QFileInfo(file("tavisent-monit.conf")).permissions() & 0x0077, 0);
    const ToolRun run = RunTool("monit", {"-t", "-c", file("tavisent-monit.conf")});
    if (!run.found)
        GTEST_SKIP() << "monit is not installed";
    EXPECT_EQ(run.exitCode, 0) << run.output.constData() << text("tavisent-monit.conf").constData();
    EXPECT_TRUE(run.output.contains("Control file syntax OK")) << run.output.constData();
    // Minutes are written as a count of cycles, 15 minutes as "every 15 cycles", which holds only
    // while one cycle lasts one minute.
    EXPECT_TRUE(
        text("tavisent-monit.conf")
            .contains(QByteArray("every ") + QByteArray::number(GetParam().site.checkMinutes) + " cycles"));
}

TEST_P(Export, IcingaAcceptsTheDefinitions)
{
    saysWhatIsNotCarried(text("tavisent-icinga2.conf"), "//");
    if (!Installed("icinga2"))
        GTEST_SKIP() << "icinga2 is not installed";
    const ToolRun run = IcingaCheck(sb.Root() + "/icinga", file("tavisent-icinga2.conf"));
    EXPECT_EQ(run.exitCode, 0) << run.output.constData() << text("tavisent-icinga2.conf").constData();
    EXPECT_EQ(IcingaInstantiated(run.output, "CheckCommand"), 1) << run.output.constData();
    EXPECT_EQ(IcingaInstantiated(run.output, "Service"), 1) << run.output.constData();
    EXPECT_EQ(IcingaInstantiated(run.output, "User"), GetParam().site.emailAddresses.size());
}

TEST_P(Export, NagiosAcceptsTheDefinitions)
{
    saysWhatIsNotCarried(text("tavisent-nagios.cfg"));
    if (!Installed("nagios4"))
        GTEST_SKIP() << "nagios4 is not installed";
    const ToolRun run = NagiosCheck(sb.Root() + "/nagios", file("tavisent-nagios.cfg"));
    EXPECT_EQ(run.exitCode, 0) << run.output.constData() << text("tavisent-nagios.cfg").constData();
    EXPECT_TRUE(run.output.contains("Total Errors:   0")) << run.output.constData();
    EXPECT_EQ(NagiosChecked(run.output, "services"), 1);
    EXPECT_EQ(NagiosChecked(run.output, "hosts"), 1);
}

// Read with PyYAML: the keys Gatus documents, the values as given.
TEST_P(Export, TheGatusFileIsYamlWithTheDocumentedKeys)
{
    saysWhatIsNotCarried(text("tavisent-gatus.yaml"));
    const ExportSite& site = GetParam().site;
    const ToolRun run = YamlAsJson(file("tavisent-gatus.yaml"));
    // Python can be present without its YAML module; that also skips, as it says nothing about the
    // file.
    if (!run.found || run.output.contains("No module named"))
        GTEST_SKIP() << "python3-yaml is not installed";
    ASSERT_EQ(run.exitCode, 0) << run.output.constData() << text("tavisent-gatus.yaml").constData();
    const QJsonObject c = QJsonDocument::fromJson(run.output).object();
    const QJsonObject e = c["endpoints"].toArray()[0].toObject();
    QString url = site.url.trimmed();
    if (!url.contains(QStringLiteral("://")))
        url.prepend(QStringLiteral("http://"));
    EXPECT_EQ(e["url"].toString(), QUrl(url, QUrl::TolerantMode).toString(QUrl::FullyEncoded));
    EXPECT_EQ(e["interval"].toString(), QStringLiteral("%1m").arg(site.checkMinutes));
    EXPECT_TRUE(e["conditions"].toArray().contains(QStringLiteral("[CONNECTED] == true")));
    // Without a content rule a redirect is itself the answer; with one, the page behind it has to
    // be read.
    EXPECT_EQ(e["client"].toObject()["ignore-redirect"].toBool(), !site.ContentActive());
    const QJsonArray ext = c["external-endpoints"].toArray();
    ASSERT_EQ(ext.size(), site.gatusHeartbeat ? 1 : 0);
    for (const auto& x : ext) {
        // The token stays a placeholder that Gatus fills from its environment, so the secret is
        // not written to the file.
        EXPECT_EQ(x.toObject()["token"].toString(), "${TAVISENT_HEARTBEAT_TOKEN}");
        // The longest regular gap between checks is the one during an outage, plus a minute to
        // spare: 15 + 5 + 1 gives 21m. A shorter interval would report a missing heartbeat while
        // checks still run.
        EXPECT_EQ(x.toObject()["heartbeat"].toObject()["interval"].toString(),
                  QStringLiteral("%1m").arg(site.checkMinutes + site.failMinutes + 1));
    }
    if (site.gatusHeartbeat) {
        EXPECT_TRUE(text("tavisent-gatus.yaml").contains("the heartbeat's token is required"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sites, Export, ::testing::ValuesIn(kSites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExportText, PlainTextIsEscapedAndCaseFlaggedOnlyWhereTheToolReadsTheFlag)
{
    // The flags are, in order: the text is a regex, ignore case, and the tool understands "(?i)".
    // Only plain text is escaped, and spaces stay as they are.
    EXPECT_EQ(ExportText::Pattern(QStringLiteral("a.b (c) $5 [x]"), false, false, true),
              QStringLiteral("a\\.b \\(c\\) \\$5 \\[x\\]"));
    EXPECT_EQ(ExportText::Pattern(QStringLiteral("Up"), false, true, true), QStringLiteral("(?i)Up"));
    EXPECT_EQ(ExportText::Pattern(QStringLiteral("Up"), false, true, false), QStringLiteral("Up"));
    EXPECT_EQ(ExportText::Pattern(QStringLiteral("^a|b$"), true, false, true), QStringLiteral("^a|b$"));
}

TEST(ExportText, RedirectsAreFollowedExactlyWhenAContentRuleIsSet)
{
    ExportSite s = Site(QStringLiteral("example.org"));
    EXPECT_TRUE(ExportText::BlackboxConfig(s).contains("follow_redirects: false\n"));
    // A forbidden text alone is enough to turn redirects on.
    s.mustNotContain = QStringLiteral("error");
    EXPECT_TRUE(ExportText::BlackboxConfig(s).contains("follow_redirects: true\n"));
}

TEST(ExportText, ANameBeyondAsciiGoesInItsAsciiForm)
{
    const ExportSite s = idn();
    EXPECT_TRUE(ExportText::MonitConfig(s, QStringLiteral("/tmp"))
                    .contains("with address \"xn--bcher-kva.example\""));
    EXPECT_TRUE(ExportText::NagiosConfig(s).contains("    address             xn--bcher-kva.example\n"));
    EXPECT_TRUE(ExportText::IcingaConfig(s).contains("  address = \"xn--bcher-kva.example\"\n"));
}

TEST(ExportText, TheTrustStoreOfTheChecksIsTheProbes)
{
    ExportSite s = Site(QStringLiteral("https://example.org"));
    // With no file set the whole section is absent, which leaves the exporter on the system's own
    // certificate store.
    EXPECT_FALSE(ExportText::BlackboxConfig(s).contains("tls_config"));
    s.caFile = QStringLiteral("/home/me/ca.pem");
    EXPECT_TRUE(
        ExportText::BlackboxConfig(s).contains("      tls_config:\n        ca_file: \"/home/me/ca.pem\"\n"));
}

TEST(ExportText, TheAlertRulesCarryTheCountsOfTheWindow)
{
    ExportSite s = Site(QStringLiteral("https://example.org"));
    s.checkMinutes = 5;
    s.failuresBeforeAlert = 3;
    s.certWarnDays = 10;
    s.slowSeconds = 1.5;
    s.slowTimes = 2;
    const QString rules = ExportText::PrometheusRules(s);
    // Prometheus counts "for" from the first evaluation that finds the site down, so the third
    // failure in a row comes two intervals later: (3 - 1) * 5 = 10 minutes. The inner quotes are
    // escaped because the expression is a double-quoted YAML string.
    EXPECT_TRUE(rules.contains(
        "- alert: TavisentSiteDown\n        expr: \"probe_success{job=\\\"tavisent_example_org\\\"} "
        "== 0\"\n        for: 10m\n"))
        << rules.toStdString();
    // Ten days in seconds: 10 * 86400 = 864000.
    EXPECT_TRUE(rules.contains("< 864000\"\n        labels:\n          severity: warning\n"))
        << rules.toStdString();
    // The same count for slow answers: (2 - 1) * 5 = 5 minutes.
    EXPECT_TRUE(rules.contains("> 1.5\"\n        for: 5m\n        labels:\n          severity: warning\n"))
        << rules.toStdString();
}

// The outage's slower checks are said wherever a tool keeps one interval.
TEST(ExportText, TheOutagesIntervalIsSaidInEveryFile)
{
    // This site has a fail interval of its own, so the sentence must give 20 minutes, not 15 or 5.
    const ExportSite site = everyRule();
    const QByteArray words = "during an outage Tavisent checks every " +
                             QByteArray::number(site.checkMinutes + site.failMinutes) + " minutes";
    for (const auto& [name, text] : ExportFiles(site, QStringLiteral("/tmp")))
        EXPECT_TRUE(text.toUtf8().contains(words)) << name.toStdString();
}
