/*
 * The built program is run as a child process with its export options, and its exit code, its
 * output and the files in the folder are examined. Every test starts from a fresh export folder
 * and a settings file beside it. Together the tests cover a full export, replacing files with and
 * without force, links in the way, the exporter's address and the reasons for a refusal.
 */
#include "monitor/outbound/ExportText.h"
#include "tests/common/Sandbox.h"
#include "tests/monitor/outbound/ExportTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace
{

struct CommandRun {
    // Stays -1 when the program did not finish or crashed, which no test expects, so such a run
    // cannot pass for a refusal with 1 or 2.
    int exitCode = -1;
    QByteArray out, err;
};

// The program as a user runs it, with no display to be had.
CommandRun tavisent(const QStringList& arguments)
{
    QProcess p;
    // A copy of this process's environment: the display variables are removed for the child alone.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVISENT_BIN_DIR "/Tavisent"), arguments);
    CommandRun run;
    // On a timeout the child is killed and then waited for, so that it does not outlive the test.
    // The run returned has no output.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

class ExportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = ExportTools::OwnFolder(sb.Root() + "/export");
        settings = sb.Root() + "/site.ini";
        // The numbers are found again in the exported files: CheckMinutes=5 as "every 5 cycles"
        // for monit, FailuresBeforeAlert=2 as Icinga's max_check_attempts.
        Sandbox::WriteAll(settings,
                          "[Settings]\nWebSite=https://shop.example.org/cart\nCheckMinutes=5\nFailMinutes=2\n"
                          "SendEmail=1\n[Alert]\nEmail=ops@example.org\n[Options]\nFailuresBeforeAlert=2\n"
                          "MustContain=Welcome\n");
    }
    // Reads an exported file by its bare name from the export folder.
    QByteArray file(const char* name) const { return Sandbox::ReadAll(folder + "/" + name); }

    Sandbox sb;
    QString folder;
    QString settings;
};

} // namespace

TEST_F(ExportCommand, WritesTheFilesWithoutADisplay)
{
    const CommandRun run = tavisent({"--export", folder, "--settings", settings});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // One line of output for each of the seven files, each with the full path, as the loop below
    // checks.
    EXPECT_EQ(run.out.count('\n'), 7) << run.out.constData();
    for (const char* name :
         {"tavisent-blackbox.yml", "tavisent-prometheus.yml", "tavisent-rules.yml", "tavisent-monit.conf",
          "tavisent-gatus.yaml", "tavisent-icinga2.conf", "tavisent-nagios.cfg"})
        EXPECT_TRUE(run.out.contains(QDir(folder).filePath(QLatin1String(name)).toUtf8())) << name;
    // The settings file's rules, and the engines run this program's check with that file.
    EXPECT_TRUE(file("tavisent-monit.conf").contains("every 5 cycles"));
    EXPECT_TRUE(file("tavisent-monit.conf").contains("    alert ops@example.org\n"));
    EXPECT_TRUE(file("tavisent-blackbox.yml").contains("follow_redirects: true"));
    // The engines start the check from a folder of their own choosing, so the path they are given
    // has to be absolute.
    const QString program = QFileInfo(QStringLiteral(TAVISENT_BIN_DIR "/Tavisent")).absoluteFilePath();
    EXPECT_TRUE(file("tavisent-icinga2.conf")
                    .contains("command = [ \"" + program.toUtf8() + "\", \"--check\", \"--settings\", \"" +
                              settings.toUtf8() + "\" ]"))
        << file("tavisent-icinga2.conf").constData();
    EXPECT_TRUE(
        file("tavisent-nagios.cfg")
            .contains("'" + program.toUtf8() + "' '--check' '--settings' '" + settings.toUtf8() + "'"));
    EXPECT_TRUE(file("tavisent-icinga2.conf").contains("max_check_attempts = 2"));
}

TEST_F(ExportCommand, ReplacesFilesOnlyWhenForced)
{
    ASSERT_EQ(tavisent({"--export", folder, "--settings", settings}).exitCode, 0);
    // Changes one of the files just written, to see whether the next export leaves it alone.
    Sandbox::WriteAll(folder + "/tavisent-gatus.yaml", "mine\n");
    const CommandRun again = tavisent({"--export", folder, "--settings", settings});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("already in")) << again.err.constData();
    EXPECT_TRUE(again.err.contains("--force replaces them")) << again.err.constData();
    // The refused export left the changed file as it was. With --force the same file is replaced,
    // which its first line shows.
    EXPECT_EQ(file("tavisent-gatus.yaml"), "mine\n");
    const CommandRun forced = tavisent({"--export", folder, "--settings", settings, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.constData();
    EXPECT_TRUE(file("tavisent-gatus.yaml").startsWith("# Written by Tavisent's Export."));
}

TEST_F(ExportCommand, NeverWritesThroughALink)
{
    const QString elsewhere = sb.Root() + "/elsewhere.conf";
    Sandbox::WriteAll(elsewhere, "keep me\n");
    // The link bears the name of one of the export's files and points outside the folder.
    ASSERT_TRUE(QFile::link(elsewhere, folder + "/tavisent-monit.conf"));
    // Force replaces plain files but gives no leave to follow a link, so both runs must end the
    // same way.
    for (const QStringList& args : {QStringList{"--export", folder, "--settings", settings},
                                    QStringList{"--export", folder, "--settings", settings, "--force"}}) {
        const CommandRun run = tavisent(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("is a link or not a plain file")) << run.err.constData();
    }
    EXPECT_EQ(Sandbox::ReadAll(elsewhere), "keep me\n");
    // The link itself is still there, neither replaced nor removed.
    EXPECT_TRUE(QFileInfo(folder + "/tavisent-monit.conf").isSymLink());
    // The refusal comes before the writing: this file, which has nothing in its way, was not
    // written either.
    EXPECT_FALSE(QFile::exists(folder + "/tavisent-blackbox.yml"));
}

TEST_F(ExportCommand, TakesTheExportersAddress)
{
    ASSERT_EQ(tavisent({"--export", folder, "--settings", settings, "--exporter", "10.0.0.5:9115"}).exitCode,
              0);
    EXPECT_TRUE(file("tavisent-prometheus.yml").contains("replacement: \"10.0.0.5:9115\"\n"));
    // Passes --force because the first run filled the folder. Without it the files already there
    // would be a second reason to refuse.
    const CommandRun bad =
        tavisent({"--export", folder, "--settings", settings, "--exporter", "10.0.0.5", "--force"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("is not HOST:PORT")) << bad.err.constData();
}

TEST_F(ExportCommand, SaysWhyNothingWasWritten)
{
    // Exit code 2 is for a command line that cannot be understood, 1 for an export that was
    // understood but could not be done.
    const struct {
        QStringList args;
        int exitCode;
        const char* words;
    } rows[] = {
        {{"--export", folder, "--settings", sb.Root() + "/none.ini"}, 1, "is not there"},
        {{"--export"}, 2, "Missing value"},
        {{"--export", folder, "--settings", settings, "--bogus"}, 2, "bogus"},
        {{"--export", sb.Root() + "/no-such-folder", "--settings", settings}, 1, "cannot be opened"},
    };
    for (const auto& row : rows) {
        const CommandRun run = tavisent(row.args);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.args.join(' ').toStdString() << run.err.constData();
        EXPECT_TRUE(run.err.contains(row.words)) << run.err.constData();
        // Standard output is for the paths of written files, so a refused run leaves it empty and
        // gives its reason on standard error.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
    }
    // Another's folder, or one others may write to, holds no files of ours.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther |
                                      QFile::ReadOther | QFile::ExeOther);
    // The folder is still empty, as the runs above were all refused, so its permissions are the
    // one thing in the way.
    const CommandRun open = tavisent({"--export", folder, "--settings", settings});
    EXPECT_EQ(open.exitCode, 1);
    EXPECT_TRUE(open.err.contains("may be written by others")) << open.err.constData();
}
