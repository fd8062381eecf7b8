/*
 * Drives the main window through loading and unloading in a sandbox and checks what the user sees,
 * what is stored and what the event log holds. Tests put settings in place with store(), load a
 * form, change its controls, unload it, and read the settings file and the log back from disk. A
 * fixed clock makes the log text predictable, and message boxes are recorded and answered without
 * a user. Later tests make the log impossible to write, through the folders or through a replaced
 * file service, and the last ones cover the part of loading that is put off until after the first
 * drawing.
 */
#include "monitor/eventlog/EventLog.h"
#include "monitor/rules/modGeneral.h"
#include "monitor/window/frmTavisent.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/interfaces/IFileSystemObject.h"
#include "platform/interfaces/PlatformError.h"
#include "platform/ui/MsgBox.h"
#include "tests/common/FormDriver.h"
#include "tests/common/Sandbox.h"
#include "tests/common/TestClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{

// What one message box was asked to show, kept so that a test can check its text, style and title,
// or that there was none.
struct Box {
    QString prompt;
    int style;
    QString title;
};

class StartupClosing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClock(&clock);
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        // Answering OK at once keeps a box from stopping the test while it waits for a click.
        SetMsgBoxResponder([this](const QString& p, int s, const QString& t) {
            boxes.push_back({p, s, t});
            return int(Vb::vbOK);
        });
    }
    void TearDown() override { SetComponentFolder({}); }

    // Opens the window and closes it again; whether it loaded, and what it said on standard error.
    static std::pair<bool, std::string> loadAndClose()
    {
        testing::internal::CaptureStderr();
        bool loaded = false;
        {
            // The form lives in an inner block, so what its destructor writes to standard error is
            // captured as well.
            frmTavisent form;
            loaded = form.Form_Load();
            if (loaded)
                form.Form_Unload();
        }
        return {loaded, testing::internal::GetCapturedStderr()};
    }
    QString logPath() const { return sb.ProgramFolder() + "/Tavisent.log"; }
    QByteArray log() const { return Sandbox::ReadAll(logPath()); }
    // Reads the settings file directly, so a test sees what reached the disk. The default
    // "<absent>" tells a missing key from one stored with an empty value.
    QString stored(const QString& key) const
    {
        QSettings s(sb.SettingsFile(), QSettings::IniFormat);
        return s.value(key, "<absent>").toString();
    }
    // Keys have the form "Section/Name": "Alert/NetSend" is saved as NetSend in the section Alert.
    void store(const QList<QPair<QString, QString>>& values)
    {
        {
            // This store is destroyed at the end of the block, before the folder is handed to the
            // program.
            SettingsStore s(sb.ConfigFolder());
            for (const auto& [key, value] : values)
                s.SaveSetting("Tavisent", key.section('/', 0, 0), key.section('/', 1), value);
        }
        SetSettingsFolder(sb.ConfigFolder());
    }
    // Empty entries are kept, because several tests depend on where they stand in the list.
    static QStringList entries(const QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }

    Sandbox sb;
    // 21:05:07 is what the expected log texts show as "09:05:07 PM".
    TestClock clock{QDateTime(QDate(2026, 3, 14), QTime(21, 5, 7))};
    std::vector<Box> boxes;
};

} // namespace

TEST_F(StartupClosing, FirstStartWithAnEmptyStoreShowsEveryDefaultAndCreatesTheLog)
{
    frmTavisent form;
    ASSERT_TRUE(form.Form_Load());

    EXPECT_EQ(form.pos(), QPoint(0, 0));
    EXPECT_EQ(form.windowTitle(), " Tavisent");
    EXPECT_EQ(FormDriver(&form).text(0)->text(), "http://localhost/");
    EXPECT_EQ(FormDriver(&form).text(1)->text(), "1");
    EXPECT_EQ(FormDriver(&form).text(2)->text(), "1");
    EXPECT_EQ(FormDriver(&form).text(5)->text(), "");
    EXPECT_EQ(FormDriver(&form).text(6)->text(), "tavisent@example.com");
    EXPECT_EQ(FormDriver(&form).combo()->currentText(), "10");
    EXPECT_EQ(FormDriver(&form).combo()->count(), 4);
    EXPECT_EQ(FormDriver(&form).list(0)->count(), 0);
    EXPECT_EQ(FormDriver(&form).list(1)->count(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(FormDriver(&form).check(i)->isChecked()) << i;
    // The expected name is asked for at run time, as it depends on who runs the test; the next
    // check makes sure that two empty texts do not pass as equal.
    EXPECT_EQ(FormDriver(&form).panel(1)->text(), modGeneral::GetCurrentUserName());
    EXPECT_FALSE(FormDriver(&form).panel(1)->text().isEmpty());
    EXPECT_EQ(FormDriver(&form).panel(2)->text(), "Not activated");
    EXPECT_EQ(FormDriver(&form).panel(3)->text(), "03/14/2026");
    // With monitoring not activated, the first button can be pressed and the second cannot.
    EXPECT_TRUE(FormDriver(&form).button(0)->isEnabled());
    EXPECT_FALSE(FormDriver(&form).button(1)->isEnabled());
    const FormDriver ui(&form);
    // The clock shows the time at once but ticks only once the window can be seen.
    EXPECT_EQ(ui.panel(4)->text(), "09:05:07 PM");
    EXPECT_FALSE(ui.timer("Timer3")->isActive());
    EXPECT_FALSE(ui.timer("Timer1")->isActive() || ui.timer("Timer2")->isActive() ||
                 ui.timer("Timer4")->isActive());
    EXPECT_EQ(ui.probe()->LogPath(), sb.ProgramFolder() + "/Tavisent_PageLoad.log");

    // The whole file is compared. It ends without a line break, because an entry brings its CRLF
    // in front of itself; this is why the title line has none of its own here.
    EXPECT_EQ(log(), QByteArray("**********************************************\r\n"
                                "* Create Date:     03/14/2026    09:05:07 PM *\r\n"
                                "**********************************************\r\n"
                                "   Date          Time             Event             Response"
                                "\r\n03/14/2026    09:05:07 PM    -Tavisent starts          OK"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StartupClosing, LaterStartsAppendOnlyTheirEntriesAndClosingLogsCode6)
{
    {
        frmTavisent form;
        ASSERT_TRUE(form.Form_Load());
        // The first run is unloaded and its form destroyed before the next one loads, because a
        // form that loads beside a running one is refused.
        form.Form_Unload();
    }
    const QByteArray afterFirstRun = log();
    // One hour later the clock stands at 22:05:07, which the new entry shows as 10:05:07 PM.
    clock.AdvanceSeconds(3600);
    frmTavisent form;
    ASSERT_TRUE(form.Form_Load());
    EXPECT_EQ(log(), afterFirstRun + "\r\n03/14/2026    10:05:07 PM    -Tavisent starts          OK");
    EXPECT_TRUE(afterFirstRun.endsWith("-Application closed       OK"));
    // The header belongs to the creation of the file, so a second start must not write it again.
    EXPECT_EQ(afterFirstRun.count("Create Date"), 1);
}

TEST_F(StartupClosing, EventsOtherThanStartAreDroppedWhileTheLogIsMissing)
{
    EventLog eventLog(logPath());
    // None of the codes 2 to 7 may create the file; only code 1 does, and it writes the header
    // first.
    for (int16_t code : {2, 3, 4, 5, 6, 7})
        eventLog.WriteLogFile(code);
    EXPECT_FALSE(QFile::exists(logPath()));
    eventLog.WriteLogFile(1);
    EXPECT_TRUE(log().startsWith("****"));
    EXPECT_TRUE(log().endsWith("-Tavisent starts          OK"));
}

TEST_F(StartupClosing, StoredSettingsAreRestoredAndSavedBackInFull)
{
    store({{"Window/X", "1500"},
           {"Window/Y", "900"},
           {"Settings/WebSite", "http://example.org/a,b"},
           {"Settings/CheckMinutes", "5"},
           {"Settings/FailMinutes", "3"},
           {"Settings/MailServer", "mail.example.org"},
           {"Settings/MailSender", "ops@example.org"},
           {"Settings/CheckPerformance", "25"},
           {"Alert/NetSend", "PC1,,PC2"},
           {"Alert/Email", ",a@example.org"},
           {"Settings/DisplayMessage", "1"},
           {"Settings/NetSend", "1"},
           {"Settings/SendEmail", "0"},
           {"Settings/PlaySound", "1"},
           {"Settings/AppOnTop", "1"},
           {"Settings/MinimizeToTray", "0"}});
    frmTavisent form;
    // The form is placed away from the edges, since a window placed at an edge would not take the
    // stored position on that side.
    form.move(40, 40);
    ASSERT_TRUE(form.Form_Load());
    // Positions are stored at 15 units to a pixel: 1500 / 15 = 100 and 900 / 15 = 60.
    EXPECT_EQ(form.pos(), QPoint(100, 60));
    EXPECT_EQ(FormDriver(&form).text(0)->text(), "http://example.org/a,b");
    EXPECT_EQ(FormDriver(&form).text(1)->text(), "5");
    EXPECT_EQ(FormDriver(&form).text(2)->text(), "3");
    EXPECT_EQ(FormDriver(&form).text(5)->text(), "mail.example.org");
    EXPECT_EQ(FormDriver(&form).text(6)->text(), "ops@example.org");
    EXPECT_EQ(FormDriver(&form).combo()->currentText(), "25");
    // The empty entry between the two commas stays an entry of its own.
    EXPECT_EQ(entries(FormDriver(&form).list(0)), QStringList({"PC1", "", "PC2"}));
    EXPECT_EQ(entries(FormDriver(&form).list(1)), QStringList({"", "a@example.org"}));
    EXPECT_TRUE(FormDriver(&form).check(0)->isChecked());
    EXPECT_TRUE(FormDriver(&form).check(1)->isChecked());
    EXPECT_FALSE(FormDriver(&form).check(2)->isChecked());
    EXPECT_TRUE(FormDriver(&form).check(3)->isChecked());
    EXPECT_TRUE(FormDriver(&form).check(4)->isChecked());

    FormDriver(&form).list(1)->addItem("");
    form.move(200, 120);
    form.Form_Unload();
    // The new position goes back in stored units: 200 * 15 = 3000 and 120 * 15 = 1800.
    EXPECT_EQ(stored("Window/X"), "3000");
    EXPECT_EQ(stored("Window/Y"), "1800");
    EXPECT_EQ(stored("Settings/WebSite"), "http://example.org/a,b");
    EXPECT_EQ(stored("Settings/CheckPerformance"), "25");
    EXPECT_EQ(stored("Alert/NetSend"), "PC1,,PC2");
    EXPECT_EQ(stored("Alert/Email"), ",a@example.org") << "an empty last entry is lost";
    EXPECT_EQ(stored("Settings/DisplayMessage"), "1");
    EXPECT_EQ(stored("Settings/SendEmail"), "0");
    EXPECT_EQ(stored("Settings/AppOnTop"), "1");
}

TEST_F(StartupClosing, EmptyMailBoxesAndEdgesAtZeroKeepTheStoredValues)
{
    store({{"Window/X", "1500"},
           {"Window/Y", "900"},
           {"Settings/MailServer", "mail.example.org"},
           {"Settings/MailSender", "ops@example.org"}});
    {
        frmTavisent form;
        ASSERT_TRUE(form.Form_Load());
        FormDriver(&form).text(5)->clear();
        FormDriver(&form).text(6)->clear();
        // An edge at 0 is not saved, so both stored edges must outlast this move.
        form.move(0, 0);
        form.Form_Unload();
    }
    EXPECT_EQ(stored("Settings/MailServer"), "mail.example.org");
    EXPECT_EQ(stored("Settings/MailSender"), "ops@example.org");
    EXPECT_EQ(stored("Window/X"), "1500");
    EXPECT_EQ(stored("Window/Y"), "900");
    frmTavisent next;
    ASSERT_TRUE(next.Form_Load());
    // The boxes were cleared in the first run, yet the old server is shown again, because empty
    // text did not replace the stored value.
    EXPECT_EQ(FormDriver(&next).text(5)->text(), "mail.example.org");
}

TEST_F(StartupClosing, WindowPositionRule)
{
    // Each row gives the stored edges, where the window stood before loading, and where it must
    // stand afterwards. The two axes are decided separately: a window at (0, 40) gets left 0 but
    // still takes the stored top of 60.
    const struct {
        const char* x;
        const char* y;
        QPoint placed;
        QPoint expected;
    } rows[] = {
        {"1500", "900", QPoint(40, 40), QPoint(100, 60)},      // placed inside: the stored edges apply
        {"1500", "900", QPoint(0, 40), QPoint(0, 60)},         // placed at the left edge: left goes to 0
        {"1500", "900", QPoint(40, -5), QPoint(100, 0)},       // placed above the screen: top goes to 0
        {"-3000", "abc", QPoint(40, 40), QPoint(0, 0)},        // not usable numbers: the corner
        {"1e300", "99999999", QPoint(40, 40), QPoint(-1, -1)}, // absurd: still on screen
    };
    for (const auto& r : rows) {
        store({{"Window/X", r.x}, {"Window/Y", r.y}});
        frmTavisent form;
        form.move(r.placed);
        ASSERT_TRUE(form.Form_Load());
        // A negative expected x marks the row whose exact place depends on the screen of the
        // machine; for it the test only asks that the window is on the screen.
        if (r.expected.x() >= 0) {
            EXPECT_EQ(form.pos(), r.expected) << r.x << " " << r.y;
        } else {
            const QRect screen = form.screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(form.pos())) << r.x;
            // QRect::right() is the last column inside the rectangle, so the first column outside
            // it is one more.
            EXPECT_LE(form.pos().x() + form.frameGeometry().width(), screen.right() + 1);
        }
        // Unloading saves a position of its own; the next row overwrites both edges before it
        // loads.
        form.Form_Unload();
    }
}

TEST_F(StartupClosing, CheckBoxValuesThatAreNotOneLeaveTheBoxUnchecked)
{
    store({{"Settings/DisplayMessage", "2"},
           {"Settings/NetSend", "yes"},
           {"Settings/SendEmail", " 1 "},
           {"Settings/PlaySound", "99999999999999999999"},
           {"Settings/AppOnTop", "-1"}});
    frmTavisent form;
    ASSERT_TRUE(form.Form_Load());
    EXPECT_FALSE(FormDriver(&form).check(0)->isChecked());
    EXPECT_FALSE(FormDriver(&form).check(1)->isChecked());
    // Blanks around the number do not count, so " 1 " checks the box, while "2", "yes" and "-1" do
    // not.
    EXPECT_TRUE(FormDriver(&form).check(2)->isChecked());
    // The stored number has 20 digits and is too large for a 64-bit integer; it must leave the box
    // unchecked and not wrap round to some other value.
    EXPECT_FALSE(FormDriver(&form).check(3)->isChecked());
    EXPECT_FALSE(FormDriver(&form).check(4)->isChecked());
}

TEST_F(StartupClosing, SecondInstanceIsRefusedAndTouchesNothing)
{
    frmTavisent first;
    ASSERT_TRUE(first.Form_Load());
    // Both copies are taken after the first form has loaded, so its own start entry is already in
    // them and any later difference comes from the second form.
    const QByteArray logBefore = log();
    const QByteArray settingsBefore = Sandbox::ReadAll(sb.SettingsFile());
    {
        frmTavisent second;
        EXPECT_FALSE(second.Form_Load());
        // Unloading a form that was refused must write neither a closing entry nor any settings;
        // the comparisons below would show either.
        second.Form_Unload();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "Tavisent is already running.");
    EXPECT_EQ(boxes[0].style, Vb::vbOKOnly);
    EXPECT_EQ(boxes[0].title, "Tavisent");
    EXPECT_EQ(log(), logBefore);
    EXPECT_EQ(Sandbox::ReadAll(sb.SettingsFile()), settingsBefore);
}

TEST_F(StartupClosing, UnwritableProgramFolderKeepsTheLogsInTheUsersStateFolder)
{
    // A program folder no one can write into, root included: its parent is a plain file.
    Sandbox::WriteAll(sb.Root() + "/plainfile", "x");
    // A path below a plain file cannot be created, whatever rights the user has.
    SetProgramFolder(sb.Root() + "/plainfile/program");
    const auto [loaded, err] = loadAndClose();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(boxes.empty());
    // Moving the log to the state folder is not a failure, so nothing about it may appear on
    // standard error.
    EXPECT_EQ(err.find("cannot write"), std::string::npos) << err;
    const QByteArray kept = Sandbox::ReadAll(sb.StateHome() + "/Tavisent/Tavisent.log");
    EXPECT_TRUE(kept.endsWith("-Application closed       OK")) << kept.toStdString();
    EXPECT_NE(stored("Settings/WebSite"), "<absent>") << "the settings were still saved";
}

TEST_F(StartupClosing, LogThatCannotBeCreatedNeverStopsStartOrClose)
{
    // A folder in the log's place: creating the file fails whoever runs the test.
    QDir().mkpath(logPath());
    const auto [loaded, err] = loadAndClose();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(boxes.empty());
    // The failure is reported on standard error only; the check above makes sure that no message
    // box appears.
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
    // Closing still went as far as saving the settings, here the default of one minute.
    EXPECT_EQ(stored("Settings/CheckMinutes"), "1");
}

namespace
{

// The file service on a disk that fills up after the first write: the file exists, its first line
// is in, and every later write fails as a full disk does.
class FillingDisk final : public IFileSystemObject
{
public:
    // Appends to the real file, but only for the first write counted since the last reset.
    class Stream final : public ITextStream
    {
    public:
        explicit Stream(QString path) : m_path(std::move(path)) {}
        void Write(const QString& text) override
        {
            // The count is raised before the check, so write 1 goes through and write 2 throws,
            // also when it comes from another stream.
            if (++writes() > 1)
                throw PlatformError(61, QStringLiteral("Disk full"));
            QFile f(m_path);
            f.open(QIODevice::Append);
            f.write(text.toLatin1());
        }
        void Close() override {}
        // The counter is shared by all streams, so the disk stays full when the log is opened
        // again. It is not reset by itself: a test sets it to 0 before use.
        static int& writes()
        {
            static int n = 0;
            return n;
        }

    private:
        QString m_path;
    };
    class File final : public IFile
    {
    public:
        explicit File(QString path) : m_path(std::move(path)) {}
        // The open mode is ignored; a stream opened this way appends.
        std::unique_ptr<ITextStream> OpenAsTextStream(int, int) override
        {
            return std::make_unique<Stream>(m_path);
        }

    private:
        QString m_path;
    };
    bool FileExists(const QString& path) override { return QFile::exists(path); }
    std::unique_ptr<ITextStream> CreateTextFile(const QString& path, bool, bool) override
    {
        // Opening for writing creates the file at once, or empties it, so it exists before any
        // text is written. It is closed again on return, and the stream reopens it for its write.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return std::make_unique<Stream>(path);
    }
    std::unique_ptr<IFile> GetFile(const QString& path) override { return std::make_unique<File>(path); }
};

} // namespace

TEST_F(StartupClosing, AHeaderCutShortByAFullDiskLeavesNoLogBehind)
{
    FillingDisk::Stream::writes() = 0;
    // From here on, asking for this component by name gives the filling disk instead of the real
    // file service.
    InstallComponentFactory(QStringLiteral("Scripting.FileSystemObject"),
                            [] { return std::unique_ptr<ComObject>(std::make_unique<FillingDisk>()); });
    testing::internal::CaptureStderr();
    {
        frmTavisent form;
        ASSERT_TRUE(form.Form_Load());
        // Checked while the form is still loaded: the cut-off file must already be gone after the
        // failed start, not only after closing.
        EXPECT_FALSE(QFile::exists(logPath()))
            << "a log without its whole header was left: " << log().constData();
        form.Form_Unload();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // The replacement is registered by name and outlives the form, so it is taken out by hand for
    // the tests that follow.
    RemoveComponentFactory(QStringLiteral("Scripting.FileSystemObject"));
    EXPECT_NE(err.find("Disk full"), std::string::npos) << err;
    // Closing writes its entry only into an existing log, so it must not bring the file back.
    EXPECT_FALSE(QFile::exists(logPath())) << "the closing entry found a header-less log";
}

// The program's own start: what the user cannot see of the load event (the listener for later
// starts, the event log's start entry) follows once the window has been drawn.
TEST_F(StartupClosing, TheUnseenPartOfTheLoadFollowsTheFirstDrawing)
{
    frmTavisent form;
    ASSERT_TRUE(form.Form_Load(frmTavisent::UnseenWork::AfterShown));
    const FormDriver ui(&form);
    EXPECT_EQ(ui.panel(1)->text(), modGeneral::GetCurrentUserName()); // seen: there at once
    // Loading has returned, but no event has been processed since, so the start entry is still to
    // come.
    EXPECT_FALSE(log().contains("Tavisent starts"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The limit is 400 ms, against 1500 ms for the window in the next test that is never shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains("Tavisent starts"); }, 400));
    form.Form_Unload();
    // Unloading must not run the postponed work a second time.
    EXPECT_EQ(log().count("Tavisent starts"), 1);
}

TEST_F(StartupClosing, AWindowNeverDrawnStillFinishesItsLoadAndLogsItsStartBeforeItsEnd)
{
    {
        frmTavisent hidden;
        ASSERT_TRUE(hidden.Form_Load(frmTavisent::UnseenWork::AfterShown));
        // The form is never shown; waiting here only lets the event loop run, and the start entry
        // must come all the same.
        EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains("Tavisent starts"); }, 1500));
        hidden.Form_Unload();
    }
    {
        frmTavisent closedAtOnce;
        ASSERT_TRUE(closedAtOnce.Form_Load(frmTavisent::UnseenWork::AfterShown));
        // Unloaded with no event loop in between, so the postponed work has had no chance to run
        // by itself and the unload has to make up for it.
        closedAtOnce.Form_Unload();
    }
    const QByteArray all = log();
    // One start for each of the two runs, neither lost nor doubled.
    EXPECT_EQ(all.count("Tavisent starts"), 2);
    // The last occurrences belong to the second run. Had its start been written after its end, the
    // start would stand last in the file.
    EXPECT_LT(all.lastIndexOf("Tavisent starts"), all.lastIndexOf("Application closed"));
}
