/*
 * Drives the window's label-built menu with hovers and clicks and checks what each entry does to
 * the menu, to the two log files and to the message boxes. The fixture adds log paths and click
 * helpers to WindowTest, whose window, sandbox folder, opener, clock and recorded boxes the tests
 * share. A typical test puts the logs in a chosen state, hovers over label 0 to show the entries,
 * clicks one by its index, then reads the recordings and the disk. Recordings pile up from click
 * to click, so a loop that counts boxes or openings has to clear them before it clicks.
 */
#include "monitor/window/FormLayout.h"
#include "monitor/window/frmAbout.h"
#include "tests/monitor/window/WindowFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

// Background of an entry or separator at rest; kNavy takes its place on the highlighted entry.
const QColor kLightBlue(128, 128, 255);
const QColor kNavy(0, 0, 128);

// Expected caption and place of one menu label. The four measures are in twips and pass through
// TwipRect before they are compared with the widget's geometry.
struct LabelPlace {
    int index;
    const char* caption;
    int left, top, width, height;
};

// Rows run down the screen, which is not the order of the indexes: 3 and 4 come after 10. In the
// column each top is the previous top plus the previous height, as in 1410 + 120 = 1530, so the
// pointer meets no free surface between entries, which would hide the menu. The first entry starts
// at 240, just inside the title's height of 255, for the same effect. Entry 9 stands apart from
// the column.
const LabelPlace kPlaces[] = {
    {0, "File", 120, 0, 735, 255},
    {1, "  Open Log", 430, 240, 1095, 210},
    {2, "  Delete Log", 430, 450, 1095, 210},
    {5, "  Create Log", 430, 660, 1095, 210},
    {6, "------------------------", 430, 870, 1095, 120},
    {7, "  Performance", 430, 990, 1095, 210},
    {8, "  Delete P/Log", 430, 1200, 1095, 210},
    {3, "------------------------", 435, 1410, 1095, 120},
    {10, "  About", 435, 1530, 1095, 210},
    {4, "  Exit", 435, 1740, 1095, 210},
    {9, "  Display Links", 4080, 3360, 1095, 210},
};

// Sets or clears the file system's immutable flag, which refuses even root's deletion.
bool setImmutable(const QString& path, bool on)
{
    // Read access is enough, because the flags belong to the inode and are changed through ioctl,
    // not by writing to the file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The present flags are read first because FS_IOC_SETFLAGS replaces the whole set; only the
    // immutable bit may change.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Setting this flag takes a special capability on Linux, so an ordinary user gets false
        // here, as does a file system without such flags.
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Each test gets a fresh fixture, but the rows of a loop inside one test share its folder and
// recordings, which is why the helpers restore the logs.
class Menu : public WindowTest
{
protected:
    QString eventLog() const { return sb.ProgramFolder() + "/Tavisent.log"; }
    QString pageLog() const { return sb.ProgramFolder() + "/Tavisent_PageLoad.log"; }
    void openMenu()
    {
        // The entries show only after the pointer has touched the title. A failed assertion here
        // leaves just this helper, so the caller carries on with the failure recorded.
        ui->hover(ui->menu(0));
        ASSERT_TRUE(menuShown());
    }
    // Opens the menu and clicks an entry, as a person does.
    void choose(int index)
    {
        openMenu();
        ui->click(ui->menu(index));
    }
    // Both logs present, whatever an earlier row left in their places.
    void bothLogsPresent()
    {
        for (const QString& path : {eventLog(), pageLog()}) {
            // Clears a folder left by folderInPlace, which would keep the log from being written.
            // On a plain file or a missing path rmdir merely returns false, so it can be called in
            // every case.
            QDir().rmdir(path);
            Sandbox::WriteAll(path, "log");
        }
    }
    // Puts a folder where a log belongs: there is something by the log's name, but no log file.
    static void folderInPlace(const QString& path)
    {
        // mkdir fails while a file holds the name, so the file has to go first.
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkdir(path));
    }
};

} // namespace

TEST_F(Menu, LabelsHaveTheirCaptionsPlacesAndColours)
{
    for (const LabelPlace& p : kPlaces) {
        SCOPED_TRACE(p.index);
        const QLabel* l = ui->menu(p.index);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text(), QString::fromLatin1(p.caption));
        EXPECT_EQ(l->geometry(), TwipRect(p.left, p.top, p.width, p.height));
        // Compared with the form's own palette rather than a fixed colour, so the check holds
        // under any desktop theme.
        EXPECT_EQ(l->palette().color(QPalette::WindowText), form->palette().color(QPalette::HighlightedText));
        if (p.index == 0) {
            // isVisibleTo tells whether the label would show if the form did, so this test needs
            // no form->show().
            EXPECT_TRUE(l->isVisibleTo(form.get()));
            EXPECT_FALSE(l->autoFillBackground()) << "the title is transparent";
            EXPECT_EQ(l->frameShape(), QFrame::Box);
            EXPECT_EQ(l->alignment(), Qt::AlignCenter);
        } else {
            EXPECT_FALSE(l->isVisibleTo(form.get()));
            EXPECT_TRUE(l->autoFillBackground());
            EXPECT_EQ(background(l), kLightBlue);
            // Separators are centred dashes; the real entries are left-aligned and get their
            // indent from the two leading blanks in the caption.
            const bool separator = p.index == 3 || p.index == 6;
            EXPECT_EQ(l->alignment(),
                      separator ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
        }
    }
}

TEST_F(Menu, TheTitleShowsTheEntriesAndEachEntryHighlightsAlone)
{
    ui->hover(ui->menu(0));
    EXPECT_TRUE(menuShown());
    // Separators 3 and 6 are left out because they take no highlight. All ten labels are checked
    // after every hover, so the previous highlight must be gone: once 2 is touched, 1 has to be
    // light blue again.
    for (int touched : {1, 2, 4, 5, 7, 8, 9, 10}) {
        SCOPED_TRACE(touched);
        ui->hover(ui->menu(touched));
        for (int i = 1; i <= 10; ++i)
            EXPECT_EQ(background(ui->menu(i)), i == touched ? kNavy : kLightBlue) << i;
    }
    for (int separator : {3, 6}) {
        // Entry 8 is highlighted first so that the separator has something to clear. Without this
        // the pass for 6 would start with every label already light blue.
        ui->hover(ui->menu(8));
        ui->hover(ui->menu(separator));
        for (int i = 1; i <= 10; ++i)
            EXPECT_EQ(background(ui->menu(i)), kLightBlue) << separator << " " << i;
    }
}

TEST_F(Menu, TheHighlightOutlivesHidingAndTheTitleLeavesColoursAlone)
{
    openMenu();
    ui->hover(ui->menu(7));
    ui->hover(form.get(), QPoint(300, 20)); // off the menu, onto the window's free surface
    EXPECT_TRUE(menuHidden());
    // Reopening through the title changes visibility only: entry 7 is still navy from before the
    // menu was hidden, unlike after a hover over a separator.
    ui->hover(ui->menu(0));
    EXPECT_TRUE(menuShown());
    EXPECT_EQ(background(ui->menu(7)), kNavy);
    EXPECT_EQ(background(ui->menu(1)), kLightBlue);
}

TEST_F(Menu, MouseMovesReachTheLabelsAndTheFreeSurfaceHidesThem)
{
    form->show();
    // Qt hands an unaccepted mouse move on to the parent widget. If that happened here, the form
    // would take it as a move over its free surface and hide the menu just opened.
    ui->hover(ui->menu(0), QPoint(5, 5));
    EXPECT_TRUE(menuShown()) << "the move over the title is not taken as a move over the window";
    ui->hover(ui->menu(2), QPoint(5, 5));
    EXPECT_EQ(background(ui->menu(2)), kNavy);
    EXPECT_TRUE(menuShown());

    ui->hover(form.get(), QPoint(300, 20));
    EXPECT_TRUE(menuHidden());
}

TEST_F(Menu, OnceTheWindowClosesAMoveOverItLeavesTheMenuAsItIs)
{
    form->show();
    openMenu();
    // The form object lives on after close(), so it can still be sent a move; its handler must
    // then leave the menu alone.
    form->close();
    ui->hover(form.get(), QPoint(300, 20));
    EXPECT_TRUE(menuShown()) << "no hide is attempted during closing";
}

TEST_F(Menu, AClickOnAnEntryRunsItsCommand)
{
    form->show();
    choose(1);
    EXPECT_EQ(opener.Opened, QStringList{eventLog()});
    EXPECT_TRUE(menuHidden());
    // The title and the two separators run nothing and leave the menu open. The opener's count,
    // still 1 after the loop, shows that they opened no file either.
    for (int inert : {0, 3, 6}) {
        choose(inert);
        EXPECT_TRUE(menuShown()) << inert;
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(opener.Opened.size(), 1);
}

TEST_F(Menu, AnOpenerThatFailsIsReportedWithTheFileAndTheReason)
{
    form->show();
    opener.FailWith = QStringLiteral("the desktop has no application for this kind of file");
    for (int index : {1, 7}) {
        SCOPED_TRACE(index);
        boxes.clear();
        const QString log = index == 1 ? eventLog() : pageLog();
        // A missing log would bring up the missing-file message instead of the opener's failure,
        // so the file must exist before the click.
        if (!QFile::exists(log))
            Sandbox::WriteAll(log, "x");
        choose(index);
        // The report may come after the click has returned, so the event loop runs for up to two
        // seconds until a box appears.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 2000)) << "the failure went unseen";
        EXPECT_EQ(boxes[0].prompt,
                  QStringLiteral("The log file %1 could not be opened: %2").arg(log, opener.FailWith));
        EXPECT_EQ(boxes[0].style, Vb::vbCritical);
    }
}

TEST_F(Menu, OpenCommandsOpenAPresentLogAndReportAMissingOne)
{
    struct Row {
        int index;
        const char* state; // "present", "missing", or "folder": a folder by the log's name
    };
    // Each log goes through all three states. A folder by the log's name must give the same
    // message as a missing file, so a bare check that the path exists would not be enough.
    for (const Row& r : {Row{1, "present"}, Row{1, "missing"}, Row{1, "folder"}, Row{7, "present"},
                         Row{7, "missing"}, Row{7, "folder"}}) {
        SCOPED_TRACE(std::to_string(r.index) + " " + r.state);
        // Comes before the row's own state is set, because the row before may have removed the log
        // or left a folder in its place.
        bothLogsPresent();
        const QString target = r.index == 1 ? eventLog() : pageLog();
        const QString state = QString::fromLatin1(r.state);
        if (state == "missing")
            QFile::remove(target);
        if (state == "folder")
            folderInPlace(target);
        opener.Opened.clear();
        boxes.clear();
        choose(r.index);
        EXPECT_TRUE(menuHidden());
        if (state == "present") {
            EXPECT_EQ(opener.Opened, QStringList{target});
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_TRUE(opener.Opened.isEmpty());
            // A fatal check, since the lines below read boxes[0].
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].prompt, "The file does not exist.");
            EXPECT_EQ(boxes[0].title, "Missing File");
            EXPECT_EQ(boxes[0].style, Vb::vbCritical);
        }
    }
}

TEST_F(Menu, DeleteCommandsAskFirstAndDeleteOnlyOnOk)
{
    struct Row {
        int index;
        const char* state; // as above
        // What the simulated user replies to the question. The missing and folder rows reply OK
        // too, so a deletion that went ahead regardless would be noticed.
        int answer;
        // Read only in the rows with a present log; the others expect no question at all.
        bool deleted;
    };
    for (const Row& r : {Row{2, "present", Vb::vbOK, true}, Row{2, "present", Vb::vbCancel, false},
                         Row{2, "missing", Vb::vbOK, false}, Row{2, "folder", Vb::vbOK, false},
                         Row{8, "present", Vb::vbOK, true}, Row{8, "present", Vb::vbCancel, false},
                         Row{8, "missing", Vb::vbOK, false}, Row{8, "folder", Vb::vbOK, false}}) {
        SCOPED_TRACE(std::to_string(r.index) + " " + r.state + " " + std::to_string(r.answer));
        bothLogsPresent();
        const QString target = r.index == 2 ? eventLog() : pageLog();
        const QString other = r.index == 2 ? pageLog() : eventLog();
        const QString state = QString::fromLatin1(r.state);
        if (state == "missing")
            QFile::remove(target);
        if (state == "folder")
            folderInPlace(target);
        // Set before the click, because the question is asked and answered while the click is
        // being handled.
        answer = r.answer;
        boxes.clear();
        choose(r.index);
        EXPECT_TRUE(menuHidden());
        EXPECT_TRUE(QFile::exists(other)) << "the other log is never touched";
        // One box in every row: either the question, with no further report after it, or the
        // missing-file message, with no question before it.
        ASSERT_EQ(boxes.size(), 1u);
        if (state == "present") {
            EXPECT_EQ(boxes[0].prompt, "You are about to delete log file.");
            EXPECT_EQ(boxes[0].title, "Delete File");
            EXPECT_EQ(boxes[0].style, Vb::vbOKCancel | Vb::vbExclamation);
            // After OK the file must be gone, after Cancel it must still be there.
            EXPECT_EQ(QFile::exists(target), !r.deleted);
        } else {
            EXPECT_EQ(boxes[0].prompt, "The file does not exist.");
            EXPECT_EQ(boxes[0].title, "Missing File");
            if (state == "folder") {
                EXPECT_TRUE(QFileInfo(target).isDir()) << "what is not a log file is left alone";
            }
        }
    }
}

TEST_F(Menu, ARefusedDeletionIsReportedWithTheFileAndTheReason)
{
    // Making the file read-only would not do, because deleting depends on the rights of the folder
    // and not on those of the file.
    if (!setImmutable(eventLog(), true))
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    choose(2);
    // Cleared before any assertion can end the test, since the file could not be removed
    // afterwards while the flag is set.
    setImmutable(eventLog(), false);
    EXPECT_TRUE(QFile::exists(eventLog()));
    // The first box is the question, the second the report of the refusal. The second comes only
    // if the question was answered OK, so the test relies on the fixture's initial answer.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].style, Vb::vbCritical);
    EXPECT_TRUE(boxes[1].prompt.contains(eventLog())) << boxes[1].prompt.toStdString();
    // The system's own text for EPERM, which Linux returns when an immutable file is unlinked.
    EXPECT_TRUE(boxes[1].prompt.contains("Operation not permitted")) << boxes[1].prompt.toStdString();
    EXPECT_TRUE(menuHidden());
}

TEST_F(Menu, CreateLogWritesOnlyTheMenuHeaderWhenTheLogIsMissing)
{
    // The program's start has already written a log, and the command creates one only where none
    // exists.
    QFile::remove(eventLog());
    // A fixed time lets the header be compared byte for byte: 4 July 2026, 8:09:10 becomes
    // 07/04/2026    08:09:10 AM.
    clock.Set(QDateTime(QDate(2026, 7, 4), QTime(8, 9, 10)));
    choose(5);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(menuHidden());
    const QByteArray title = "   Date          Time             Event          Response";
    // Guards the literal itself, whose runs of blanks are hard to count by eye: 3+4+10+4+13+5+10+8
    // = 57.
    EXPECT_EQ(title.size(), 57);
    // The three banner lines end in CR LF but the column title does not. The next entry therefore
    // brings its own line break in front, as the check after closing shows.
    EXPECT_EQ(Sandbox::ReadAll(eventLog()), "**********************************************\r\n"
                                            "* Create Date:     07/04/2026    08:09:10 AM *\r\n"
                                            "**********************************************\r\n" +
                                                title);
    // Logging goes on into the new file: closing the window writes its entry there.
    form->close();
    EXPECT_TRUE(Sandbox::ReadAll(eventLog()).startsWith("****"));
    EXPECT_TRUE(
        Sandbox::ReadAll(eventLog()).contains(title + "\r\n07/04/2026    08:09:10 AM    -Application closed"))
        << Sandbox::ReadAll(eventLog()).toStdString();
}

TEST_F(Menu, CreateLogLeavesAnExistingLogAlone)
{
    // The program's start has written its entry; an empty file is a log too.
    for (const char* log : {"as the start left it", "empty"}) {
        SCOPED_TRACE(log);
        boxes.clear();
        if (std::string(log) == "empty")
            Sandbox::WriteAll(eventLog(), "");
        const QByteArray before = Sandbox::ReadAll(eventLog());
        ASSERT_TRUE(QFile::exists(eventLog()));
        choose(5);
        // Equal bytes before and after show that the log was neither rewritten nor appended to.
        EXPECT_EQ(Sandbox::ReadAll(eventLog()), before);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt, "The log file already exists.");
        EXPECT_EQ(boxes[0].title, "File Exists");
        EXPECT_EQ(boxes[0].style, Vb::vbCritical);
        EXPECT_TRUE(menuHidden());
    }
}

TEST_F(Menu, AFailedCreateIsReportedWithTheFileAndTheReasonAndTheMenuHides)
{
    // The log's name leads into a folder that does not exist, so the file cannot be made there.
    QFile::remove(eventLog());
    // The link dangles, and an existence check follows links, so the log counts as missing and
    // creation is tried. Opening it for writing then fails because the target's folder is not
    // there.
    ASSERT_TRUE(QFile::link(sb.Root() + "/no-such-folder/Tavisent.log", eventLog()));
    choose(5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, Vb::vbCritical);
    EXPECT_TRUE(boxes[0].prompt.contains(eventLog())) << boxes[0].prompt.toStdString();
    EXPECT_TRUE(boxes[0].prompt.contains("could not be created: ")) << boxes[0].prompt.toStdString();
    EXPECT_TRUE(menuHidden());
    EXPECT_FALSE(QFileInfo::exists(sb.Root() + "/no-such-folder"));

    // Nothing of the failed attempt is held: once the way is clear, the log is created whole.
    boxes.clear();
    // Removes the link itself, not its target, so the name is free for a real file.
    QFile::remove(eventLog());
    choose(5);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Sandbox::ReadAll(eventLog()).startsWith("****"))
        << Sandbox::ReadAll(eventLog()).toStdString();
}

TEST_F(Menu, DisplayLinksShowsAnEmptyBoxOnlyInSafeMode)
{
    QListWidget* computers = ui->list(FormIndex::Computers);
    // Qt keeps sibling widgets in stacking order from bottom to top, so a lower position among the
    // children means the entry is covered where the two overlap.
    EXPECT_LT(ui->menu(9)->parentWidget()->children().indexOf(ui->menu(9)),
              computers->parentWidget()->children().indexOf(computers))
        << "the entry lies under the computer list";
    // Returns a copy of the boxes, because the next call clears the recording. The entry is
    // clicked without opening the menu first.
    const auto displayLinks = [this](const char* when) {
        SCOPED_TRACE(when);
        boxes.clear();
        ui->click(ui->menu(9));
        return boxes;
    };
    EXPECT_TRUE(displayLinks("not activated").empty());

    // Names under .invalid are reserved never to resolve, so the lookup is bound to fail. Safe
    // mode lasts only until that failure is handled, so the click has to come before the wait for
    // NameNotFound.
    startWatching(QStringLiteral("http://no-such-host.tavisent.invalid/"));
    ASSERT_EQ(ui->state(), "Running in safe mode");
    const std::vector<Box> shown = displayLinks("safe mode");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "");
    EXPECT_EQ(shown[0].title, "Tavisent");
    EXPECT_EQ(shown[0].style, Vb::vbOKOnly);
    ASSERT_TRUE(waitForState(JobState::NameNotFound)) << ui->state().toStdString();
    ASSERT_EQ(ui->state(), "Web Server not found");
    EXPECT_TRUE(displayLinks("name not found").empty());

    startWatching(refusingAddress());
    ASSERT_TRUE(waitForState(JobState::Alert)) << ui->state().toStdString();
    ASSERT_EQ(ui->state(), "Running in alert mode");
    EXPECT_TRUE(displayLinks("alert mode").empty());
}

TEST_F(Menu, AboutHidesTheWindowUntilTheBoxCloses)
{
    form->show();
    choose(10);
    EXPECT_FALSE(form->isVisible());
    // Fetched after the click, since the box comes into being with the command.
    frmAbout* about = ui->aboutBox();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(menuShown()) << "the menu stays as it is until the box closes";
    ui->click(about->cmdOK);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(menuHidden());
    // A widget released with deleteLater goes only when its DeferredDelete event is handled, so
    // that event is delivered by hand before the pointer is checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui->aboutBox(), nullptr);
}

TEST_F(Menu, ExitClosesTheProgramThroughItsClosingSequence)
{
    form->show();
    // The spy has to be connected before the click, because the signal is sent while the click is
    // handled.
    QSignalSpy closed(form.get(), &frmTavisent::Closed);
    choose(4);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(form->isVisible());
    // The closing entry is the last thing in the file, with no line break after it.
    EXPECT_TRUE(Sandbox::ReadAll(eventLog()).endsWith("-Application closed       OK"));
}

TEST_F(Menu, RealPointerMovesOpenAndCloseTheMenu)
{
    form->show();
    // Pointer events need a window that is really on the screen, so the test waits for it to be
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseMove(ui->menu(0), QPoint(10, 8));
    // The move may reach the label after the call has returned, so each result is waited for
    // instead of checked at once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return menuShown(); }, 2000));
    QTest::mouseMove(ui->menu(5), QPoint(20, 5));
    EXPECT_TRUE(QTest::qWaitFor([this] { return background(ui->menu(5)) == kNavy; }, 2000));
    EXPECT_TRUE(menuShown());
    // A point 4 pixels inside the right edge, away from the menu's labels.
    QTest::mouseMove(form.get(), QPoint(form->width() - 4, 200));
    EXPECT_TRUE(QTest::qWaitFor([this] { return menuHidden(); }, 2000));
}
