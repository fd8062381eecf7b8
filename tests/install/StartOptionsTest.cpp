/*
 * Checks the options for starting at login and for resuming the job, from the text of the entry's
 * Exec line up to the whole window. AutostartExec is tested by itself, ApplyStartAtLogin against
 * files in a Sandbox, and then frmTavisent with settings stored beforehand. Where the entry cannot
 * be written, the reason must reach the caller in a Result. Window tests that need settings call
 * store() first and started() second, because the window acts on the options while it starts.
 */
#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/LoginStart.h"
#include "monitor/window/AlertOptionsDialog.h"
#include "monitor/window/frmTavisent.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "tests/common/FormDriver.h"
#include "tests/common/ModalWatchdog.h"
#include "tests/common/Sandbox.h"
#include "tests/install/WindowWorld.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// program is a path below a temporary folder, and @DIR@ in expected stands for that folder, whose
// name is known only when the test runs.
struct ExecRow {
    const char* name;
    const char* program;
    bool onPath;
    const char* expected;
};

class AutostartExecLine : public ::testing::TestWithParam<ExecRow>
{
};

// The rule needs real files to compare: the program and, when it is on the PATH, the same file found.
TEST_P(AutostartExecLine, NamesTheProgram)
{
    const ExecRow& row = GetParam();
    QTemporaryDir dir;
    const QString program = dir.path() + QString::fromUtf8(row.program);
    Sandbox::WriteAll(program, "#!/bin/sh\n");
    const QString expected = QString::fromUtf8(row.expected).replace("@DIR@", dir.path());
    // The second argument is the file found on the PATH, empty when there is none. In the row
    // where it is the program itself the line holds the bare name; in the others it holds the full
    // path.
    EXPECT_EQ(AutostartExec(program, row.onPath ? program : QString()), expected);
}

// A blank makes the path quoted. Inside the quotes a double quote and a dollar sign take a
// backslash, and the escaping of desktop entry strings doubles that backslash, so a"b$c is written
// as a\\"b\\$c. A percent sign would start a field code there, so it is written twice, but it
// needs no quotes.
INSTANTIATE_TEST_SUITE_P(
    Rows, AutostartExecLine,
    ::testing::Values(ExecRow{"OnThePath", "/bin/Tavisent", true, "Tavisent --minimized"},
                      ExecRow{"NotOnThePath", "/bin/Tavisent", false, "@DIR@/bin/Tavisent --minimized"},
                      ExecRow{"ABlankInThePath", "/my apps/Tavisent", false,
                              "\"@DIR@/my apps/Tavisent\" --minimized"},
                      ExecRow{"QuotesAndDollars", "/a\"b$c/Tavisent", false,
                              "\"@DIR@/a\\\\\"b\\\\$c/Tavisent\" --minimized"},
                      ExecRow{"APercentSign", "/100%/Tavisent", false, "@DIR@/100%%/Tavisent --minimized"}),
    [](const ::testing::TestParamInfo<ExecRow>& info) { return std::string(info.param.name); });

class StartAtLogin : public ::testing::Test
{
protected:
    // The path is spelled out instead of asked from AutostartEntryPath(), so a changed folder or
    // name shows up as a failure.
    QString entry() const { return sb.Root() + "/config/autostart/org.tavisent.tavisent.desktop"; }
    Sandbox sb;
};

TEST_F(StartAtLogin, TheEntryIsWrittenAndRemovedWithItsOption)
{
    ASSERT_TRUE(ApplyStartAtLogin(true));
    EXPECT_EQ(AutostartEntryPath(), entry());
    const QByteArray text = Sandbox::ReadAll(entry());
    // The line break before Exec proves that the key starts a line, and the one after --minimized
    // that the option ends it.
    EXPECT_TRUE(text.contains("\nExec=")) << text.toStdString();
    EXPECT_TRUE(text.contains(" --minimized\n")) << text.toStdString();
    ASSERT_TRUE(ApplyStartAtLogin(false));
    EXPECT_FALSE(QFileInfo::exists(entry()));
}

TEST_F(StartAtLogin, OffWithNoEntryWritesNothing)
{
    ASSERT_TRUE(ApplyStartAtLogin(false));
    // Even the autostart folder must not appear, not just the entry.
    EXPECT_FALSE(QFileInfo::exists(sb.Root() + "/config/autostart"));
}

TEST_F(StartAtLogin, TheEntryPassesTheDesktopEntryValidator)
{
    ASSERT_TRUE(ApplyStartAtLogin(true));
    QProcess validate;
    validate.start("desktop-file-validate", {entry()});
    ASSERT_TRUE(validate.waitForFinished(30000)) << "desktop-file-validate (desktop-file-utils) did not run";
    // A message after << is built only when its check fails, so on success the validator's output
    // is still unread for the next check, which rejects mere warnings too.
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    EXPECT_EQ(validate.readAllStandardOutput().trimmed(), QByteArray()) << "no complaint at all";
}

// why completes the sentence that begins with the entry's path and "cannot be written: it".
struct PlantedEntry {
    const char* name;
    bool fifo; // else a link to a file of the user's elsewhere
    const char* why;
};

class StartAtLoginOverAPlantedEntry : public StartAtLogin, public ::testing::WithParamInterface<PlantedEntry>
{
};

// What stands at the entry's name is neither followed nor waited on: the option fails with the reason,
// and a link's target is left as it was.
TEST_P(StartAtLoginOverAPlantedEntry, IsRefusedWithTheReasonAndLeftAsItWas)
{
    const PlantedEntry& row = GetParam();
    ASSERT_TRUE(QDir().mkpath(sb.Root() + "/config/autostart"));
    // PlantAt returns the path of the user's file that must survive; its content is read again at
    // the end.
    const QString victim = sb.PlantAt(entry(), row.fifo);
    ASSERT_FALSE(victim.isEmpty());
    QElapsedTimer took;
    took.start();
    const Result<void> applied = ApplyStartAtLogin(true);
    // Opening a FIFO for writing can block until a reader comes, so a call that takes two seconds
    // or more counts as having waited.
    EXPECT_LT(took.elapsed(), 2000);
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.why(), entry() + " cannot be written: it " + row.why);
    EXPECT_EQ(Sandbox::ReadAll(victim), "the user's own file\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StartAtLoginOverAPlantedEntry,
    ::testing::Values(PlantedEntry{"ALinkToAnotherFile", false, "is a link, which is not followed"},
                      PlantedEntry{"AFifo", true, "is not a regular file"}),
    [](const ::testing::TestParamInfo<PlantedEntry>& info) { return std::string(info.param.name); });

// The user's configuration home read-only: the start-at-login entry and the settings say so, with the
// system's reason, not that some folder does not exist. Root writes through mode bits, so as root the
// home is a read-only file system, in a mount namespace of a process of its own.
TEST_F(StartAtLogin, AReadOnlyConfigurationHomeIsReportedWithItsReason)
{
    const QString home = sb.Root() + "/config";
    ASSERT_TRUE(QDir().mkpath(home));
    // Answers with a bool because the root branch calls it in a child process, where a failed
    // EXPECT would not reach the parent's result. What it prints on stderr is what the parent
    // matches.
    auto check = [&](const char* reason) {
        const Result<void> entry = ApplyStartAtLogin(true);
        const bool entryRight = !entry && entry.why().contains(QLatin1String(reason)) &&
                                !entry.why().contains(QLatin1String("No such file"));
        SettingsStore store(home + "/Tavisent");
        store.SaveSetting("Tavisent", "Settings", "WebSite", "http://typed/");
        // The failure shows when the value has to reach the disk, so the reason is taken from
        // Flush.
        const Result<void> saved = store.Flush();
        const bool savedRight = !saved && saved.why().contains(QLatin1String(reason)) &&
                                !saved.why().contains(QLatin1String("No such file"));
        std::fprintf(stderr, "entry: %s\nsettings: %s\n", qPrintable(entry.why()), qPrintable(saved.why()));
        return entryRight && savedRight;
    };
    if (::geteuid() != 0) {
        // 0555 takes the write permission from the owner; the mode is put back before the early
        // return.
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0555), 0);
        EXPECT_TRUE(check(std::strerror(EACCES)));
        ::chmod(QFile::encodeName(home).constData(), 0755);
        return;
    }
    // In this style the child starts the test program afresh and runs this test up to EXPECT_EXIT
    // again, instead of going on as a copy of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child takes a mount namespace of its own, makes the mounts private and then puts a
    // read-only tmpfs over the home. Without the private step the new mount could spread to the
    // rest of the system. The parent requires both exit code 0 and one of the two texts on stderr.
    EXPECT_EXIT(
        {
            const QByteArray at = QFile::encodeName(home);
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", at.constData(), "tmpfs", MS_RDONLY, nullptr) != 0) {
                // Where the system forbids these calls the child says so and leaves with 0; the
                // second half of the pattern accepts that text.
                std::fprintf(stderr, "no read-only file system can be made here: %s\n", std::strerror(errno));
                std::_Exit(0);
            }
            std::_Exit(check(std::strerror(EROFS)) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "entry: .*Read-only file system|no read-only file system can be made");
}

TEST_F(StartAtLogin, AnEntryThatCannotBeWrittenSaysWhy)
{
    // With a file at the folder's name the folder cannot be made, whatever rights the user has.
    Sandbox::WriteAll(sb.Root() + "/config/autostart", "a file where the folder should be");
    const Result<void> applied = ApplyStartAtLogin(true);
    EXPECT_FALSE(applied);
    EXPECT_TRUE(applied.why().contains(entry())) << applied.why().toStdString();
}

// The window at start: the stored options decide the entry, the tray and the resumed job.
class StartOptionsWindow : public ::testing::Test
{
protected:
    // The first part of key is the section and the rest is the name: "Options/ResumeAtStart" sets
    // ResumeAtStart in Options.
    void store(const QString& key, const QString& value)
    {
        {
            // The braces end this store's life before SetSettingsFolder names the folder to the
            // program again, so no second store is open on it when the window starts.
            SettingsStore s(sb.ConfigFolder());
            s.SaveSetting("Tavisent", key.section('/', 0, 0), key.section('/', 1), value);
        }
        SetSettingsFolder(sb.ConfigFolder());
    }
    // Takes the window through its start in order: load, show, then the events that are waiting.
    // The tray is declared available before the load, so the result does not depend on the desktop
    // the test runs under.
    std::unique_ptr<frmTavisent> started(bool minimized = false)
    {
        auto form = std::make_unique<frmTavisent>();
        form->SetTrayAvailability([] { return true; });
        EXPECT_TRUE(form->Form_Load());
        form->ShowAtStart(minimized);
        QCoreApplication::processEvents();
        return form;
    }
    QString entry() const { return sb.Root() + "/config/autostart/org.tavisent.tavisent.desktop"; }

    Sandbox sb;
    WindowWorld world;
    QStringList& boxes = world.boxes;
};

TEST_F(StartOptionsWindow, BothOffStartsAsBeforeAndWritesNothing)
{
    store("Settings/WebSite", "http://127.0.0.1:9/");
    auto form = started();
    const FormDriver ui(form.get());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(ui.button(0)->isEnabled()) << "not started by itself";
    EXPECT_FALSE(QFileInfo::exists(sb.Root() + "/config/autostart"));
    form->close();
    // Closing must not write default options either: an untouched section stays out of the file.
    EXPECT_FALSE(QString::fromLatin1(Sandbox::ReadAll(sb.SettingsFile())).contains("[Options]"));
}

TEST_F(StartOptionsWindow, ResumeAtStartPressesStartWithTheSavedSettingsInTheTray)
{
    store("Settings/WebSite", "http://127.0.0.1:9/");
    store("Settings/MinimizeToTray", "1");
    store("Options/ResumeAtStart", "1");
    // started() asks for a normal window here, so what hides it comes from the stored settings.
    auto form = started();
    const FormDriver ui(form.get());
    EXPECT_FALSE(ui.button(0)->isEnabled()) << "Start was pressed";
    EXPECT_TRUE(ui.button(1)->isEnabled());
    EXPECT_FALSE(form->isVisible()) << "in the tray";
    form->close();
}

TEST_F(StartOptionsWindow, MinimizedStartsInTheTray)
{
    auto form = started(true);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(FormDriver(form.get()).button(0)->isEnabled());
    form->close();
}

TEST_F(StartOptionsWindow, TheEntryFollowsTheStoredOptionAtStart)
{
    store("Options/StartAtLogin", "1");
    // The temporary window is closed and destroyed within this statement, so the next store()
    // finds no window alive.
    started()->close();
    EXPECT_TRUE(QFileInfo::exists(entry()));
    store("Options/StartAtLogin", "0");
    started()->close();
    EXPECT_FALSE(QFileInfo::exists(entry()));
}

TEST_F(StartOptionsWindow, TickingStartAtLoginInAlertOptionsWritesTheEntryAndUntickingRemovesIt)
{
    auto form = started();
    // Ticked first, then unticked: the second pass begins with what the first one saved, which is
    // why the box is expected to show !tick.
    for (bool tick : {true, false}) {
        // Queued before the menu action because trigger() returns only after the modal dialog has
        // closed; the timer fires inside the dialog's own event loop. A failed ASSERT leaves just
        // this lambda, not the test.
        QTimer::singleShot(0, [tick] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* box = dialog->findChild<QCheckBox*>("startAtLogin");
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Start Tavisent when I log in");
            EXPECT_EQ(dialog->findChild<QCheckBox*>("resumeAtStart")->text(), "Resume monitoring at start");
            EXPECT_EQ(box->isChecked(), !tick);
            box->setChecked(tick);
            QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
        const ModalWatchdog watchdog;
        form->findChild<QAction*>("mnuOptions")->trigger();
        EXPECT_EQ(QFileInfo::exists(entry()), tick);
        // The line breaks at both ends match the whole line, and the file is read while the window
        // is still open, so OK itself must have saved the option.
        EXPECT_TRUE(QString::fromLatin1(Sandbox::ReadAll(sb.SettingsFile()))
                        .contains(tick ? "\nStartAtLogin=1\n" : "\nStartAtLogin=0\n"));
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    form->close();
}

} // namespace
