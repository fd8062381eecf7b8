/*
 * Checks where the program keeps its logs, in three layers: LogFolderFor as a rule that gets its
 * whole input as arguments, ChooseLogFolder on real folders inside a Sandbox, and the frmTavisent
 * window that writes the log or reports that it cannot. LogFolderChoiceTest holds the sandbox and
 * the helpers that shape it, and the later fixtures build on it. The program folder, HOME and
 * XDG_STATE_HOME belong to the whole process, so a test sets them before it calls ChooseLogFolder
 * or Form_Load, and a test that changes HOME puts it back before its checks.
 */
#include "platform/core/LogFolder.h"
#include "monitor/window/frmTavisent.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/ui/MsgBox.h"
#include "tests/common/FormDriver.h"
#include "tests/common/Sandbox.h"
#include "tests/common/StderrCapture.h"
#include "tests/install/WindowWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// programFolderIsTheUsers says whether the logs may stay beside the program. It is a plain flag
// here, so the rule can be tested without a real folder.
struct RuleRow {
    const char* name;
    bool programFolderIsTheUsers;
    const char* stateHome;
    const char* expected;
};

class LogFolderRule : public ::testing::TestWithParam<RuleRow>
{
};

TEST_P(LogFolderRule, ChoosesTheFolder)
{
    const RuleRow& row = GetParam();
    // The program folder and the home are the same for the whole table; only the flag and the
    // state home vary. With false and an empty state home the answer is built from the home:
    // /home/ann plus /.local/state/Tavisent.
    EXPECT_EQ(LogFolderFor("/opt/build/bin", row.programFolderIsTheUsers, QString::fromUtf8(row.stateHome),
                           "/home/ann"),
              QString::fromUtf8(row.expected));
}

// A relative state home such as "st" is treated like an unset one, and the slash at the end of
// /var/st/ is not doubled in the result. The last argument makes the row's name part of the test's
// name, so names must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Rows, LogFolderRule,
    ::testing::Values(RuleRow{"WritableProgramFolder", true, "/home/ann/.st", "/opt/build/bin"},
                      RuleRow{"ReadOnlyProgramFolder", false, "/home/ann/.st", "/home/ann/.st/Tavisent"},
                      RuleRow{"StateHomeUnset", false, "", "/home/ann/.local/state/Tavisent"},
                      RuleRow{"StateHomeRelativeCountsAsUnset", false, "st",
                              "/home/ann/.local/state/Tavisent"},
                      RuleRow{"StateHomeWithTrailingSlash", false, "/var/st/", "/var/st/Tavisent"}),
    [](const ::testing::TestParamInfo<RuleRow>& info) { return std::string(info.param.name); });

// The rule applied to real folders: the sandbox's program folder, an installed tree beside it, a state
// home that cannot exist.
class LogFolderChoiceTest : public ::testing::Test
{
protected:
    // An installed tree: the program in <prefix>/bin, its components in <prefix>/libexec/tavisent.
    QString installedTree()
    {
        // bin stays writable here, so it is the libexec/tavisent folder beside it, not a missing
        // permission, that sends the logs to the state folder. bin must exist as well, because one
        // test expects the logs to fall back to it.
        const QString prefix = sb.Root() + "/prefix";
        QDir().mkpath(prefix + "/bin");
        Sandbox::WriteAll(prefix + "/libexec/tavisent/scrrun.dll", "not loaded here");
        SetProgramFolder(prefix + "/bin");
        return prefix;
    }
    // A state home below a plain file: no folder can ever be made there.
    QString impossibleStateHome()
    {
        // Making a folder below a plain file fails with ENOTDIR even for root, whom mode bits
        // would not stop.
        Sandbox::WriteAll(sb.Root() + "/plain-file", "x");
        const QString home = sb.Root() + "/plain-file/state";
        qputenv("XDG_STATE_HOME", home.toLocal8Bit());
        return home;
    }
    Sandbox sb;
};

TEST_F(LogFolderChoiceTest, AWritableBuildFolderKeepsTheLogsBesideTheProgram)
{
    const LogFolderChoice choice = ChooseLogFolder();
    EXPECT_EQ(choice.folder, sb.ProgramFolder());
    EXPECT_TRUE(choice.problem.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(sb.StateHome())) << "nothing is made in the state folder";
}

TEST_F(LogFolderChoiceTest, AnInstalledTreeKeepsTheLogsInTheUsersStateFolderWithUserOnlyAccess)
{
    installedTree();
    const LogFolderChoice choice = ChooseLogFolder();
    EXPECT_EQ(choice.folder, sb.StateHome() + "/Tavisent");
    EXPECT_TRUE(choice.problem.isEmpty()) << choice.problem.toStdString();
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(choice.folder).constData(), &st), 0);
    // The mask drops the file type bits: a folder's 040700 leaves 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(LogFolderChoiceTest, AReadOnlyProgramFolderKeepsTheLogsInTheUsersStateFolder)
{
    QFile::setPermissions(sb.ProgramFolder(), QFile::ReadOwner | QFile::ExeOwner);
    // access() asks the system instead of reading the mode bits, so it still says yes to root. The
    // test would then expect a fallback that cannot happen, and it is skipped.
    const bool stillWritable = ::access(QFile::encodeName(sb.ProgramFolder()).constData(), W_OK) == 0;
    if (stillWritable) {
        QFile::setPermissions(sb.ProgramFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running as root: a folder's mode bits do not stop root writing it";
    }
    const LogFolderChoice choice = ChooseLogFolder();
    // The write permission comes back before the checks, whatever they find.
    QFile::setPermissions(sb.ProgramFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(choice.folder, sb.StateHome() + "/Tavisent");
    EXPECT_TRUE(choice.problem.isEmpty());
}

TEST_F(LogFolderChoiceTest, AnUnsetStateHomeMeansTheHomesLocalState)
{
    installedTree();
    const QByteArray oldHome = qgetenv("HOME");
    // HOME moves into the sandbox first, because ChooseLogFolder really makes the folder it picks
    // and must not make it in the tester's own home.
    qputenv("HOME", (sb.Root() + "/home").toLocal8Bit());
    qunsetenv("XDG_STATE_HOME");
    const LogFolderChoice choice = ChooseLogFolder();
    qputenv("HOME", oldHome);
    EXPECT_EQ(choice.folder, sb.Root() + "/home/.local/state/Tavisent");
    EXPECT_TRUE(QFileInfo(choice.folder).isDir());
}

TEST_F(LogFolderChoiceTest, NeitherFolderWritableNamesTheFolderAndTheReason)
{
    SetProgramFolder(sb.Root() + "/gone/bin"); // a folder that does not exist cannot be written
    const QString home = impossibleStateHome();
    const LogFolderChoice choice = ChooseLogFolder();
    EXPECT_EQ(choice.folder, home + "/Tavisent");
    // The message must hold the folder and the system's text for ENOTDIR, asked from strerror so
    // that no wording is fixed here.
    EXPECT_TRUE(choice.problem.contains(home)) << choice.problem.toStdString();
    EXPECT_TRUE(choice.problem.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR))))
        << choice.problem.toStdString();
}

TEST_F(LogFolderChoiceTest, AnInstalledTreeTheUserMayWriteStillKeepsAHistoryWhenTheStateFolderFails)
{
    // Unlike in the test above, bin exists and can be written. The state folder is tried first,
    // and after its failure bin takes the logs with no problem reported.
    const QString prefix = installedTree();
    impossibleStateHome();
    const LogFolderChoice choice = ChooseLogFolder();
    EXPECT_EQ(choice.folder, prefix + "/bin");
    EXPECT_TRUE(choice.problem.isEmpty());
}

// said is the reason expected after the folder's name in the message on stderr.
struct ForeignRow {
    const char* name;
    mode_t mode;
    uid_t owner; // 0: the user running the test
    const char* said;
};

// LogFolderChoiceTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ForeignStateFolder : public LogFolderChoiceTest, public ::testing::WithParamInterface<ForeignRow>
{
};

// A state folder another user owns or others may write is passed over for the default one, and said
// once; the logs never go into it.
TEST_P(ForeignStateFolder, IsPassedOverForTheNextFolderAndSaidOnce)
{
    const ForeignRow& row = GetParam();
    if (row.owner != 0 && ::geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user takes root";
    }
    installedTree();
    const QString foreign = sb.Root() + "/shared-state/Tavisent";
    ASSERT_TRUE(QDir().mkpath(foreign));
    // The mode a folder gets from mkpath depends on the umask, so the row's mode is set
    // explicitly.
    ASSERT_EQ(::chmod(QFile::encodeName(foreign).constData(), row.mode), 0);
    if (row.owner != 0) {
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), row.owner, row.owner), 0);
    }
    qputenv("XDG_STATE_HOME", (sb.Root() + "/shared-state").toLocal8Bit());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", (sb.Root() + "/home").toLocal8Bit());
    LogFolderChoice first, second;
    QByteArray said;
    {
        // Both calls share one capture, which ends with this block, before the checks below can
        // print failures of their own.
        StderrCapture capture(sb.Root() + "/stderr");
        first = ChooseLogFolder();
        second = ChooseLogFolder();
        said = capture.Text();
    }
    qputenv("HOME", oldHome);
    EXPECT_EQ(first.folder, sb.Root() + "/home/.local/state/Tavisent");
    EXPECT_TRUE(first.problem.isEmpty()) << first.problem.toStdString();
    EXPECT_EQ(second.folder, first.folder);
    EXPECT_EQ(said.count("the logs are not kept in " + QFile::encodeName(foreign) + ": " + row.said), 1)
        << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForeignStateFolder,
    ::testing::Values(ForeignRow{"OpenToEveryone", 0777, 0, "others may write it (mode 0777)"},
                      ForeignRow{"OpenToItsGroup", 0770, 0, "others may write it (mode 0770)"},
                      ForeignRow{"AnotherUsers", 0755, 65534, "it belongs to uid 65534, not to you"}),
    [](const ::testing::TestParamInfo<ForeignRow>& info) { return std::string(info.param.name); });

// The window: where the logs go, and the one box when they can go nowhere.
class LogFolderWindow : public LogFolderChoiceTest
{
protected:
    // Built after the base's sandbox and destroyed before it. world must stand above boxes, which
    // is a reference into it.
    WindowWorld world;
    QStringList& boxes = world.boxes;
};

TEST_F(LogFolderWindow, InstalledTheEventLogIsWrittenInTheStateFolder)
{
    const QString prefix = installedTree();
    frmTavisent form;
    ASSERT_TRUE(form.Form_Load());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(sb.StateHome() + "/Tavisent/Tavisent.log"));
    EXPECT_FALSE(QFileInfo::exists(prefix + "/bin/Tavisent.log"));
    form.close();
}

TEST_F(LogFolderWindow, NeitherWritableSaysSoOnceAndTheJobStillRuns)
{
    SetProgramFolder(sb.Root() + "/gone/bin");
    const QString home = impossibleStateHome();
    frmTavisent form;
    ASSERT_TRUE(form.Form_Load());
    // Stops the test when no box came, since boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(home + "/Tavisent")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QString::fromLocal8Bit(std::strerror(ENOTDIR)))) << boxes[0].toStdString();

    const FormDriver ui(&form);
    // button(0) is Start, and button(1) becoming enabled is the sign that the job runs. Both
    // clicks happen while the log has no place, so a box shown per failed entry would raise the
    // count above 1.
    ui.button(0)->click();
    EXPECT_TRUE(ui.button(1)->isEnabled()) << "Start still starts the job";
    ui.button(1)->click();
    EXPECT_EQ(boxes.size(), 1) << "the box comes once, not for every entry the log cannot take";
    form.close();
}

} // namespace
