/*
 * Sends pointer moves, clicks and key presses to the program's windows and reads the result back
 * through Qt's accessibility interfaces, the focus widget and grabbed images. One table of the
 * main window's controls serves both the name-and-role test and the Tab walk, so its rows must
 * match the window in content and in order. The fixture activates the window before each of its
 * tests, because the focus and the keys depend on it. The tests of platform abilities and of Alt
 * letters call plain functions and open no window.
 */
#include "monitor/window/Accessibility.h"
#include "monitor/window/WaylandSession.h"
#include "tests/monitor/window/AccessibleWalk.h"
#include "tests/monitor/window/WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

// The window as a screen reader and a keyboard meet it: every control has a name and a role, Tab
// visits each once in the order they are seen, and the focus shows on the window's dark blue.

namespace
{

// The object name finds the widget. The name is what its interface must say or, for a combo box,
// what the interface of its label must say.
struct Control {
    const char* object;
    const char* name;
    QAccessible::Role role;
};

// The main window's controls in the order Tab visits them: top to bottom, left to right.
const Control kTabOrder[] = {
    {"Text1_0", "Web Address (URL)", QAccessible::EditableText},
    {"Text1_1", "Check WebServer every", QAccessible::EditableText},
    // On Linux a combo box's name is its value, as Qt has it; the caption labels it.
    {"Combo1_0", "Check Performance every", QAccessible::ComboBox},
    {"Check1_3", "Sound Alert", QAccessible::CheckBox},
    {"Check1_4", "Window On Top", QAccessible::CheckBox},
    {"Check1_1", "Send alert message over the network", QAccessible::CheckBox},
    {"Text1_3", "Computer Name", QAccessible::EditableText},
    {"Image2_0", "Add to list", QAccessible::Button},
    {"Image2_1", "Remove from list", QAccessible::Button},
    {"List1_0", "Computer list", QAccessible::List},
    {"Check1_2", "Send Email Alert", QAccessible::CheckBox},
    {"Text1_5", "Mail Server", QAccessible::EditableText},
    {"Text1_7", "E-Mail Addresses", QAccessible::EditableText},
    {"Image2_2", "Add to list", QAccessible::Button},
    {"Image2_3", "Remove from list", QAccessible::Button},
    {"List1_1", "E-Mail address list", QAccessible::List},
    {"Text1_6", "Sender", QAccessible::EditableText},
    {"Command1_0", "Start", QAccessible::Button},
};

class Accessible : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Qt reports no focus widget while none of the application's windows is active, so without
        // this wait focused() could be null and the key presses would have no target.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }, 3000));
    }
    // A widget without an interface gives a marker text instead of a null dereference, so a
    // comparison with the expected name fails with something readable.
    static QString name(QObject* o)
    {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
        return i ? i->text(QAccessible::Name) : QStringLiteral("<no interface>");
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
};

TEST_F(Accessible, EveryControlTheKeysReachHasItsNameAndRole)
{
    for (const Control& c : kTabOrder) {
        SCOPED_TRACE(c.object);
        QWidget* w = ui->find<QWidget>(QString::fromLatin1(c.object));
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        // An assertion that ends the test, since the lines below dereference the interface.
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->role(), c.role);
        // The name is read from the related label: for Combo1_0 there must be exactly one, and it
        // must say "Check Performance every". The size is asserted first because front() on an
        // empty list is undefined.
        if (c.role == QAccessible::ComboBox) {
            const auto labels = i->relations(QAccessible::Label);
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels.front().first->text(QAccessible::Name), QString::fromLatin1(c.name));
        } else {
            EXPECT_EQ(i->text(QAccessible::Name), QString::fromLatin1(c.name));
        }
        EXPECT_TRUE(i->state().focusable);
    }
    // Nothing the keys reach is left out of the table, nor without a name.
    const std::vector<QWidget*> reached = FocusableWidgets(form.get());
    // FocusableWidgets does not look at the enabled state, so the disabled Stop button is counted
    // although Tab passes it over: 18 rows and Stop make 19. A new control that takes the focus by
    // Tab changes this count and needs a row of its own.
    EXPECT_EQ(reached.size(), std::size(kTabOrder) + 1) << "the table's controls and Stop, disabled";
    for (QWidget* w : reached)
        EXPECT_FALSE(name(w).isEmpty()) << w->objectName().toStdString();
}

TEST_F(Accessible, TabVisitsEveryControlOnceInTheOrderTheyAreSeen)
{
    ui->text(FormIndex::WebSite)->setFocus();
    // The backward pass does not set the focus again. It relies on the forward pass having ended
    // on Text1_0, which the last check of the loop confirms.
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
        QStringList visited;
        for (size_t i = 0; i < std::size(kTabOrder); ++i) {
            QWidget* at = focused();
            ASSERT_NE(at, nullptr);
            // The combo box's typing box stands for the combo box.
            QWidget* control = qobject_cast<QComboBox*>(at->parentWidget()) ? at->parentWidget() : at;
            // Recorded before the key is pressed, so the list begins with the starting control and
            // the last press should lead back to it.
            visited << control->objectName();
            QTest::keyClick(at, back ? Qt::Key_Backtab : Qt::Key_Tab);
        }
        // Forward, the table is expected as it stands. Backward, the first row keeps its place and
        // the rest are reversed: Text1_0, Command1_0, Text1_6 and so on up to Text1_1.
        QStringList expected;
        for (const Control& c : kTabOrder)
            expected << QString::fromLatin1(c.object);
        // From the first control Shift+Tab goes round to the last, and on up from there.
        if (back)
            std::reverse(expected.begin() + 1, expected.end());
        EXPECT_EQ(visited, expected);
        // Catches an extra stop at the end of the round, which the list of 18 visited controls
        // alone would not show.
        EXPECT_EQ(focused()->objectName(), "Text1_0") << "round to the first again";
    }
}

TEST_F(Accessible, EachCaptionsAltKeyTakesTheFocusToItsControl)
{
    const struct {
        Qt::Key key;
        const char* control;
    } keys[] = {
        {Qt::Key_W, "Text1_0"},  {Qt::Key_C, "Text1_1"},  {Qt::Key_H, "Combo1_0"}, {Qt::Key_O, "Check1_3"},
        {Qt::Key_I, "Check1_4"}, {Qt::Key_E, "Check1_1"}, {Qt::Key_M, "Text1_3"},  {Qt::Key_N, "Check1_2"},
        {Qt::Key_A, "Text1_5"},  {Qt::Key_L, "Text1_7"},  {Qt::Key_D, "Text1_6"},
    };
    ui->text(FormIndex::WebSite)->setFocus();
    // Each key is sent to the control the previous one reached, so the keys are also shown to work
    // from check boxes and the combo box, not just from the first text box.
    for (const auto& k : keys) {
        SCOPED_TRACE(k.control);
        QTest::keyClick(focused(), k.key, Qt::AltModifier);
        // When the focus is in the typing box of a combo box, the combo box is the control
        // compared, as in the Tab walk.
        QWidget* control =
            qobject_cast<QComboBox*>(focused()->parentWidget()) ? focused()->parentWidget() : focused();
        EXPECT_EQ(control->objectName(), k.control);
    }
    // An ordinary Qt mnemonic on a check box would toggle it as well as focus it. Alt+O must leave
    // Sound Alert unchecked.
    EXPECT_FALSE(ui->check(FormIndex::PlaySound)->isChecked()) << "the key moves the focus only";
    // The buttons' and the menu's own keys are not taken.
    for (QShortcut* s : form->findChildren<QShortcut*>())
        if (s->objectName().startsWith("altKey_")) {
            for (const char* own : {"Alt+S", "Alt+T", "Alt+F"})
                EXPECT_NE(s->key(), QKeySequence(QString::fromLatin1(own))) << s->objectName().toStdString();
        }
}

TEST(WindowAbilities, OnlyNativeWaylandTakesStackingAndPlacesFromTheWindow)
{
    const struct {
        const char* platform;
        // Expected for both abilities: the loop compares keepsOnTop and knowsItsPlace with this
        // one value. The wayland-egl row shows that comparing the platform name with "wayland"
        // alone would not be enough.
        bool keepsOnTop;
    } rows[] = {{"xcb", true}, {"offscreen", true}, {"wayland", false}, {"wayland-egl", false}, {"", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.platform);
        const WindowAbilities a = AbilitiesOf(QString::fromLatin1(r.platform));
        EXPECT_EQ(a.keepsOnTop, r.keepsOnTop);
        EXPECT_EQ(a.knowsItsPlace, r.keepsOnTop);
    }
}

TEST(AltLetters, TheFirstFreeLetterOfEachCaptionInTurn)
{
    // The second argument holds letters already taken, whatever their case. Check Performance
    // finds C used by the caption before it and gets H; Sender finds S taken and gets E. A caption
    // without letters gets a null QChar, so the result still lines up with the captions by
    // position.
    const std::vector<QChar> got = FreeAltLetters(
        {"Web Address (URL)", "Check WebServer every", "Check Performance every", "  -- ", "Sender"},
        QStringLiteral("st"));
    EXPECT_EQ(got, (std::vector<QChar>{'W', 'C', 'H', QChar(), 'E'}));
    // When every letter of a caption is used up it gets none: the third "ab" finds both A and B
    // gone.
    EXPECT_EQ(FreeAltLetters({"ab", "ab", "ab"}, {}), (std::vector<QChar>{'A', 'B', QChar()}));
}

TEST_F(Accessible, CheckBoxesAndPicturesShowTheirFocusOnTheDarkBlue)
{
    const QColor light = form->palette().color(QPalette::HighlightedText);
    for (QWidget* control : {static_cast<QWidget*>(ui->check(FormIndex::PlaySound)),
                             static_cast<QWidget*>(ui->check(FormIndex::SendEmail)),
                             static_cast<QWidget*>(ui->image2(FormIndex::AddComputer)),
                             static_cast<QWidget*>(ui->image2(FormIndex::RemoveAddress))}) {
        SCOPED_TRACE(control->objectName().toStdString());
        // Three pixels are added on each side because the mark lies around the control. geometry()
        // is in the parent's coordinates, so the rectangle fits the form's picture for controls
        // that sit directly on the form.
        const QRect around = control->geometry().adjusted(-3, -3, 3, 3);
        // The focus is put elsewhere first, so that the picture taken next shows the control
        // without its mark.
        ui->text(FormIndex::WebSite)->setFocus();
        const QImage before = form->grab(around).toImage();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const QImage with = form->grab(around).toImage();
        // Counts the pixels that turned light with the focus. Those that were light before, such
        // as caption text inside the rectangle, do not count.
        int lightPixels = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixelColor(x, y) == light && before.pixelColor(x, y) != light)
                    ++lightPixels;
        // Asks for about two lines along the control's width: one 100 pixels wide needs at least
        // 200 newly light pixels.
        EXPECT_GE(lightPixels, 2 * control->width()) << "a mark in the captions' colour goes round it";
        ui->text(FormIndex::WebSite)->setFocus();
        // Whole pictures are compared, so a remnant of the mark outside the control's own edges
        // fails too.
        EXPECT_EQ(form->grab(around).toImage(), before) << "without the focus it looks as before";
    }
}

TEST_F(Accessible, TheCaptionsAreDrawnAsDesigned)
{
    // A caption's Alt key is not drawn into it: no caption holds a mnemonic.
    for (QLabel* l : form->findChildren<QLabel*>())
        EXPECT_FALSE(l->text().contains('&')) << l->text().toStdString();
    // The button keeps its mnemonic, which is where its Alt+S comes from.
    EXPECT_EQ(ui->button(FormIndex::Start)->text(), "&Start");
}

TEST_F(Accessible, TheHoverMenuIsAMenuButtonWithItsEntries)
{
    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(ui->menu(0));
    EXPECT_EQ(title->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(title->text(QAccessible::Name), "File");
    const struct {
        // The number the menu knows the entry by, not its place from the top: Exit is 4 and stands
        // below About, which is 10.
        int index;
        const char* name;
        QAccessible::Role role;
    } entries[] = {{1, "Open Log", QAccessible::MenuItem},    {2, "Delete Log", QAccessible::MenuItem},
                   {5, "Create Log", QAccessible::MenuItem},  {6, "", QAccessible::Separator},
                   {7, "Performance", QAccessible::MenuItem}, {8, "Delete P/Log", QAccessible::MenuItem},
                   {10, "About", QAccessible::MenuItem},      {4, "Exit", QAccessible::MenuItem}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.index);
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(ui->menu(e.index));
        EXPECT_EQ(i->role(), e.role);
        // The separator's role and hidden state are checked, but not its name.
        if (e.role != QAccessible::Separator) {
            EXPECT_EQ(i->text(QAccessible::Name), e.name);
        }
        EXPECT_TRUE(i->state().invisible) << "hidden until the menu drops down";
    }
    // The reader's press on the title drops the menu; on an entry it runs the entry.
    title->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press on an entry below makes sense only with the menu down, so the test stops here if
    // it does not open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuShown(); }, 2000));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(ui->menu(1))->state().invisible);
    QAccessible::queryAccessibleInterface(ui->menu(5))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return menuHidden(); }, 2000)) << "Create Log ran and closed the menu";

    // Walked by the keys, the entry they are on is the reader's focus.
    QTest::keyClick(focused(), Qt::Key_F, Qt::AltModifier);
    // Checked without waiting, because keyClick delivers the key before it returns. Opening by
    // keys puts the reader's focus on the first entry at once.
    ASSERT_TRUE(menuShown());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(ui->menu(1))->state().focused);
    QTest::keyClick(focused(), Qt::Key_Down);
    // The old entry must give up the focused state as the new one takes it, or a reader would find
    // two.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(ui->menu(1))->state().focused);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(ui->menu(2))->state().focused);
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(ui->menu(2))->state().focused);
}

TEST_F(Accessible, ThePanelsSayWhatTheyHold)
{
    EXPECT_EQ(name(ui->panel(2)), "State: Not activated");
    // Only the beginning is compared, since the user differs from machine to machine.
    EXPECT_TRUE(name(ui->panel(1)).startsWith("User: "));
    // The expected text is built from what the panel shows, so the test does not depend on the
    // day.
    EXPECT_EQ(name(ui->panel(3)), "Date: " + ui->panel(3)->text());
    EXPECT_EQ(name(ui->panel(4)), "Time: " + ui->panel(4)->text());
    // The change itself reaches the bus as the panel's name changing (tests/accessibility).
    startWatching(refusingAddress());
    // The result is kept and asserted only after the alarm is off. A failed assertion leaves the
    // test at once and would skip that call.
    const bool down = waitForState(JobState::Alert);
    ui->alerts()->SetAlarm(false);
    ASSERT_TRUE(down);
    // Switching the alarm off does not change the state: the panel still reports alert mode.
    EXPECT_EQ(name(ui->panel(2)), "State: Running in alert mode");
}

// Each focusable control of a window with no name a reader could say, by object name.
QStringList Unnamed(QWidget* window)
{
    QStringList out;
    for (QWidget* w : FocusableWidgets(window)) {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        // A control without an interface keeps an empty name here and is reported as unnamed.
        QString name = i ? i->text(QAccessible::Name) : QString();
        // A combo box is named by the caption that labels it.
        if (i && i->role() == QAccessible::ComboBox && !i->relations(QAccessible::Label).isEmpty())
            name = i->relations(QAccessible::Label).front().first->text(QAccessible::Name);
        // A name of blanks counts as none. The entry tells where to look, in the form "host
        // (QLineEdit in QGroupBox)". The parent can be used unchecked because FocusableWidgets
        // returns descendants of the window.
        if (name.trimmed().isEmpty())
            out << QStringLiteral("%1 (%2 in %3)")
                       .arg(w->objectName(), QLatin1String(w->metaObject()->className()),
                            QLatin1String(w->parentWidget()->metaObject()->className()));
    }
    return out;
}

TEST_F(Accessible, EveryControlOfTheOtherWindowsHasAName)
{
    // The title is hovered first because the About entry is hidden until the menu drops down.
    ui->hover(ui->menu(0));
    ui->click(ui->menu(10));
    QWidget* about = ui->aboutBox();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(Unnamed(about).join(", ").toStdString(), "") << "About";
    about->close();

    ui->find<QAction>(QStringLiteral("mnuLoadTimes"))->trigger();
    auto* loadTimes = ui->find<QWidget>(QStringLiteral("LoadTimesWindow"));
    ASSERT_NE(loadTimes, nullptr);
    EXPECT_EQ(Unnamed(loadTimes).join(", ").toStdString(), "") << "Load Times";
    loadTimes->close();

    // Starts with a text that fails the final comparison, so a dialog that is not found cannot
    // pass as one without unnamed controls.
    QStringList options{"<not shown>"};
    // Queued before the action is triggered, because the check has to run while trigger() is still
    // busy with the open dialog. reject() then closes the dialog, and options is read as soon as
    // trigger() returns.
    QTimer::singleShot(0, form.get(), [&] {
        if (auto* dialog = form->findChild<QDialog*>(QStringLiteral("AlertOptions"))) {
            options = Unnamed(dialog);
            dialog->reject();
        }
    });
    ui->find<QAction>(QStringLiteral("mnuOptions"))->trigger();
    EXPECT_EQ(options.join(", ").toStdString(), "") << "Alert Options";
}

} // namespace
