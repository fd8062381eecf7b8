/*
 * Puts a LabelMenu into a plain window beside a text box, moves the pointer, clicks and presses
 * keys, and reads back whether the menu is open, which entry is marked and which signals were
 * sent. The text box has the focus at the start of each test, so the tests can see the keyboard
 * return to it when a menu opened by keys closes. The entries' commands are checked by one test
 * run once per row of a table.
 */
#include "monitor/window/LabelMenu.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The hover menu on a bare window of its own: what the pointer and the keys do to it, and which
// command each entry asks for.

namespace
{

// The background of a marked entry. marked() compares it exactly, so a change of the menu's mark
// colour has to be made here too.
const QColor kNavy(0, 0, 128);

class LabelMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 480);
        box = new QLineEdit(window.get());
        box->move(200, 300);
        menu = new LabelMenu(window.get());
        window->show();
        window->activateWindow();
        // A widget has the keyboard focus only in the active window, so the hasFocus() checks
        // depend on this wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 3000));
        box->setFocus();
        // The pointer starts off the menu: Qt keeps where the last test left it, and a move to that
        // same place (a title at the same spot of the same window) would be no move at all.
        QTest::mouseMove(window.get(), QPoint(390, 470));
    }
    void hover(int16_t index) { QTest::mouseMove(menu->Label(index), QPoint(5, 5)); }
    void click(int16_t index) { QTest::mouseClick(menu->Label(index), Qt::LeftButton, {}, QPoint(5, 5)); }
    // Joins the names of all marked entries without a separator: two marks at once would give
    // "lblMenu_1lblMenu_2" and fail the comparison with one name. The title, label 0, is left out.
    QString marked() const
    {
        QString on;
        for (int16_t i = 1; i <= 10; ++i)
            if (menu->Label(i)->palette().color(QPalette::Window) == kNavy)
                on += menu->Label(i)->objectName();
        return on;
    }

    std::unique_ptr<QWidget> window;
    // Owned by the window, its Qt parent, and so not deleted here.
    QLineEdit* box = nullptr;
    LabelMenu* menu = nullptr;
};

TEST_F(LabelMenuTest, TheTitleDropsTheEntriesDownAndHideTakesThemAway)
{
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(menu->Label(0)->text(), "File");
    hover(0);
    EXPECT_TRUE(menu->IsOpen());
    menu->Hide();
    EXPECT_FALSE(menu->IsOpen());
    // Hide takes away the entries but not the title, without which the pointer could not open the
    // menu again.
    EXPECT_TRUE(menu->Label(0)->isVisible());
}

TEST_F(LabelMenuTest, ThePointerMarksTheEntryUnderItAndASeparatorMarksNone)
{
    hover(0);
    hover(2);
    EXPECT_EQ(marked(), "lblMenu_2");
    // Moving onto the separator must also clear the mark left on entry 2.
    hover(6);
    EXPECT_EQ(marked(), "");
}

struct EntryCase {
    int16_t index;
    const char* signal; // the name of the command the entry asks for
    bool hides;         // the menu goes once the command is done
};

class Entries : public LabelMenuTest, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(Entries, AskForTheirCommand)
{
    const EntryCase& c = GetParam();
    // Collects what was asked for in order, so a second or a wrong signal shows up as a difference
    // in the list.
    QStringList asked;
    // The log is written into the text because entries 1 and 7 send the same signal and differ
    // only in this argument.
    QObject::connect(menu, &LabelMenu::openLog, [&](LabelMenu::Log log) {
        asked << (log == LabelMenu::Log::Events ? "openLog(Events)" : "openLog(PageLoads)");
    });
    QObject::connect(menu, &LabelMenu::deleteLog, [&](LabelMenu::Log log) {
        asked << (log == LabelMenu::Log::Events ? "deleteLog(Events)" : "deleteLog(PageLoads)");
    });
    QObject::connect(menu, &LabelMenu::createLog, [&] { asked << "createLog"; });
    QObject::connect(menu, &LabelMenu::about, [&] { asked << "about"; });
    QObject::connect(menu, &LabelMenu::exit, [&] { asked << "exit"; });
    QObject::connect(menu, &LabelMenu::displayLinks, [&] { asked << "displayLinks"; });
    hover(0);
    click(c.index);
    // A row without a signal name, such as 3 or 6, expects that nothing was asked for.
    EXPECT_EQ(asked, c.signal[0] ? QStringList{QString::fromLatin1(c.signal)} : QStringList{});
    EXPECT_EQ(menu->IsOpen(), !c.hides);
}

INSTANTIATE_TEST_SUITE_P(
    LabelMenu, Entries,
    ::testing::Values(EntryCase{1, "openLog(Events)", true}, EntryCase{2, "deleteLog(Events)", true},
                      EntryCase{5, "createLog", true}, EntryCase{7, "openLog(PageLoads)", true},
                      EntryCase{8, "deleteLog(PageLoads)", true}, EntryCase{10, "about", false},
                      EntryCase{4, "exit", false}, EntryCase{9, "displayLinks", false},
                      EntryCase{3, "", false}, EntryCase{6, "", false}));

TEST_F(LabelMenuTest, TheKeysWalkTheEntriesTopToBottomAndRoundAgain)
{
    menu->ToggleByKeys();
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_TRUE(menu->Label(0)->hasFocus());
    // The list starts with the entry marked on opening, so eight Down keys give nine names: all
    // eight commands and then the first again. Entries 3 and 6 are passed over.
    QStringList walked{marked()};
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(menu->Label(0), Qt::Key_Down);
        walked << marked();
    }
    EXPECT_EQ(walked, QStringList({"lblMenu_1", "lblMenu_2", "lblMenu_5", "lblMenu_7", "lblMenu_8",
                                   "lblMenu_10", "lblMenu_4", "lblMenu_9", "lblMenu_1"}));
    // Up from the first entry goes round to the last, which is number 9.
    QTest::keyClick(menu->Label(0), Qt::Key_Up);
    EXPECT_EQ(menu->KeyEntry(), 9);
}

TEST_F(LabelMenuTest, EnterAsksForTheMarkedCommandAndGivesTheKeyboardBack)
{
    QSignalSpy created(menu, &LabelMenu::createLog);
    menu->ToggleByKeys();
    // From entry 1, two Down keys lead over 2 to 5, the entry that sends createLog.
    QTest::keyClick(menu->Label(0), Qt::Key_Down);
    QTest::keyClick(menu->Label(0), Qt::Key_Down);
    QTest::keyClick(menu->Label(0), Qt::Key_Return);
    EXPECT_EQ(created.count(), 1);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(box->hasFocus());
    // With the menu closed no entry is the keys' own, which is reported as -1.
    EXPECT_EQ(menu->KeyEntry(), -1);
}

TEST_F(LabelMenuTest, EscapeClosesTheMenuTheKeysOpenedAndAsksForNothing)
{
    QSignalSpy exited(menu, &LabelMenu::exit);
    menu->ToggleByKeys();
    QTest::keyClick(menu->Label(0), Qt::Key_End);
    QTest::keyClick(menu->Label(0), Qt::Key_Escape);
    EXPECT_FALSE(menu->IsOpen());
    // Escape returns the keyboard to the box just as Enter does.
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(exited.count(), 0);
}

} // namespace
