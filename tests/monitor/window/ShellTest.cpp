/*
 * Drives a loaded main window through minimising, tray reports, alarm ticks and check box clicks,
 * and checks what becomes of the window, its tray icon and its menus. Where a test expects an
 * icon, withTray() has to run before minimise(), because the offscreen platform has no tray. Tray
 * activity is made by emitting the icon's own activated signal, so no desktop takes part. The last
 * tests compare captions, fonts and the interval box with the palette, the application's fonts and
 * a plain Qt control.
 */
#include "monitor/window/Icons.h"
#include "tests/monitor/window/WindowFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

namespace
{

const char* const kTip = "Tavisent: right click for menu";

// The mouse messages the notification area once reported, as the X coordinate of a mouse move over
// the window.
constexpr int kMouseMove = 512;
constexpr int kLeftButtonDown = 513;
constexpr int kLeftButtonUp = 514;
constexpr int kLeftButtonDoubleClick = 515;
constexpr int kRightButtonDown = 516;
constexpr int kRightButtonUp = 517;

// QIcon has no equality operator, so both icons are rendered at 32 by 32 and compared pixel by
// pixel. Icons that differ only at another size count as the same here.
bool sameIcon(const QIcon& a, const QIcon& b)
{
    return a.pixmap(32, 32).toImage() == b.pixmap(32, 32).toImage();
}

class Shell : public WindowTest
{
protected:
    // Gives the form a function that answers yes when it asks for a tray, since the test platform
    // has none to offer.
    void withTray()
    {
        form->SetTrayAvailability([] { return true; });
    }
    // The window is shown first so that the state change acts on a visible window. Pending events
    // are then handled before the caller looks at the result.
    void minimise()
    {
        form->show();
        form->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
    }
    // What the desktop reports of the tray icon: a click, a double click, a right click.
    void trayReport(QSystemTrayIcon::ActivationReason why) { emit ui->tray()->activated(why); }
    // A mouse move over the window at that X coordinate.
    void trayMessage(int message) { ui->hover(form.get(), QPoint(message, 10)); }
    // Triggers the menu's action directly, so it works with the menu closed and also when no icon
    // is shown.
    void restore() { ui->trayAction("Restore")->trigger(); }
};

} // namespace

TEST_F(Shell, TheTrayIconStandsForTheMinimisedWindowUntilItIsRestored)
{
    withTray();
    EXPECT_FALSE(ui->tray()->isVisible());
    minimise();
    EXPECT_TRUE(ui->tray()->isVisible());
    EXPECT_EQ(ui->tray()->toolTip(), kTip);
    EXPECT_TRUE(sameIcon(ui->tray()->icon(), form->windowIcon()));

    restore();
    EXPECT_FALSE(ui->tray()->isVisible());
    EXPECT_TRUE(form->isVisible());
    restore(); // restoring with no icon there is harmless
    EXPECT_FALSE(ui->tray()->isVisible());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Shell, MinimisingSendsTheWindowToTheTrayWhateverTheStoredSetting)
{
    withTray();
    // This value does not last: minimise() shows the window first, and showing it checks the box
    // again, as ShowingTheWindowChecksMinimiseToTray tests by itself.
    ui->minimizeToTray()->setChecked(false);
    minimise();
    EXPECT_TRUE(ui->minimizeToTray()->isChecked());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(ui->tray()->isVisible());
    EXPECT_EQ(ui->tray()->toolTip(), kTip);
}

TEST_F(Shell, WithoutANotificationAreaMinimisingLeavesTheWindowOnTheTaskBar)
{
    // The form keeps its default tray check here, so the outcome rests on the platform really
    // having no tray. The assertion ends the test where there is one.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    minimise();
    EXPECT_TRUE(form->isVisible()) << "a hidden window without an icon could never come back";
    EXPECT_TRUE(form->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(ui->tray()->isVisible());
}

TEST_F(Shell, WhereTheDesktopSaysThereIsNoTrayNoIconIsClaimed)
{
    form->SetTrayAvailability([] { return false; });
    minimise();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(ui->tray()->isVisible());
    // The signal is emitted although no icon is visible, so the window's own handling has to
    // ignore it.
    trayReport(QSystemTrayIcon::Context);
    EXPECT_FALSE(ui->trayMenu()->isVisible()) << "an icon that is not there offers no menu";
    trayReport(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(form->windowState() & Qt::WindowMinimized) << "nor does it restore the window";
}

TEST_F(Shell, TrayReportsByKind)
{
    // One kind of report and its expected effect. No row has both flags set; Unknown and
    // MiddleClick have neither, so they must leave window and icon as they were.
    struct Row {
        QSystemTrayIcon::ActivationReason why;
        bool menuPops;
        bool restores;
    };
    for (const Row& r :
         {Row{QSystemTrayIcon::Unknown, false, false}, Row{QSystemTrayIcon::Context, true, false},
          Row{QSystemTrayIcon::Trigger, false, true}, Row{QSystemTrayIcon::DoubleClick, false, true},
          Row{QSystemTrayIcon::MiddleClick, false, false}}) {
        SCOPED_TRACE(int(r.why));
        withTray();
        minimise();
        ASSERT_TRUE(ui->tray()->isVisible());
        // Without this hover the label menu would be closed already, and menuHidden() would hold
        // whatever the report did.
        ui->hover(ui->menu(0));
        trayReport(r.why);
        EXPECT_TRUE(menuHidden()) << "every tray report closes the label menu";
        EXPECT_EQ(ui->trayMenu()->isVisible(), r.menuPops);
        EXPECT_EQ(form->isVisible(), r.restores);
        // Icon and window are never shown together: Trigger brings the window back and removes the
        // icon, while Context leaves the window hidden and the icon in place.
        EXPECT_EQ(ui->tray()->isVisible(), !r.restores);
        if (r.restores) {
            EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
        }
        // Context leaves the tray menu open, and the three rows that do not restore leave the
        // window hidden. Both are undone so that the next row starts afresh; for a row that
        // already restored, restore() changes nothing.
        ui->trayMenu()->hide();
        restore();
    }
}

// A mouse moving over the window is only that, wherever it is: the tray's reports no longer come
// this way.
TEST_F(Shell, MouseMovesOverTheWindowOnlyCloseTheLabelMenu)
{
    withTray();
    form->show();
    for (int x : {kMouseMove, kLeftButtonDown, kLeftButtonUp, kLeftButtonDoubleClick, kRightButtonDown,
                  kRightButtonUp}) {
        SCOPED_TRACE(x);
        ui->hover(ui->menu(0));
        // Asserted in every round, so that the closing seen below is the work of this round's
        // mouse move.
        ASSERT_TRUE(menuShown());
        trayMessage(x);
        EXPECT_TRUE(menuHidden());
        EXPECT_FALSE(ui->trayMenu()->isVisible());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(ui->tray()->isVisible());
    }
}

TEST_F(Shell, TheTrayMenuOffersRestoreTheExtrasAndExit)
{
    withTray();
    minimise();
    EXPECT_EQ(ui->tray()->contextMenu(), ui->trayMenu()) << "the desktop is given the menu to show or export";
    trayReport(QSystemTrayIcon::Context);
    ASSERT_TRUE(ui->trayMenu()->isVisible());
    // actions() lists the top level only, so the entries nested under Pause Alerts do not appear.
    // The comparison also fixes the order, and a separator would add an empty text and fail it.
    QStringList items;
    for (QAction* a : ui->trayMenu()->actions())
        items << a->text();
    EXPECT_EQ(items, QStringList({"Restore", "Silence Alarm", "Pause Alerts", "Load Times...",
                                  "Alert Options...", "Exit"}));
    ui->trayMenu()->hide();

    trayReport(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form->isVisible()) << "a single click brings the window back";
    EXPECT_FALSE(ui->tray()->isVisible());
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);

    // The single click has just restored the window, so it must be minimised again before the
    // double click can be tried.
    minimise();
    trayReport(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(ui->tray()->isVisible());
}

TEST_F(Shell, ExitFromTheTrayMenuRemovesTheIconAndRunsTheClosingSequence)
{
    withTray();
    minimise();
    // A spy counts only what is emitted after it is made, so it has to exist before Exit is
    // triggered.
    QSignalSpy closed(form.get(), &frmTavisent::Closed);
    ui->trayAction("Exit")->trigger();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(ui->tray()->isVisible());
    EXPECT_TRUE(
        Sandbox::ReadAll(sb.ProgramFolder() + "/Tavisent.log").endsWith("-Application closed       OK"));
}

TEST_F(Shell, TheAlarmSwapsTheTrayIconsPictureWhereItStands)
{
    withTray();
    minimise();
    ASSERT_TRUE(ui->tray()->isVisible());
    ASSERT_TRUE(sameIcon(ui->tray()->icon(), Icons::Normal()));
    // Two ticks of the alarm: the alternate alert picture, then the alert picture.
    for (const QIcon& picture : {Icons::AlternateAlert(), Icons::Alert()}) {
        // Calling the handler directly takes the place of waiting for the timer, one call for each
        // change of picture.
        ui->alerts()->Timer2_Timer();
        EXPECT_TRUE(ui->tray()->isVisible()) << "the icon stays in the notification area";
        EXPECT_TRUE(sameIcon(ui->tray()->icon(), picture));
        EXPECT_TRUE(sameIcon(form->windowIcon(), picture));
        EXPECT_EQ(ui->tray()->toolTip(), kTip);
    }
    // If these two were alike, the loop would also pass with an icon that changed at the first
    // tick and then stayed.
    EXPECT_FALSE(sameIcon(Icons::AlternateAlert(), Icons::Alert()));
    // Between ticks the icon still takes the person's right click.
    trayReport(QSystemTrayIcon::Context);
    EXPECT_TRUE(ui->trayMenu()->isVisible());
    ui->trayMenu()->hide();
}

TEST_F(Shell, WindowOnTopFollowsOnlyTheFifthCheckBox)
{
    form->show();
    // Qt hides a widget when its window flags change, so the window has to be shown again
    // afterwards. Visibility and geometry are therefore checked after both changes.
    const QRect before = form->geometry();
    ui->check(FormIndex::AppOnTop)->click();
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), before);
    // The other boxes are clicked with the flag on and again with it off: the first loop catches
    // one that clears the flag, the second one that sets it.
    for (int i : {0, 1, 2, 3}) {
        ui->check(i)->click();
        EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint) << i;
    }
    ui->check(FormIndex::AppOnTop)->click();
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), before);
    for (int i : {0, 1, 2, 3}) {
        ui->check(i)->click();
        EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint) << i;
    }
}

TEST_F(Shell, ShowingTheWindowChecksMinimiseToTray)
{
    // A second window that has not been shown yet, so that its first show() is the one under test.
    frmTavisent fresh;
    FormDriver freshUi(&fresh);
    freshUi.minimizeToTray()->setChecked(false);
    fresh.show();
    EXPECT_TRUE(freshUi.minimizeToTray()->isChecked());
}

TEST_F(Shell, CaptionsAreTransparentInTheHighlightTextColour)
{
    const QColor text = form->palette().color(QPalette::HighlightedText);
    int captions = 0;
    for (QLabel* l : form->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // Leaves out labels that are not captions: those with a picture, the Image1_ ones, and the
        // label menu's entries, told by two leading blanks, leading dashes or the text File.
        if (!l->pixmap().isNull() || l->objectName().startsWith("Image1_") || l->text().startsWith("  ") ||
            l->text().startsWith("---") || l->text() == "File")
            continue; // pictures (the hidden alert ones drawn when first shown) and the label menu
        SCOPED_TRACE(l->text().toStdString());
        EXPECT_FALSE(l->autoFillBackground());
        EXPECT_EQ(l->palette().color(QPalette::WindowText), text);
        ++captions;
    }
    // Keeps the test from passing because the filter above skipped nearly every label.
    EXPECT_GE(captions, 17);
}

TEST_F(Shell, ControlsTakeTheWindowsFaceAndItsMenusTheDesktops)
{
    const QFont desktop = QApplication::font();
    frmTavisent fresh;
    // The font is read before the window is made and compared after, so a window that set it for
    // the whole application would fail here.
    EXPECT_EQ(QApplication::font(), desktop) << "the program's other windows keep the desktop's font";
    for (const QLineEdit* box : fresh.findChildren<QLineEdit*>()) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->font(), fresh.font());
    }
    const QList<QMenu*> menus = fresh.findChildren<QMenu*>();
    ASSERT_FALSE(menus.isEmpty());
    for (const QMenu* menu : menus) {
        SCOPED_TRACE(menu->objectName().toStdString());
        // Asks for the font Qt holds for this menu's class, which may differ from the general
        // application font.
        EXPECT_EQ(menu->font(), QApplication::font(menu));
    }
}

TEST_F(Shell, TheIntervalBoxIsEditableAsAnyEditableComboBox)
{
    form->show();
    QComboBox* box = ui->combo();
    // The reference: a plain editable box with the same parent, size, entries and current index,
    // moved 40 pixels down so that it has a place of its own. Any difference in the pictures then
    // comes from how the form set up its box.
    QComboBox plain(form.get());
    plain.setEditable(true);
    plain.setGeometry(box->geometry().translated(0, 40));
    for (int i = 0; i < box->count(); ++i)
        plain.addItem(box->itemText(i));
    plain.setCurrentIndex(box->currentIndex());
    plain.show();
    // Puts the focus on a third control, so that neither box is drawn with a focus frame or
    // cursor.
    ui->text(FormIndex::WebSite)->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->isEditable());
    EXPECT_EQ(box->grab().toImage(), plain.grab().toImage());
    EXPECT_STREQ(box->itemDelegate()->metaObject()->className(),
                 plain.itemDelegate()->metaObject()->className());
    EXPECT_EQ(box->view()->verticalScrollBarPolicy(), plain.view()->verticalScrollBarPolicy());
    ASSERT_TRUE(box->completer());
    EXPECT_EQ(box->completer()->completionMode(), plain.completer()->completionMode());
    EXPECT_EQ(box->completer()->caseSensitivity(), plain.completer()->caseSensitivity());
    // Grabs the popup's own window, frame included, and closes it before returning so that the two
    // popups are never open together.
    const auto popup = [](QComboBox& c) {
        c.showPopup();
        QApplication::processEvents();
        const QImage shown = c.view()->window()->grab().toImage();
        c.hidePopup();
        return shown;
    };
    EXPECT_EQ(popup(*box), popup(plain));
}
