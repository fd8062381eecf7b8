/*
 * Texts that would break out of a badly quoted string are put into each field a user can fill, one
 * field and one text per case. The export must then either refuse, leaving no files, or write
 * files in which the text is still plain text. That is judged twice: by reading the files here,
 * line by line or as parsed YAML, and by the monitoring tools themselves where they are installed.
 * A last test checks the reasons given for sites that cannot be exported.
 */
#include "monitor/outbound/ExportQuoting.h"
#include "monitor/outbound/ExportText.h"
#include "tests/common/Sandbox.h"
#include "tests/monitor/outbound/ExportTools.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace ExportTools;

namespace
{

// Texts a user might type, or paste, that each file's syntax would read as more than text.
const char* const kTexts[] = {
    "\"quoted\" and 'single'",
    "line one\nline two",
    "x\" then exec \"/bin/sh -c 'touch /tmp/tavisent-pwned'\"",
    "x\"\ncheck program pwn with path \"/bin/touch /tmp/tavisent-pwned\"\n    if status != 0 then alert",
    "---\nmodules:\n  evil: {prober: tcp}\n...",
    "}\nobject CheckCommand \"evil\" { command = [ \"/bin/true\" ] }\n//",
    "$(touch /tmp/tavisent-pwned); define command {",
    "# comment' \"mixed` $HOME",
    "with a \0 NUL",
};

// The places in a site that take text from outside. A new one needs a row in kFields and a branch
// in siteWith, or it goes untested.
enum class Field { Recipient, Address, MustContain, MustNotContain, Program, SettingsFile };
// The names become part of the test names, so they keep to letters and digits.
const std::pair<Field, const char*> kFields[] = {
    {Field::Recipient, "Recipient"},     {Field::Address, "Address"},
    {Field::MustContain, "MustContain"}, {Field::MustNotContain, "MustNotContain"},
    {Field::Program, "Program"},         {Field::SettingsFile, "SettingsFile"},
};

struct Case {
    Field field;
    std::string fieldName;
    QString text;
    // The text's place in kTexts, which tells the cases of one field apart in their test names.
    size_t index;
};

// Every field with every text: 6 fields and 9 texts make 54 cases.
std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const auto& [field, name] : kFields)
        for (size_t i = 0; i < std::size(kTexts); ++i) {
            // The NUL row's text goes on past its NUL.
            const QString text =
                i + 1 == std::size(kTexts) ? QString::fromUtf8(kTexts[i], 16) : QString::fromUtf8(kTexts[i]);
            out.push_back({field, name, text, i});
        }
    return out;
}

ExportSite siteWith(const Case& c)
{
    ExportSite s = Site(QStringLiteral("https://example.org/shop"));
    // Limits for certificate and response time are set so that the optional statements are in the
    // files too, and get checked with the rest.
    s.certWarnDays = 7;
    s.slowSeconds = 2;
    s.emailAddresses = {QStringLiteral("ops@example.org")};
    switch (c.field) {
    case Field::Recipient:
        // Added next to a good address, so one bad recipient has to be enough to refuse the
        // export.
        s.emailAddresses << c.text;
        break;
    case Field::Address:
        // Address, program and settings file keep a proper beginning, so that a refusal is due to
        // the text and not to a missing scheme or a relative path.
        s.url = QStringLiteral("https://example.org/") + c.text;
        break;
    case Field::MustContain:
        s.mustContain = c.text;
        break;
    case Field::MustNotContain:
        s.mustNotContain = c.text;
        break;
    case Field::Program:
        s.program = QStringLiteral("/opt/") + c.text;
        break;
    case Field::SettingsFile:
        s.settingsFile = QStringLiteral("/home/me/") + c.text;
        break;
    }
    return s;
}

// A monit line without its strings: what monit reads as statements.
QString withoutStrings(const QString& line)
{
    // A string ends at the kind of quote that opened it, so content = "it's" becomes content = S.
    // A quote without a partner stays in the line and is seen by the checks.
    static const QRegularExpression strings(QStringLiteral(R"("[^"]*"|'[^']*')"));
    QString out = line;
    return out.replace(strings, QStringLiteral("S"));
}

class Injection : public ::testing::TestWithParam<Case>
{
protected:
    QString file(const char* name) const { return QDir(sb.Root()).filePath(QLatin1String(name)); }
    // Holds the exported files at its root, and the engines' working folders below it.
    Sandbox sb;
};

} // namespace

TEST_P(Injection, TheFilesHoldTheTextAsTextOrTheExportRefusesIt)
{
    const Case& c = GetParam();
    const ExportSite site = siteWith(c);
    const Result<QStringList> written = WriteExportFiles(sb.Root(), site);
    const bool control = ExportQuoting::HasControl(c.text);
    // NUL is refused everywhere, and as a recipient every one of the texts is, none being a mail
    // address. Other control characters are refused in addresses and paths but allowed in the two
    // content rules, where they have to be written in escaped form.
    const bool shouldRefuse = c.text.contains(QChar(0)) || c.field == Field::Recipient ||
                              (control && (c.field == Field::Address || c.field == Field::Program ||
                                           c.field == Field::SettingsFile));
    if (shouldRefuse) {
        ASSERT_FALSE(written) << "written though it should not be";
        EXPECT_FALSE(written.why().isEmpty());
        // The reason may quote the text, but on one line, so that a pasted line break cannot forge
        // a second message.
        EXPECT_FALSE(written.why().contains('\n')) << "the reason shows the text raw";
        // Nothing at all was written, not even the files whose syntax could have held the text.
        EXPECT_TRUE(QDir(sb.Root()).entryList(QDir::Files).isEmpty()) << "a refused export wrote files";
        return;
    }
    ASSERT_TRUE(written) << written.why().toStdString();

    // monit: the file parses, and holds one check and the statements of ours, nothing else.
    const QByteArray monit = Sandbox::ReadAll(file("tavisent-monit.conf"));
    // With -t monit only tests the syntax of the file and starts no monitoring.
    if (Installed("monit")) {
        const ToolRun run = RunTool("monit", {"-t", "-c", file("tavisent-monit.conf")});
        EXPECT_EQ(run.exitCode, 0) << run.output.constData() << monit.constData();
    }
    // Matched against lines whose strings are already cut out. Most alternatives fix just the
    // start of a line, but a recipient stands there unquoted, so the alert line is matched to its
    // end.
    static const QRegularExpression ours(QStringLiteral(
        "^(set|    allow|check host|    every|    if failed|        (port|protocol|request|status|"
        "content|timeout|certificate|and responsetime)|    (for \\d+ cycles )?then alert|"
        "    alert [A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+$)"));
    int checks = 0;
    for (const QString& line : QString::fromUtf8(monit).split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Lines are judged singly, so a raw line break from the user's text would leave a
        // remainder that fits none of the patterns.
        const QString bare = withoutStrings(line);
        EXPECT_TRUE(ours.match(bare).hasMatch()) << "a line not of ours: " << line.toStdString();
        // The pattern above does not look at the end of most lines, where an added "then exec"
        // would stand.
        EXPECT_FALSE(bare.contains(QStringLiteral("exec")) || bare.contains(QStringLiteral("program")))
            << line.toStdString();
        checks += bare.startsWith(QStringLiteral("check ")) ? 1 : 0;
    }
    // Text 3 tries to open a second check, which would make this 2.
    EXPECT_EQ(checks, 1) << monit.constData();

    // The YAML files: one module, one job, one endpoint, and the user's text comes back as typed.
    const ToolRun blackbox = YamlAsJson(file("tavisent-blackbox.yml"));
    // Passed over when the converter is not there or lacks its YAML module, which says nothing
    // about the export.
    if (blackbox.found && !blackbox.output.contains("No module named")) {
        ASSERT_EQ(blackbox.exitCode, 0) << blackbox.output.constData();
        const QJsonObject modules = QJsonDocument::fromJson(blackbox.output).object()["modules"].toObject();
        // Compares the whole list of keys, so a module slipped in by text 4 would be noticed.
        EXPECT_EQ(modules.keys(), QStringList{ExportText::kBlackboxModule});
        const QJsonObject http = modules[ExportText::kBlackboxModule].toObject()["http"].toObject();
        if (c.field == Field::MustContain) {
            // After the YAML is parsed, the rule must equal the pattern made from the text, which
            // shows that quoting neither lost nor added anything.
            EXPECT_EQ(http["fail_if_body_not_matches_regexp"].toArray()[0].toString(),
                      ExportText::Pattern(c.text, false, false, true));
        }
        if (c.field == Field::MustNotContain) {
            EXPECT_EQ(http["fail_if_body_matches_regexp"].toArray()[0].toString(),
                      ExportText::Pattern(c.text, false, false, true));
        }
        for (const char* name : {"tavisent-prometheus.yml", "tavisent-rules.yml", "tavisent-gatus.yaml"}) {
            const ToolRun y = YamlAsJson(file(name));
            EXPECT_EQ(y.exitCode, 0) << name << y.output.constData();
        }
        const QJsonObject gatus =
            QJsonDocument::fromJson(YamlAsJson(file("tavisent-gatus.yaml")).output).object();
        // One endpoint and one scrape job, however many lines the text has.
        EXPECT_EQ(gatus["endpoints"].toArray().size(), 1);
        const QJsonObject prometheus =
            QJsonDocument::fromJson(YamlAsJson(file("tavisent-prometheus.yml")).output).object();
        EXPECT_EQ(prometheus["scrape_configs"].toArray().size(), 1);
        EXPECT_EQ(prometheus["rule_files"].toArray(),
                  QJsonArray{QString::fromLatin1(ExportText::kRulesFile)});
    }
    if (Installed("promtool")) {
        const ToolRun run = RunTool("promtool", {"check", "config", file("tavisent-prometheus.yml")});
        EXPECT_EQ(run.exitCode, 0) << run.output.constData();
    }
    if (Installed("prometheus-blackbox-exporter")) {
        const ToolRun run = RunTool("prometheus-blackbox-exporter",
                                    {"--config.check", "--config.file=" + file("tavisent-blackbox.yml")});
        EXPECT_EQ(run.exitCode, 0) << run.output.constData();
    }

    // The engines: exactly the objects of ours.
    if (Installed("icinga2")) {
        const ToolRun run = IcingaCheck(sb.Root() + "/icinga", file("tavisent-icinga2.conf"));
        EXPECT_EQ(run.exitCode, 0) << run.output.constData()
                                   << Sandbox::ReadAll(file("tavisent-icinga2.conf")).constData();
        // Text 5 closes the current object and defines a CheckCommand of its own. Had it worked,
        // there would be 2.
        EXPECT_EQ(IcingaInstantiated(run.output, "CheckCommand"), 1) << run.output.constData();
        EXPECT_EQ(IcingaInstantiated(run.output, "Service"), 1);
        EXPECT_EQ(IcingaInstantiated(run.output, "Host"), 1);
        EXPECT_EQ(IcingaInstantiated(run.output, "User"), 1);
    }
    if (Installed("nagios4")) {
        const ToolRun run = NagiosCheck(sb.Root() + "/nagios", file("tavisent-nagios.cfg"));
        EXPECT_EQ(run.exitCode, 0) << run.output.constData()
                                   << Sandbox::ReadAll(file("tavisent-nagios.cfg")).constData();
        // The export itself defines two commands. A "define command" that got out of its string,
        // as text 6 attempts, would add another or spoil the file.
        EXPECT_EQ(NagiosChecked(run.output, "commands"), 2) << run.output.constData();
        EXPECT_EQ(NagiosChecked(run.output, "services"), 1);
        EXPECT_EQ(NagiosChecked(run.output, "hosts"), 1);
    }
}

// Gives names like MustContain_3, which are unique because a field meets each text once.
INSTANTIATE_TEST_SUITE_P(Texts, Injection, ::testing::ValuesIn(cases()), [](const auto& info) {
    return info.param.fieldName + "_" + std::to_string(info.param.index);
});

TEST(ExportRefusal, SaysWhatCannotBeExported)
{
    const std::pair<ExportSite, const char*> rows[] = {
        {Site(QString()), "the site's address is empty"},
        {Site(QStringLiteral("ftp://example.org/")), "is not an http or https address"},
        {Site(QStringLiteral("http://exa mple.org/")), "is not an http or https address"},
        {[] {
             // An address without a scheme is accepted, so the complaint has to be about the
             // exporter, whose port is missing.
             ExportSite s = Site(QStringLiteral("example.org"));
             s.exporterAddress = QStringLiteral("localhost");
             return s;
         }(),
         "is not HOST:PORT"},
        {[] {
             ExportSite s = Site(QStringLiteral("example.org"));
             s.mustContain = QStringLiteral("(unclosed");
             // Marks the text as a pattern. The unclosed parenthesis matters for that reason
             // alone.
             s.contentRegex = true;
             return s;
         }(),
         "is not a regular expression"},
    };
    for (const auto& [site, words] : rows) {
        const Result<void> ok = CheckExportSite(site);
        // The reason is read only once the refusal is certain.
        ASSERT_FALSE(ok) << words;
        EXPECT_TRUE(ok.why().contains(QLatin1String(words))) << ok.why().toStdString();
    }
}
