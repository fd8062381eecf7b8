/*
 * Drives the main window's label menu by calling its handlers or sending it mouse events, then
 * checks label visibility and colours, recorded message boxes, recorded file openings and the log
 * files on disk. The Menu fixture adds log paths and two setup helpers to WindowTest, whose
 * members collect the results. Label 0 is the title that opens the menu, and labels 1 and up are
 * what it opens, with 3 and 6 as separators. The fixture is fresh for each test but not for each
 * table row, so the open and delete tests reset paths, files and recorders inside their loops.
 */
#include "FormLayout.h"
#include "WindowFixture.h"
#include "frmAbout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

const QColor kLightBlue(128, 128, 255);
const QColor kNavy(0, 0, 128);

// One label's expected state. The index is its position in form->lblMenu, and the four numbers go
// through TwipRect before they are compared with the pixel geometry.
struct LabelPlace {
    int index;
    const char* caption;
    int left, top, width, height;
};

// Rows follow the order on screen, not the index. From "Open Log" to "Exit" each top is the
// previous top plus the previous height: 240 + 210 = 450, and after the separator 870 + 120 = 990.
// Changing one height therefore means moving all the rows below it. Entry 9 stands apart from this
// column.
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
    // The flag is changed by ioctl on an open descriptor, and read access is enough for that, so
    // the file must already exist.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The call that sets flags replaces the whole word, so the present flags are read first
        // and only the immutable bit is changed. Writing that bit alone would drop the file's
        // other attributes.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    // False covers a failed open, a file system without these flags and a user without the right
    // to set them. The caller can then skip its test instead of failing it.
    return ok;
}

class Menu : public WindowTest
{
protected:
    QString eventLog() const { return sb.ProgramFolder() + "/Tavisent.log"; }
    QString pageLog() const { return sb.ProgramFolder() + "/Tavisent_PageLoad.log"; }
    // Opens the menu as the pointer would, by a move over the title. The ASSERT returns only from
    // this helper, so a failure is recorded but the calling test goes on.
    void openMenu()
    {
        form->lblMenu_MouseMove(0);
        ASSERT_TRUE(menuShown());
    }
    // Points the log of a command at a hidden file that is there.
    void hideLog(int16_t index)
    {
        // Commands 1, 2 and 5 work on the event log and any other index on the page load log. The
        // reference changes the form's own path member, while eventLog() and pageLog() go on
        // naming the ordinary files.
        QString& path = (index == 1 || index == 2 || index == 5) ? form->EventLogPath : form->PageLoadLogPath;
        path = sb.ProgramFolder() + "/.hidden.log";
        Sandbox::WriteAll(path, "kept");
    }
};

} // namespace

TEST_F(Menu, LabelsHaveTheirCaptionsPlacesAndColours)
{
    for (const LabelPlace& p : kPlaces) {
        SCOPED_TRACE(p.index);
        // A null label would crash the checks that follow, so the ASSERT ends the whole test here,
        // not just this row.
        const QLabel* l = form->lblMenu[size_t(p.index)];
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text(), QString::fromLatin1(p.caption));
        EXPECT_EQ(l->geometry(), TwipRect(p.left, p.top, p.width, p.height));
        EXPECT_EQ(l->palette().color(QPalette::WindowText), form->palette().color(QPalette::HighlightedText));
        if (p.index == 0) {
            // isVisibleTo tells whether the label would show if the form did, so the check works
            // although this test never shows the window.
            EXPECT_TRUE(l->isVisibleTo(form.get()));
            EXPECT_FALSE(l->autoFillBackground()) << "the title is transparent";
            EXPECT_EQ(l->frameShape(), QFrame::Box);
            EXPECT_EQ(l->alignment(), Qt::AlignCenter);
        } else {
            EXPECT_FALSE(l->isVisibleTo(form.get()));
            EXPECT_TRUE(l->autoFillBackground());
            EXPECT_EQ(background(l), kLightBlue);
            const bool separator = p.index == 3 || p.index == 6;
            EXPECT_EQ(l->alignment(),
                      separator ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
        }
    }
}

TEST_F(Menu, TheTitleShowsTheEntriesAndEachEntryHighlightsAlone)
{
    form->lblMenu_MouseMove(0);
    EXPECT_TRUE(menuShown());
    // Entries 0, 3 and 6 are left out because they take no highlight. No reset is needed between
    // rows: each move must also turn the entry touched before back to light blue.
    for (int16_t touched : {1, 2, 4, 5, 7, 8, 9, 10}) {
        SCOPED_TRACE(touched);
        form->lblMenu_MouseMove(touched);
        for (size_t i = 1; i < form->lblMenu.size(); ++i)
            EXPECT_EQ(background(form->lblMenu[i]), int(i) == touched ? kNavy : kLightBlue) << i;
    }
    for (int16_t separator : {3, 6}) {
        // Entry 8 is highlighted first so that there is something to clear. Without it, a
        // separator that ignored the pointer would pass, since the labels would be light blue
        // already.
        form->lblMenu_MouseMove(8);
        form->lblMenu_MouseMove(separator);
        for (size_t i = 1; i < form->lblMenu.size(); ++i)
            EXPECT_EQ(background(form->lblMenu[i]), kLightBlue) << separator << " " << i;
    }
}

// The highlight is kept in the label's palette, and neither HideMenu nor the title's handler
// touches it. Entry 7 is therefore still navy when the menu opens again.
TEST_F(Menu, TheHighlightOutlivesHidingAndTheTitleLeavesColoursAlone)
{
    openMenu();
    form->lblMenu_MouseMove(7);
    form->HideMenu();
    EXPECT_TRUE(menuHidden());
    form->lblMenu_MouseMove(0);
    EXPECT_TRUE(menuShown());
    EXPECT_EQ(background(form->lblMenu[7]), kNavy);
    EXPECT_EQ(background(form->lblMenu[1]), kLightBlue);
}

TEST_F(Menu, MouseMovesReachTheLabelsAndTheFreeSurfaceHidesThemUnlessUnloading)
{
    form->show();
    QMouseEvent overTitle(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    // Qt passes a mouse event that a child does not accept on to its parent. If the label let this
    // one through, the window would treat it as a move over its free surface and hide the menu at
    // once.
    QCoreApplication::sendEvent(form->lblMenu[0], &overTitle);
    EXPECT_TRUE(menuShown()) << "the move over the title is not taken as a move over the window";
    QMouseEvent overEntry(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(form->lblMenu[2], &overEntry);
    EXPECT_EQ(background(form->lblMenu[2]), kNavy);
    EXPECT_TRUE(menuShown());

    QMouseEvent overSurface(QEvent::MouseMove, QPointF(300, 20), QPointF(300, 20), Qt::NoButton, Qt::NoButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &overSurface);
    EXPECT_TRUE(menuHidden());

    openMenu();
    form->Unloading = true;
    // The same event that hid the menu above must now leave it open, so the Unloading flag alone
    // makes the difference.
    QCoreApplication::sendEvent(form.get(), &overSurface);
    EXPECT_TRUE(menuShown()) << "no hide is attempted during closing";
    form->Unloading = false;
}

TEST_F(Menu, AClickOnAnEntryRunsItsCommand)
{
    form->show();
    openMenu();
    // This goes through a real press and release on the label, which proves the label is wired to
    // lblMenu_Click. The inert labels below are tested by calling the handler directly.
    QTest::mouseClick(form->lblMenu[1], Qt::LeftButton);
    EXPECT_EQ(opener.Opened, QStringList{eventLog()});
    EXPECT_TRUE(menuHidden());
    // Clicking the title or a separator runs nothing and does not even close the menu, unlike a
    // command, which hides it.
    for (int16_t inert : {0, 3, 6}) {
        openMenu();
        form->lblMenu_Click(inert);
        EXPECT_TRUE(menuShown()) << inert;
    }
    EXPECT_TRUE(boxes.empty());
    // Still the one file from the first click, so the three inert clicks opened nothing.
    EXPECT_EQ(opener.Opened.size(), 1);
}

// Runs commands 1 and 7 through three states of their log. A hidden file is reported with the same
// box as a missing one.
TEST_F(Menu, OpenCommandsOpenAPresentLogAndReportAMissingOrHiddenOne)
{
    struct Row {
        int16_t index;
        const char* state;
    };
    for (const Row& r : {Row{1, "present"}, Row{1, "missing"}, Row{1, "hidden"}, Row{7, "present"},
                         Row{7, "missing"}, Row{7, "hidden"}}) {
        SCOPED_TRACE(std::to_string(r.index) + " " + r.state);
        // An earlier row may have pointed a path at the hidden file or removed a log, so both
        // paths and both files are put back before the state is applied.
        form->EventLogPath = eventLog();
        form->PageLoadLogPath = pageLog();
        Sandbox::WriteAll(eventLog(), "log");
        Sandbox::WriteAll(pageLog(), "perf");
        const QString state = QString::fromLatin1(r.state);
        if (state == "missing")
            QFile::remove(r.index == 1 ? eventLog() : pageLog());
        // The ordinary log still exists in this state. A command that ignored the form's path
        // member would open it and fail the check for an empty list.
        if (state == "hidden")
            hideLog(r.index);
        opener.Opened.clear();
        boxes.clear();
        openMenu();
        form->lblMenu_Click(r.index);
        EXPECT_TRUE(menuHidden());
        if (state == "present") {
            EXPECT_EQ(opener.Opened, QStringList{r.index == 1 ? eventLog() : pageLog()});
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_TRUE(opener.Opened.isEmpty());
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].prompt, "The file does not exist.");
            EXPECT_EQ(boxes[0].title, "Missing File");
            EXPECT_EQ(boxes[0].style, Vb::vbCritical);
        }
    }
}

// A present log brings up one question, and the file goes only when the answer is OK. For a
// missing or hidden log the single box is the "Missing File" report, so the OK answer in those
// rows must not lead to a deletion.
TEST_F(Menu, DeleteCommandsAskFirstAndDeleteOnlyOnOk)
{
    struct Row {
        int16_t index;
        const char* state;
        int answer;
        bool deleted;
    };
    for (const Row& r : {Row{2, "present", Vb::vbOK, true}, Row{2, "present", Vb::vbCancel, false},
                         Row{2, "missing", Vb::vbOK, false}, Row{2, "hidden", Vb::vbOK, false},
                         Row{8, "present", Vb::vbOK, true}, Row{8, "present", Vb::vbCancel, false},
                         Row{8, "missing", Vb::vbOK, false}, Row{8, "hidden", Vb::vbOK, false}}) {
        SCOPED_TRACE(std::to_string(r.index) + " " + r.state + " " + std::to_string(r.answer));
        form->EventLogPath = eventLog();
        form->PageLoadLogPath = pageLog();
        Sandbox::WriteAll(eventLog(), "log");
        Sandbox::WriteAll(pageLog(), "perf");
        const QString state = QString::fromLatin1(r.state);
        if (state == "missing")
            QFile::remove(r.index == 2 ? eventLog() : pageLog());
        if (state == "hidden")
            hideLog(r.index);
        // Read after hideLog, so in the hidden state this is the hidden file and not the ordinary
        // log.
        const QString target = r.index == 2 ? form->EventLogPath : form->PageLoadLogPath;
        const QString other = r.index == 2 ? pageLog() : eventLog();
        // The message box responder returns this member when the box comes up, so it has to be set
        // before the click.
        answer = r.answer;
        boxes.clear();
        openMenu();
        form->lblMenu_Click(r.index);
        EXPECT_TRUE(menuHidden());
        EXPECT_TRUE(QFile::exists(other)) << "the other log is never touched";
        ASSERT_EQ(boxes.size(), 1u);
        if (state == "present") {
            EXPECT_EQ(boxes[0].prompt, "You are about to delete log file.");
            EXPECT_EQ(boxes[0].title, "Delete File");
            EXPECT_EQ(boxes[0].style, Vb::vbOKCancel | Vb::vbExclamation);
            EXPECT_EQ(QFile::exists(target), !r.deleted);
        } else {
            EXPECT_EQ(boxes[0].title, "Missing File");
            if (state == "hidden") {
                EXPECT_TRUE(QFile::exists(target)) << "a hidden file is left alone";
            }
        }
    }
}

TEST_F(Menu, ARefusedDeletionIsReportedWithTheFileAndTheReason)
{
    // Deleting a file normally depends on rights to its folder, and root passes those. The
    // immutable flag makes the deletion fail for root as well.
    if (!setImmutable(eventLog(), true))
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    openMenu();
    form->lblMenu_Click(2);
    // Cleared before any check, because a failing ASSERT leaves the test at once and the sandbox
    // would be left with a file that cannot be deleted.
    setImmutable(eventLog(), false);
    EXPECT_TRUE(QFile::exists(eventLog()));
    // The first box is the question, answered with the fixture's default OK, and the second
    // reports the failure. Its text must carry the system's own reason.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].style, Vb::vbCritical);
    EXPECT_TRUE(boxes[1].prompt.contains(eventLog())) << boxes[1].prompt.toStdString();
    EXPECT_TRUE(boxes[1].prompt.contains("Operation not permitted")) << boxes[1].prompt.toStdString();
    EXPECT_TRUE(menuHidden());
}

TEST_F(Menu, CreateLogWritesOnlyTheMenuHeaderWhenTheLogIsMissing)
{
    QFile::remove(eventLog());
    clock.Set(QDateTime(QDate(2026, 7, 4), QTime(8, 9, 10)));
    openMenu();
    form->lblMenu_Click(5);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(menuHidden());
    const QByteArray title = "   Date          Time             Event          Response";
    EXPECT_EQ(title.size(), 57);
    // The header ends with the column titles and no line break. The next entry brings its own
    // "\r\n" in front, which is why the later check looks for the title, a line break and then the
    // entry.
    EXPECT_EQ(Sandbox::ReadAll(eventLog()), "**********************************************\r\n"
                                            "* Create Date:     07/04/2026    08:09:10 AM *\r\n"
                                            "**********************************************\r\n" +
                                                title);
    // Logging goes on into the new file.
    form->WriteLogFile(2);
    EXPECT_TRUE(Sandbox::ReadAll(eventLog()).startsWith("****"));
    EXPECT_TRUE(
        Sandbox::ReadAll(eventLog()).contains(title + "\r\n07/04/2026    08:09:10 AM    -Testing begins"));
}

TEST_F(Menu, CreateLogLeavesAnExistingLogAloneEvenAHiddenOne)
{
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        boxes.clear();
        if (hidden)
            hideLog(5);
        const QByteArray before = Sandbox::ReadAll(form->EventLogPath);
        // Guards the comparison below: if the log were absent or empty, "unchanged" would prove
        // nothing.
        ASSERT_FALSE(before.isEmpty());
        openMenu();
        form->lblMenu_Click(5);
        EXPECT_EQ(Sandbox::ReadAll(form->EventLogPath), before);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt, "The log file already exists.");
        EXPECT_EQ(boxes[0].title, "File Exists");
        EXPECT_EQ(boxes[0].style, Vb::vbCritical);
        EXPECT_TRUE(menuHidden());
    }
}

TEST_F(Menu, AFailedCreateIsReportedWithTheFileAndTheReasonAndTheMenuHides)
{
    // The parent folder does not exist, so the file is missing, which lets the command go ahead,
    // but creating it must fail.
    form->EventLogPath = sb.Root() + "/no-such-folder/Tavisent.log";
    openMenu();
    form->lblMenu_Click(5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, Vb::vbCritical);
    EXPECT_TRUE(boxes[0].prompt.contains(form->EventLogPath)) << boxes[0].prompt.toStdString();
    EXPECT_TRUE(boxes[0].prompt.contains("could not be created: ")) << boxes[0].prompt.toStdString();
    EXPECT_TRUE(menuHidden());
    // A failed create must leave neither object behind in the form.
    EXPECT_EQ(form->LogFileSystem, nullptr);
    EXPECT_EQ(form->LogStream, nullptr);
}

TEST_F(Menu, DisplayLinksShowsAnEmptyBoxOnlyInSafeMode)
{
    // Among sibling widgets the later child is drawn on top, so a lower position in the children
    // list means the entry lies beneath List1[0].
    EXPECT_LT(form->lblMenu[9]->parentWidget()->children().indexOf(form->lblMenu[9]),
              form->lblMenu[9]->parentWidget()->children().indexOf(form->List1[0]))
        << "the entry lies under the computer list";
    // Only the text of panel 2 decides. These three states give no box, and the safe mode text
    // gives exactly one.
    for (const char* state : {"Not activated", "Running in alert mode", "Web Server not found"}) {
        form->SetStatusPanelText(2, QString::fromLatin1(state));
        form->lblMenu_Click(9);
    }
    EXPECT_TRUE(boxes.empty());
    form->SetStatusPanelText(2, "Running in safe mode");
    form->lblMenu_Click(9);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "");
    EXPECT_EQ(boxes[0].title, "Tavisent");
    EXPECT_EQ(boxes[0].style, Vb::vbOKOnly);
}

TEST_F(Menu, AboutHidesTheWindowUntilTheBoxCloses)
{
    form->show();
    openMenu();
    form->lblMenu_Click(10);
    EXPECT_FALSE(form->isVisible());
    auto* about = qobject_cast<frmAbout*>(form->AboutBox());
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(menuShown()) << "the menu stays as it is until the box closes";
    about->cmdOK->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(menuHidden());
    // Deferred deletions wait for an event loop, and none runs here, so they are delivered by
    // hand. After this line the about pointer is dangling and only AboutBox() may be asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->AboutBox(), nullptr);
}

TEST_F(Menu, ExitClosesTheProgramThroughItsClosingSequence)
{
    form->show();
    // The spy must be connected before the click, as Closed is emitted while the click is handled.
    QSignalSpy closed(form.get(), &frmTavisent::Closed);
    openMenu();
    form->lblMenu_Click(4);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(form->Unloading);
    // endsWith also shows that nothing is logged after the closing entry.
    EXPECT_TRUE(Sandbox::ReadAll(eventLog()).endsWith("-Application closed       OK"));
}

TEST_F(Menu, RealPointerMovesOpenAndCloseTheMenu)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseMove(form->lblMenu[0], QPoint(10, 8));
    // Pointer moves made this way arrive through the window system, possibly later, so each result
    // is polled for up to two seconds instead of being checked at once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return menuShown(); }, 2000));
    QTest::mouseMove(form->lblMenu[5], QPoint(20, 5));
    EXPECT_TRUE(QTest::qWaitFor([this] { return background(form->lblMenu[5]) == kNavy; }, 2000));
    EXPECT_TRUE(menuShown());
    QTest::mouseMove(form.get(), QPoint(form->width() - 4, 200));
    EXPECT_TRUE(QTest::qWaitFor([this] { return menuHidden(); }, 2000));
}
