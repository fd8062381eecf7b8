/*
 * The exported Icinga and Nagios files are loaded by the real engines, and the check command each
 * engine understood is then run. The program in that command is a small script that prints its
 * arguments, so quoting that goes wrong anywhere between export and start shows up as a different
 * list. Program and settings file have names full of spaces, quotes, dollars and semicolons. A
 * test is skipped where its engine is not installed.
 */
#include "monitor/outbound/ExportText.h"
#include "tests/common/Sandbox.h"
#include "tests/monitor/outbound/ExportTools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace ExportTools;

namespace
{

// What the program was started with, one argument a line.
QStringList printed(QProcess& p)
{
    // Must follow start. Output ends in a line feed, so "a\nb\n" splits into "a", "b" and an empty
    // string, which is removed. An argument with a line break in it would count as two.
    p.waitForFinished(10000);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The check command as icinga2 read it, from the objects it wrote while checking the configuration
// (netstrings of JSON).
QStringList icingaCommand(const QString& cacheFile, const QString& name)
{
    const QByteArray d = Sandbox::ReadAll(cacheFile);
    qsizetype i = 0;
    while (i < d.size()) {
        const qsizetype colon = d.indexOf(':', i);
        if (colon < 0)
            break;
        // The digits before the colon give the length of the JSON in bytes, so the text is cut as
        // bytes and not searched for an end.
        const qsizetype n = d.mid(i, colon - i).toLongLong();
        const QJsonObject o = QJsonDocument::fromJson(d.mid(colon + 1, n)).object();
        // Steps over the colon, the JSON and the one byte that closes it. With "12:" at offset 0
        // the colon is at 2, the JSON fills 3 to 14 and the next record starts at 16.
        i = colon + 1 + n + 1;
        if (o["type"].toString() == "CheckCommand" && o["name"].toString() == name) {
            QStringList argv;
            for (const auto& a : o["properties"].toObject()["command"].toArray())
                argv << a.toString();
            return argv;
        }
    }
    // Empty when no command of that name was found, which the caller asserts against.
    return {};
}

class ExportEngines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A program and a settings file at names the shell and the engines' syntax would read as more
        // than names.
        const QString programFolder = sb.Root() + "/it's $HOME; \"x\" `id` & y";
        QDir().mkpath(programFolder);
        program = programFolder + "/print";
        // Prints every argument on a line of its own, which is what printed() takes apart again.
        Sandbox::WriteAll(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Just a name to be handed through: the script prints it and does not open it.
        settings = sb.Root() + "/a b/$x;y 'z' $(id).ini";
        ExportSite site = Site(QStringLiteral("http://example.org/"));
        site.program = program;
        site.settingsFile = settings;
        folder = OwnFolder(sb.Root() + "/out");
        const Result<QStringList> written = WriteExportFiles(folder, site);
        // A fatal failure in SetUp keeps the test body from running on files that were not
        // written.
        ASSERT_TRUE(written) << written.why().toStdString();
        // The name the export gives its objects, by which the tests find the command in what the
        // engine wrote.
        name = ExportText::ObjectName(site);
    }
    // The arguments without the program, since the script prints "$@", which leaves its own name
    // out.
    QStringList expected() const { return {"--check", "--settings", settings}; }

    Sandbox sb;
    QString program, settings, folder, name;
};

} // namespace

// Icinga runs the command array without a shell, its macros resolved: "$$" is a "$".
TEST_F(ExportEngines, IcingaRunsTheCheckWithTheProgramAndSettingsAsGiven)
{
    if (!Installed("icinga2"))
        GTEST_SKIP() << "icinga2 is not installed";
    const QString root = sb.Root() + "/icinga";
    const ToolRun run = IcingaCheck(root, folder + "/tavisent-icinga2.conf");
    ASSERT_EQ(run.exitCode, 0) << run.output.constData();
    QStringList argv = icingaCommand(root + "/cache/icinga2.debug", name);
    ASSERT_FALSE(argv.isEmpty()) << run.output.constData();
    // The recorded command still has its macros unresolved, so "$$HOME" is turned into "$HOME"
    // here as Icinga would do before the start.
    for (QString& a : argv)
        a.replace(QStringLiteral("$$"), QStringLiteral("$"));
    EXPECT_EQ(argv.first(), program);
    QProcess p;
    // Started from a list, so no shell gets to read the names.
    p.start(argv.first(), argv.mid(1));
    EXPECT_EQ(printed(p), expected());
}

// Nagios hands the command line to the shell once its macros are resolved ("$$" a "$").
TEST_F(ExportEngines, NagiosRunsTheCheckWithTheProgramAndSettingsAsGiven)
{
    if (!Installed("nagios4"))
        GTEST_SKIP() << "nagios4 is not installed";
    const QString root = sb.Root() + "/nagios";
    const ToolRun run = NagiosCheck(root, folder + "/tavisent-nagios.cfg");
    ASSERT_EQ(run.exitCode, 0) << run.output.constData();
    const QString objects = QString::fromUtf8(Sandbox::ReadAll(root + "/objects.precache"));
    // Nagios writes its objects as tab-separated lines. The name is escaped because it is put into
    // a pattern, and the group takes the rest of the command line as it is.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("command_name\\t%1\\n\\tcommand_line\\t([^\\n]*)\\n")
                               .arg(QRegularExpression::escape(name)))
            .match(objects);
    ASSERT_TRUE(m.hasMatch()) << objects.toStdString();
    QString line = m.captured(1);
    line.replace(QStringLiteral("$$"), QStringLiteral("$"));
    QProcess p;
    // Here the shell must undo the quoting. That the script runs at all shows the program's name
    // survived, and its output shows the arguments did.
    p.start(QStringLiteral("/bin/sh"), {"-c", line});
    EXPECT_EQ(printed(p), expected()) << line.toStdString();
}
