/*
 * Drives the About box through the window's menu and checks its look, how it closes and how its
 * system-information button finds a program to start. Tests write a registry text file that
 * GetKeyValue and the button read. A PATH value there decides first; without one, a tool in the
 * location folder or a desktop tool on the process PATH can serve, and a message shows when
 * nothing starts. Fake tools leave their arguments in a file, which a test must wait for before
 * comparing.
 */
#include "monitor/window/FormLayout.h"
#include "monitor/window/frmAbout.h"
#include "platform/core/RegistryView.h"
#include "tests/monitor/window/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace
{

const char* const kMsinfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char* const kLocation = "SOFTWARE\\Microsoft\\Shared Tools Location";
const char* const kUnavailable = "System Information Is Unavailable At This Time";

class AboutBox : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // PATH belongs to the whole process, so the old value is kept for TearDown; otherwise
        // later tests would inherit the folder without tools.
        m_oldPath = qgetenv("PATH");
        // No system-information tool of the machine's own gets in the way.
        qputenv("PATH", (sb.Root() + "/nothing-here").toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("PATH", m_oldPath);
        WindowTest::TearDown();
    }

    // Replaces the whole hive file, so earlier keys vanish; the tests rely on GetKeyValue seeing
    // the new text on its next call.
    void hive(const QByteArray& text) { Sandbox::WriteAll(MachineHivePath(), text); }
    // Opens the box as a person does: over "File", then a click on "  About".
    frmAbout* open()
    {
        form->show();
        ui->hover(ui->menu(0));
        ui->click(ui->menu(10));
        return ui->aboutBox();
    }
    void sysInfo(frmAbout* about) { ui->click(about->cmdSysInfo); }
    // A program that writes its arguments, one a line, to a file and ends.
    QString recorder(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The script writes to .tmp and renames it to .out, so a waiting test never reads a
        // half-written list. mv is given by its full path because the fixture points PATH at a
        // folder without tools. With no arguments the loop prints nothing and .out is an empty
        // file.
        Sandbox::WriteAll(path, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > "
                                               "\"%1.tmp\" && /bin/mv \"%1.tmp\" \"%1.out\"\n")
                                    .arg(path)
                                    .toLocal8Bit());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Keeps events running for up to five seconds until the renamed file appears. A timeout is
    // recorded as a failure but does not stop the test.
    static QByteArray waitForOutput(const QString& recorderPath)
    {
        const QString out = recorderPath + ".out";
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 5000)) << "the tool did not run";
        return Sandbox::ReadAll(out);
    }
    // Nothing here clears boxes between clicks, so the count is a running total: an unchanged
    // number after a second click means no new message.
    int unavailable() const
    {
        int n = 0;
        for (const Box& b : boxes)
            n += b.prompt == kUnavailable && b.title == "Tavisent" && b.style == Vb::vbOKOnly;
        return n;
    }
    // Escapes text for a quoted hive string. Backslashes are doubled first; in the other order,
    // the backslash added before a quote would itself be doubled and the quote would end the
    // string early.
    static QByteArray quoted(const QString& s)
    {
        QByteArray q = s.toLocal8Bit();
        q.replace("\\", "\\\\").replace("\"", "\\\"");
        return "\"" + q + "\"";
    }

    QByteArray m_oldPath;
};

struct ValueCase {
    const char* name;
    const char* line; // the value line under the key
    bool found;
    const char* value;
};

} // namespace

TEST_F(AboutBox, ShowsTitleVersionAndItsLayout)
{
    // The last two numbers are joined without a dot: 2, 1, 0 gives 2.10, not 2.1.0.
    EXPECT_EQ(frmAbout::TitleText("Tavisent", 2, 1, 0), "Tavisent 2.10");
    frmAbout* about = open();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About Tavisent");
    EXPECT_EQ(about->lblTitle->text(), "Tavisent 2.10");
    EXPECT_EQ(about->lblTitle->geometry(), TwipRect(120, 1920, 5835, 705));
    EXPECT_EQ(about->lblTitle->alignment(), Qt::AlignCenter);
    EXPECT_EQ(about->lblTitle->palette().color(QPalette::WindowText), QColor(Qt::white));
    const QFont f = about->lblTitle->font();
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.underline());
    EXPECT_DOUBLE_EQ(f.pointSizeF(), 21.75);
    EXPECT_EQ(about->cmdOK->text(), "OK");
    EXPECT_TRUE(about->cmdOK->isDefault());
    EXPECT_EQ(about->cmdOK->geometry(), TwipRect(4680, 3360, 1260, 345));
    EXPECT_EQ(about->cmdSysInfo->text(), "&System Info...");
    EXPECT_EQ(about->cmdSysInfo->geometry(), TwipRect(4680, 3840, 1245, 345));
    EXPECT_EQ(about->Picture1->geometry(), TwipRect(0, -43, 3390, 1594));
    EXPECT_FALSE(about->Picture1->pixmap().isNull());
    EXPECT_EQ(about->size(), QSize(413, 289));
    EXPECT_EQ(about->palette().color(QPalette::Window), QColor(58, 109, 166));
    EXPECT_TRUE(about->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(about->mask().boundingRect(), QRect(0, 0, 413, 289));
    EXPECT_FALSE(about->mask().contains(QPoint(0, 0))) << "the corners are round";
    EXPECT_FALSE(about->isModal());
}

TEST_F(AboutBox, EnterAndEscBothCloseItAndBringTheWindowBackWithItsMenuClosed)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        frmAbout* about = open();
        ASSERT_NE(about, nullptr);
        EXPECT_FALSE(form->isVisible());
        QTest::keyClick(about, key);
        EXPECT_FALSE(about->isVisible());
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(menuHidden());
        // The closed box is deleted through the event queue, and no event loop runs here, so the
        // deletion is forced. From here on about must not be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ui->aboutBox(), nullptr);
    }
}

TEST_F(AboutBox, GetKeyValueReadsTextAndThirtyTwoBitValues)
{
    // hex(1) is text, hex(4) and dword are 32-bit numbers, hex(3) is raw binary. Number bytes come
    // lowest first, so 00,01,00,00 is 1 * 256 = 256, and ffffffff reads as unsigned 4294967295,
    // not -1. A closing NUL is dropped from text, while one in the middle stays.
    const ValueCase rows[] = {
        {"text", "\"V\"=\"C:\\\\Tools\\\\x y\"", true, "C:\\Tools\\x y"},
        {"text without closing NUL", "\"V\"=hex(1):61,62,63", true, "abc"},
        {"text with closing NUL", "\"V\"=hex(1):61,62,00", true, "ab"},
        {"text, inner NUL kept", "\"V\"=hex(1):61,00,62,00", true, QByteArray("a\0b", 3).constData()},
        {"empty text", "\"V\"=\"\"", true, ""},
        {"dword 10", "\"V\"=dword:0000000a", true, "10"},
        {"bytes 0A 00 00 00", "\"V\"=hex(4):0a,00,00,00", true, "10"},
        {"bytes 00 01 00 00", "\"V\"=hex(4):00,01,00,00", true, "256"},
        {"largest", "\"V\"=dword:ffffffff", true, "4294967295"},
        {"name in other case", "\"v\"=dword:00000007", true, "7"},
        {"other type keeps the old text", "\"V\"=hex(3):01,02", true, "old"},
        {"missing value", "\"W\"=\"x\"", false, ""},
    };
    for (const ValueCase& r : rows) {
        SCOPED_TRACE(r.name);
        hive(QByteArray("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n") + r.line + "\n");
        // A starting text tells three outcomes apart: replaced by the value, cleared when the
        // value is missing, or left as it was for an unsupported type, which still counts as
        // found.
        QString value = "old";
        EXPECT_EQ(frmAbout::GetKeyValue(Reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "V", value), r.found);
        const bool innerNul = std::string(r.name) == "text, inner NUL kept";
        EXPECT_EQ(value, innerNul ? QString::fromLatin1("a\0b", 3) : QString::fromLatin1(r.value));
    }
}

TEST_F(AboutBox, GetKeyValueFailsForAMissingKeyHiveOrOversizedValue)
{
    // This case has to come before the first hive() call, since it needs the file to be absent.
    // Starting from a non-empty text shows that failure clears it.
    QString value = "old";
    EXPECT_FALSE(frmAbout::GetKeyValue(Reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "V", value))
        << "no hive file";
    EXPECT_EQ(value, "");

    hive("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"V\"=\"x\"\n");
    value = "old";
    EXPECT_FALSE(frmAbout::GetKeyValue(Reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", "V", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(frmAbout::GetKeyValue(Reg::HKEY_CURRENT_USER, "SOFTWARE\\Test", "V", value))
        << "another root";

    hive("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"V\"=\"" + QByteArray(1024, 'a') + "\"\n");
    value = "old";
    EXPECT_FALSE(frmAbout::GetKeyValue(Reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "V", value))
        << "1025 bytes with the NUL do not fit the 1024-byte buffer";
    EXPECT_EQ(value, "");
    // 1023 letters plus the NUL fill the 1024 bytes exactly, and the returned text leaves the NUL
    // out.
    hive("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"V\"=\"" + QByteArray(1023, 'a') + "\"\n");
    EXPECT_TRUE(frmAbout::GetKeyValue(Reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "V", value));
    EXPECT_EQ(value.size(), 1023);
}

TEST(RegistryViewTest, IsReadOnlyAndSkipsLinesThatDoNotFit)
{
    RegistryView view = RegistryView::FromText("; comment\n"
                                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n"
                                               "garbage line\n"
                                               "\"Bad\"=dword:zz\n"
                                               "\"Good\"=dword:00000002\n"
                                               "[NOT_A_ROOT\\X]\n"
                                               "\"Lost\"=\"x\"\n");
    uint32_t key = 0;
    EXPECT_EQ(view.RegOpenKeyEx(Reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\A", 0x2003F, key),
              Reg::ERROR_ACCESS_DENIED)
        << "no one writes through the view";
    ASSERT_EQ(view.RegOpenKeyEx(Reg::HKEY_LOCAL_MACHINE, "software\\a", Reg::KEY_READ, key),
              Reg::ERROR_SUCCESS);
    uint32_t type = 0, size = 1024;
    QByteArray data;
    EXPECT_EQ(view.RegQueryValueEx(key, "Bad", type, data, size), Reg::ERROR_FILE_NOT_FOUND);
    // size goes in as the buffer's room and comes back as the bytes used, so it is set again after
    // the failed query.
    size = 1024;
    ASSERT_EQ(view.RegQueryValueEx(key, "Good", type, data, size), Reg::ERROR_SUCCESS);
    EXPECT_EQ(type, Reg::REG_DWORD);
    EXPECT_EQ(data, QByteArray("\x02\x00\x00\x00", 4));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(view.RegCloseKey(key), Reg::ERROR_SUCCESS);
    EXPECT_EQ(view.RegQueryValueEx(key, "Good", type, data, size), Reg::ERROR_INVALID_HANDLE);
}

// The value holds a quoted path with spaces, then --report, a quoted pair of words, and a;touch
// with the marker path. Splitting honours the quotes and removes them, giving four arguments with
// the semicolon as ordinary text. A shell would end the command at the semicolon and pass only a.
TEST_F(AboutBox, SystemInfoStartsThePathValueAsAnArgumentVectorNeverThroughAShell)
{
    const QString tool = recorder(sb.Root() + "/tools dir/sys info");
    const QString marker = sb.Root() + "/shell-ran";
    hive(QByteArray("[HKEY_LOCAL_MACHINE\\") + kMsinfo +
         "]\n\"PATH\"=" + quoted("\"" + tool + "\" --report \"two words\" a;touch " + marker) + "\n");
    frmAbout* about = open();
    ASSERT_NE(about, nullptr);
    sysInfo(about);
    EXPECT_EQ(waitForOutput(tool), "--report\ntwo words\na;touch\n" + marker.toLocal8Bit() + "\n");
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(boxes.empty());
}

// The location key names a folder that gets a working recorder, so falling back to it would
// succeed; the single message shows that the button did not.
TEST_F(AboutBox, APathValueThatCannotStartGivesTheUnavailableMessage)
{
    hive(QByteArray("[HKEY_LOCAL_MACHINE\\") + kMsinfo +
         "]\n\"PATH\"=" + quoted(sb.Root() + "/no-such-tool") + "\n[HKEY_LOCAL_MACHINE\\" + kLocation +
         "]\n\"MSINFO\"=" + quoted(sb.Root()) + "\n");
    recorder(sb.Root() + "/MSINFO32.EXE");
    frmAbout* about = open();
    ASSERT_NE(about, nullptr);
    sysInfo(about);
    EXPECT_EQ(unavailable(), 1);
    EXPECT_FALSE(QFile::exists(sb.Root() + "/MSINFO32.EXE.out")) << "a PATH value that fails ends the search";
}

TEST_F(AboutBox, TheToolLocationIsUsedOnlyWhenItHoldsTheTool)
{
    const QString folder = sb.Root() + "/msinfo";
    QDir().mkpath(folder);
    hive(QByteArray("[HKEY_LOCAL_MACHINE\\") + kLocation + "]\n\"MSINFO\"=" + quoted(folder) + "\n");
    frmAbout* about = open();
    ASSERT_NE(about, nullptr);
    sysInfo(about);
    EXPECT_EQ(unavailable(), 1);

    const QString tool = recorder(folder + "/MSINFO32.EXE");
    // The same open box is clicked again with the hive unchanged, so the folder has to be searched
    // at each click and not once on opening.
    sysInfo(about);
    EXPECT_EQ(waitForOutput(tool), "");
    EXPECT_TRUE(QFile::exists(tool + ".out"));
    EXPECT_EQ(unavailable(), 1);
}

TEST_F(AboutBox, WithoutAValueTheDesktopsToolOnPathIsStartedElseTheMessageShows)
{
    // The hive as shipped: the keys without values.
    QFile::copy(QStringLiteral(TAVISENT_SOURCE_DIR) + "/resources/LocalMachine.reg", MachineHivePath());
    ASSERT_TRUE(QFile::exists(MachineHivePath()));
    frmAbout* about = open();
    ASSERT_NE(about, nullptr);
    sysInfo(about);
    EXPECT_EQ(unavailable(), 1) << "no tool installed";

    const QString bin = sb.Root() + "/bin";
    const QString tool = recorder(bin + "/gnome-system-monitor");
    Sandbox::WriteAll(tool + ".out", "");
    QFile::remove(tool + ".out");
    // PATH changes only after the box is open and one click has failed, so the search has to read
    // the environment at click time.
    qputenv("PATH", bin.toLocal8Bit());
    sysInfo(about);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tool + ".out"); }, 5000));
    EXPECT_EQ(unavailable(), 1);
}

TEST_F(AboutBox, TheShippedHiveIsBesideTheBuiltProgram)
{
    EXPECT_TRUE(QFile::exists(QStringLiteral(TAVISENT_BIN_DIR) + "/LocalMachine.reg"));
}
