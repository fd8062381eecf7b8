/*
 * Sends keys to the shown window and checks where the focus, the menu marks and the commands end
 * up. Keys go to the widget with the focus, so the fixture first shows and activates the window
 * and puts the focus in a text box. The label menu is read by the background colour of its labels,
 * the extras menu by its active action. What a command did is read from the records the base
 * fixture keeps, such as boxes and opener. Once another window has closed, activate() has to run
 * again before the next key.
 */
#include "monitor/alerts/AlertPause.h"
#include "monitor/window/FormLayout.h"
#include "tests/monitor/window/WindowFixture.h"

#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

// The window worked with the keyboard alone, its controls found by their object names.

namespace
{

// The background of the marked entry. highlighted() compares with exactly this colour, so a change
// of the menu's mark has to be made here too.
const QColor kNavy(0, 0, 128);

// Starts every test with the window active and the focus in the web site box, so a test can tell a
// key that leaked into the box and a focus that was not given back.
class Keyboard : public WindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because form and ui are used right after it.
        WindowTest::SetUp();
        form->show();
        // A failed ASSERT inside activate() leaves only activate(); this wrapper ends the set-up
        // as well, so no keys are sent to an inactive window.
        ASSERT_NO_FATAL_FAILURE(activate());
        ui->text(FormIndex::WebSite)->setFocus();
    }
    // The window takes the keyboard again, as after another window of the program closed.
    void activate()
    {
        form->activateWindow();
        // Activation is a request to the window system and may be granted later, hence the wait of
        // up to three seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }, 3000));
    }
    // A key as the desktop delivers it: to the widget that has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // With no focus widget the key goes to the form, so a test fails on its own check and not
        // on a null pointer.
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(to, key, mods);
    }
    // The label menu's entry the keys are on: the one drawn navy, by its object name.
    QString highlighted() const
    {
        // The names of marked entries are joined. Equality with one name thus also proves that no
        // second entry is marked, and an empty result means none is. Label 0, the menu's title, is
        // left out.
        QString on;
        for (int i = 1; i <= 10; ++i)
            if (background(ui->menu(i)) == kNavy)
                on += ui->menu(i)->objectName();
        return on;
    }
    QMenu* extras() const { return ui->find<QMenu>(QStringLiteral("mnuContext")); }
    QString active(QMenu* menu) const
    {
        // An empty name stands for a menu with no active action.
        return menu->activeAction() ? menu->activeAction()->objectName() : "";
    }
};

struct MenuKeys {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

// A suite apart from ExtrasKeys, since the two menus are opened by different keys and every test
// of a suite runs with all its values.
class OpeningKeys : public Keyboard, public ::testing::WithParamInterface<MenuKeys>
{
};

class ExtrasKeys : public Keyboard, public ::testing::WithParamInterface<MenuKeys>
{
};

// A point of the window's own surface that no control covers.
QPoint FreeSurfaceOf(const QWidget* form)
{
    return QPoint(form->width() - 3, form->height() / 3);
}

std::string keysName(const ::testing::TestParamInfo<MenuKeys>& info)
{
    return info.param.name;
}

} // namespace

TEST_P(OpeningKeys, OpenTheLabelMenuAndEscClosesIt)
{
    // Kept for the comparison after Escape: opening the menu moves the focus to its title, and
    // closing it has to bring it back to this very widget.
    QWidget* before = QApplication::focusWidget();
    press(GetParam().key, GetParam().mods);
    ASSERT_TRUE(menuShown());
    EXPECT_EQ(highlighted(), "lblMenu_1") << "the first entry is chosen";
    press(Qt::Key_A); // no key reaches the box behind the menu
    EXPECT_EQ(ui->text(FormIndex::WebSite)->text(), QString::fromLatin1(Defaults::WebSite));
    press(Qt::Key_Escape);
    EXPECT_TRUE(menuHidden());
    EXPECT_EQ(QApplication::focusWidget(), before) << "the keyboard goes back where it was";

    press(GetParam().key, GetParam().mods);
    ASSERT_TRUE(menuShown());
    // This press reaches the menu's title, which has the focus now, and not the text box that
    // received the opening one.
    press(GetParam().key, GetParam().mods);
    EXPECT_TRUE(menuHidden()) << "the same keys close it again";
}

INSTANTIATE_TEST_SUITE_P(Keyboard, OpeningKeys,
                         ::testing::Values(MenuKeys{"AltF", Qt::Key_F, Qt::AltModifier},
                                           MenuKeys{"F10", Qt::Key_F10, Qt::NoModifier}),
                         keysName);

TEST_F(Keyboard, AMenuTheKeysOpenedTheMouseMayClose)
{
    QWidget* before = QApplication::focusWidget();
    press(Qt::Key_F10);
    ASSERT_TRUE(menuShown());
    // Moving the pointer to the bare surface closes the menu even though the keys opened it.
    ui->hover(form.get(), FreeSurfaceOf(form.get()));
    EXPECT_TRUE(menuHidden());
    // A closed menu that had kept the focus would receive this Down; the check after it shows that
    // the focus is back on the earlier widget.
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), before) << "the keyboard is not left on a closed menu";
    press(Qt::Key_F10);
    EXPECT_TRUE(menuShown()) << "the keys open it again";
}

// Down from the top passes each entry in the order the menu shows them, separators passed over,
// and on to "  Display Links" under the computer list; Up from the top comes round to it.
TEST_F(Keyboard, TheArrowsWalkTheLabelMenuInItsOrder)
{
    press(Qt::Key_F10);
    // The list starts with the entry marked on opening, so eight Downs give nine names, the last
    // being the first again. The order on screen is not that of the numbers: 10 comes before 4,
    // and the separators 3 and 6 do not appear.
    QStringList walked{highlighted()};
    for (int i = 0; i < 8; ++i) {
        press(Qt::Key_Down);
        walked << highlighted();
    }
    EXPECT_EQ(walked, QStringList({"lblMenu_1", "lblMenu_2", "lblMenu_5", "lblMenu_7", "lblMenu_8",
                                   "lblMenu_10", "lblMenu_4", "lblMenu_9", "lblMenu_1"}));
    press(Qt::Key_Up);
    EXPECT_EQ(highlighted(), "lblMenu_9");
    press(Qt::Key_Home);
    EXPECT_EQ(highlighted(), "lblMenu_1");
    press(Qt::Key_End);
    EXPECT_EQ(highlighted(), "lblMenu_9");
}

// Enter runs the entry's command as a click does.
TEST_F(Keyboard, EnterRunsEachEntryOfTheLabelMenu)
{
    // The number of Downs follows the walk above, not the label numbers: lblMenu_9 is the eighth
    // entry and so takes 7.
    struct Row {
        int downs;
        const char* entry;
        const char* box; // the title of the box the command shows, "" for none
    };
    // The event log exists (the start wrote it), the performance log does not.
    for (const Row& r : {Row{0, "lblMenu_1", ""}, Row{1, "lblMenu_2", "Delete File"},
                         Row{2, "lblMenu_5", "File Exists"}, Row{3, "lblMenu_7", "Missing File"},
                         Row{4, "lblMenu_8", "Missing File"}, Row{7, "lblMenu_9", ""}}) {
        SCOPED_TRACE(r.entry);
        // The records are emptied for each row, so that the counts below speak of this row's
        // command alone.
        boxes.clear();
        opener.Opened.clear();
        // Cancelling the delete question leaves the event log in place, and the next row relies on
        // it to get its File Exists box.
        answer = Vb::vbCancel;
        press(Qt::Key_F10);
        for (int i = 0; i < r.downs; ++i)
            press(Qt::Key_Down);
        ASSERT_EQ(highlighted(), r.entry);
        press(Qt::Key_Return);
        if (*r.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, r.box);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        if (QLatin1String(r.entry) == QLatin1String("lblMenu_1")) {
            EXPECT_EQ(opener.Opened.size(), 1u) << "the event log was opened";
        }
        // Display Links is the one entry of these rows whose command may leave the menu open.
        if (QLatin1String(r.entry) != QLatin1String("lblMenu_9")) {
            EXPECT_TRUE(menuHidden());
        }
        // A menu still open has to be closed here, or the next row's F10 would close it instead of
        // opening it.
        if (!menuHidden())
            press(Qt::Key_Escape);
    }
}

// These two entries are kept out of the rows above because About hides the window and Exit closes
// it, so Exit has to come last.
TEST_F(Keyboard, EnterOnAboutAndOnExit)
{
    press(Qt::Key_F10);
    // Five Downs pass 2, 5, 7 and 8 and stop on 10.
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Down);
    ASSERT_EQ(highlighted(), "lblMenu_10");
    press(Qt::Key_Return);
    ASSERT_NE(ui->aboutBox(), nullptr);
    EXPECT_FALSE(form->isVisible());
    ui->aboutBox()->close();
    // The form comes back after the About box has closed, possibly not at once. It has to be
    // active again before it can take the next keys.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }, 3000));
    ASSERT_NO_FATAL_FAILURE(activate());

    // The spy starts only now, so its count of one belongs to the Exit entry and not to the hiding
    // and showing for About.
    QSignalSpy closed(form.get(), &frmTavisent::Closed);
    press(Qt::Key_F10);
    ASSERT_TRUE(menuShown());
    ASSERT_EQ(QApplication::focusWidget(), ui->menu(0));
    // End goes to entry 9 and Up from there to 4, the entry before it in the shown order.
    press(Qt::Key_End);
    press(Qt::Key_Up);
    ASSERT_EQ(highlighted(), "lblMenu_4");
    press(Qt::Key_Return);
    EXPECT_EQ(closed.count(), 1);
}

TEST_P(ExtrasKeys, OpenTheExtrasMenuAndReachEachExtra)
{
    ui->alerts()->SetAlarm(true); // so "Silence Alarm" can be chosen
    press(GetParam().key, GetParam().mods);
    QMenu* menu = extras();
    ASSERT_TRUE(menu->isVisible());
    // The first entry is active as soon as the keys open the menu, so three Downs are enough to
    // see all four.
    QStringList walked{active(menu)};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
        walked << active(menu);
    }
    EXPECT_EQ(walked, QStringList({"mnuSilence", "mnuPauseMenu", "mnuLoadTimes", "mnuOptions"}));

    // Up to the pause, Right into it, and its first entry.
    QTest::keyClick(menu, Qt::Key_Up);
    QTest::keyClick(menu, Qt::Key_Up);
    QTest::keyClick(menu, Qt::Key_Right);
    QMenu* pauseMenu = ui->find<QMenu>(QStringLiteral("mnuPause"));
    // A submenu may open after a delay, so its visibility is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pauseMenu->isVisible(); }, 2000));
    EXPECT_EQ(active(menu), "mnuPauseMenu");
    // Whether Right already makes the first entry active can differ between styles. A Down sent
    // regardless could land on the second entry.
    if (!pauseMenu->activeAction())
        QTest::keyClick(pauseMenu, Qt::Key_Down);
    EXPECT_EQ(active(pauseMenu), "mnuPause30");
    QTest::keyClick(pauseMenu, Qt::Key_Return);
    EXPECT_TRUE(ui->find<AlertPause>(QStringLiteral("AlertPause"))->Paused());
    // Choosing an entry of the submenu closes its parent too, so the next press opens the menu
    // afresh.
    EXPECT_FALSE(menu->isVisible());

    // On reopening the first entry is active again, so Return alone reaches Silence Alarm.
    press(GetParam().key, GetParam().mods);
    ASSERT_TRUE(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_FALSE(ui->alerts()->AlarmSounding()) << "Silence Alarm chosen with Enter";

    press(GetParam().key, GetParam().mods);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(active(menu), "mnuLoadTimes");
    QTest::keyClick(menu, Qt::Key_Return);
    auto* loadTimes = ui->find<QWidget>(QStringLiteral("LoadTimesWindow"));
    ASSERT_NE(loadTimes, nullptr);
    EXPECT_TRUE(loadTimes->isVisible());
    loadTimes->close();
    // The load times window was active until it closed, so the form has to be activated before the
    // next key.
    ASSERT_NO_FATAL_FAILURE(activate());

    bool optionsShown = false;
    // Set up before the keys, because the last Return does not come back while the options dialog
    // runs its own event loop. The callback runs in that loop, notes whether the dialog is visible
    // and rejects it, which lets the key press return.
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = form->findChild<QDialog*>(QStringLiteral("AlertOptions"));
        // A dialog that was not found leaves the flag false, so the test fails at its end and does
        // not touch a null pointer.
        optionsShown = dialog && dialog->isVisible();
        if (dialog)
            dialog->reject();
    });
    press(GetParam().key, GetParam().mods);
    QTest::keyClick(menu, Qt::Key_Up); // round from the first entry to the last
    EXPECT_EQ(active(menu), "mnuOptions");
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(optionsShown);
}

INSTANTIATE_TEST_SUITE_P(Keyboard, ExtrasKeys,
                         ::testing::Values(MenuKeys{"MenuKey", Qt::Key_Menu, Qt::NoModifier},
                                           MenuKeys{"ShiftF10", Qt::Key_F10, Qt::ShiftModifier}),
                         keysName);

// The order is box, add picture, remove picture, list. The computer is added and removed on the
// way, so the test shows that Space does the work of a click as well as where Tab goes.
TEST_F(Keyboard, ThePicturesTakeTheFocusInTheTabOrderAndAnswerSpace)
{
    QLineEdit* name = ui->text(FormIndex::ComputerName);
    name->setFocus();
    ui->type(name, "pc1");
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ui->image2(FormIndex::AddComputer));
    EXPECT_NE(ui->image2(FormIndex::AddComputer)->frameStyle(), int(QFrame::NoFrame)) << "it shows its focus";
    press(Qt::Key_Space);
    ASSERT_EQ(ui->list(FormIndex::Computers)->count(), 1);
    EXPECT_EQ(ui->list(FormIndex::Computers)->item(0)->text(), "PC1");
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ui->image2(FormIndex::RemoveComputer));
    // The frame goes when the focus moves on, so the picture with the focus can be told from its
    // neighbour.
    EXPECT_EQ(ui->image2(FormIndex::AddComputer)->frameStyle(), int(QFrame::NoFrame));
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ui->list(FormIndex::Computers));
    press(Qt::Key_Space); // the current entry is chosen
    // The remove picture takes the selected entry, not the current one, so without this selection
    // the Space further down would remove nothing.
    ASSERT_EQ(ui->list(FormIndex::Computers)->selectedItems().size(), 1);
    press(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), ui->image2(FormIndex::RemoveComputer));
    press(Qt::Key_Space);
    EXPECT_EQ(ui->list(FormIndex::Computers)->count(), 0);

    // The address pictures sit between their box and their list the same way.
    ui->text(FormIndex::EmailAddress)->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ui->image2(FormIndex::AddAddress));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ui->image2(FormIndex::RemoveAddress));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ui->list(FormIndex::Addresses));
}

TEST_F(Keyboard, AClickOnAPictureWorksItAsBeforeAndLeavesTheFocus)
{
    QLineEdit* name = ui->text(FormIndex::ComputerName);
    name->setFocus();
    ui->type(name, "pc2");
    ui->click(ui->image2(FormIndex::AddComputer));
    EXPECT_EQ(ui->list(FormIndex::Computers)->count(), 1);
    // The pictures can be reached with Tab, yet a mouse click must not take the focus from the box
    // being typed in.
    EXPECT_EQ(QApplication::focusWidget(), name);
}

TEST_F(Keyboard, EnterInAListsBoxAddsTheEntry)
{
    // The typed text and the stored entry differ in letter case, because the boxes change
    // characters as they are typed: computers to upper case, addresses to lower case.
    struct Row {
        int box;
        int list;
        const char* typed;
        const char* entry;
    };
    for (const Row& r :
         {Row{FormIndex::ComputerName, FormIndex::Computers, "desk-7", "DESK-7"},
          Row{FormIndex::EmailAddress, FormIndex::Addresses, "Ops@Example.org", "ops@example.org"}}) {
        SCOPED_TRACE(r.typed);
        QLineEdit* box = ui->text(r.box);
        box->setFocus();
        ui->type(box, r.typed);
        press(Qt::Key_Return);
        ASSERT_EQ(ui->list(r.list)->count(), 1);
        EXPECT_EQ(ui->list(r.list)->item(0)->text(), r.entry);
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), box) << "the next entry can be typed at once";
        // The same text again is refused as a duplicate. It is sent with the keypad's Enter, so
        // both Enter keys are covered.
        ui->type(box, r.typed);
        press(Qt::Key_Enter);
        EXPECT_EQ(ui->list(r.list)->count(), 1);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().prompt, "Duplicated record");
    }
}

TEST_F(Keyboard, EveryListShowsItsFocus)
{
    ui->text(FormIndex::ComputerName)->setFocus();
    // The carriage return adds the name, so the loop meets one list with an entry and one without.
    ui->type(ui->text(FormIndex::ComputerName), "pc3\r");
    for (int index : {FormIndex::Computers, FormIndex::Addresses}) {
        SCOPED_TRACE(index);
        QListWidget* list = ui->list(index);
        ui->text(FormIndex::WebSite)->setFocus();
        // Taken while another box has the focus; it is the reference for both comparisons below.
        const QImage unfocused = list->grab().toImage();
        // Without the focus it looks as a list always did.
        QListWidget plain(form.get());
        // Same place and size as the real list, since images of different sizes are unequal
        // whatever they show.
        plain.setGeometry(list->geometry());
        for (int i = 0; i < list->count(); ++i)
            plain.addItem(list->item(i)->text());
        plain.show();
        EXPECT_EQ(plain.grab().toImage(), unfocused);
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(list->hasFocus());
        EXPECT_NE(list->grab().toImage(), unfocused) << "the list looks the same with the focus";
        EXPECT_TRUE(list->selectedItems().isEmpty()) << "taking the focus chooses nothing";
        if (list->count() > 0) {
            // An entry becomes current without being selected, which gives Space something to
            // choose.
            EXPECT_TRUE(list->currentIndex().isValid());
        }
    }
}
