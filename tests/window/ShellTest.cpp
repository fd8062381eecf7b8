/*
 * Tests how the main window behaves on the desktop: minimising to the notification area, the tray
 * icon and its menu, staying on top, and the look of its captions. The form asks its TrayAvailable
 * function pointer whether a tray exists, so tests swap in a fixed answer and can run on a
 * platform without one. Most tray tests set that pointer first, then call minimise(), then raise
 * tray events by hand and check window, icon and menu together.
 */
#include "WindowFixture.h"

#include <QCheckBox>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

namespace
{

bool withTray()
{
    return true;
}
bool withoutTray()
{
    return false;
}

class Shell : public WindowTest
{
protected:
    // The window is shown first so that there is a visible window to minimise. Processing events
    // afterwards lets any queued reaction to the state change finish before the test looks.
    void minimise()
    {
        form->show();
        form->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
    }
};

// Builds the expected 64-byte tip field: the text, a zero byte, then spaces. The 30 characters of
// "Tavisent: right click for menu" give 30 + 1 + 33 = 64, and an empty text gives a zero byte and
// 63 spaces. The text may have at most 63 characters, or the result grows past 64.
QByteArray tip(const char* text)
{
    QByteArray t(text);
    t += '\0';
    return t + QByteArray(64 - t.size(), ' ');
}

} // namespace

TEST_F(Shell, ShowIconAndRemoveIconFillTheRecordAndTheIcon)
{
    form->TrayAvailable = &withTray;
    form->ShowIcon();
    EXPECT_TRUE(form->TrayIconShown);
    EXPECT_TRUE(form->TrayIcon()->isVisible());
    EXPECT_EQ(form->TrayIcon()->toolTip(), "Tavisent: right click for menu");
    // Equal cache keys mean both icons share the same contents, so no pixels need comparing.
    EXPECT_EQ(form->TrayIcon()->icon().cacheKey(), form->windowIcon().cacheKey());
    EXPECT_EQ(form->TrayIconData.cbSize, 88u);
    EXPECT_EQ(form->TrayIconData.uID, 1u);
    EXPECT_EQ(form->TrayIconData.uFlags, 7u);
    EXPECT_EQ(form->TrayIconData.uCallbackMessage, 512u);
    EXPECT_EQ(form->TrayIconData.szTip, tip("Tavisent: right click for menu"));

    form->RemoveIcon();
    EXPECT_FALSE(form->TrayIconShown);
    EXPECT_FALSE(form->TrayIcon()->isVisible());
    EXPECT_EQ(form->TrayIconData.uCallbackMessage, 1u);
    EXPECT_EQ(form->TrayIconData.szTip, tip(""));
    form->RemoveIcon(); // deleting an icon that is not there is harmless
    EXPECT_FALSE(form->TrayIconShown);
}

TEST_F(Shell, MinimisingSendsTheWindowToTheTrayWhateverTheStoredSetting)
{
    form->TrayAvailable = &withTray;
    // Unchecking has no lasting effect: minimise() shows the window first, and showing it checks
    // the box again.
    form->chkMinimizeToTray->setChecked(false);
    minimise();
    EXPECT_TRUE(form->chkMinimizeToTray->isChecked());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->TrayIconShown);
    EXPECT_EQ(form->TrayIcon()->toolTip(), "Tavisent: right click for menu");
}

TEST_F(Shell, WithoutANotificationAreaMinimisingLeavesTheWindowOnTheTaskBar)
{
    // The first half relies on the real platform having no tray, so this is asserted before
    // anything else. The second half no longer depends on that, because it installs its own
    // answer.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    minimise();
    EXPECT_TRUE(form->isVisible()) << "a hidden window without an icon could never come back";
    EXPECT_TRUE(form->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(form->TrayIconShown);
    EXPECT_FALSE(form->TrayIcon()->isVisible());

    form->TrayAvailable = &withoutTray;
    form->ShowIcon();
    EXPECT_FALSE(form->TrayIconShown) << "no icon is claimed where none can be shown";
}

TEST_F(Shell, TrayCallbacksByMouseMessage)
{
    struct Row {
        int message;
        bool menuPops;
        bool restores;
    };
    // Only two messages do more than close the label menu: 517 pops up the tray menu and 515
    // restores the window, which also takes the icon away.
    for (const Row& r : {Row{512, false, false}, Row{513, false, false}, Row{514, false, false},
                         Row{516, false, false}, Row{517, true, false}, Row{515, false, true}}) {
        SCOPED_TRACE(r.message);
        form->TrayAvailable = &withTray;
        minimise();
        ASSERT_TRUE(form->TrayIconShown);
        // Opens the label menu so that its closing can be seen. Without this, the check for a
        // hidden menu would pass whatever the tray report did.
        form->lblMenu_MouseMove(0);
        form->TrayMouseMove(r.message);
        EXPECT_TRUE(menuHidden()) << "every tray report closes the label menu";
        EXPECT_EQ(form->mnuFile->isVisible(), r.menuPops);
        EXPECT_EQ(form->isVisible(), r.restores);
        EXPECT_EQ(form->TrayIconShown, !r.restores);
        if (r.restores) {
            EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
        }
        // Puts the form back for the next row: no popup left open, and the window restored before
        // minimise() runs again.
        form->mnuFile->hide();
        form->mnuRestore_Click();
    }
}

TEST_F(Shell, TheTrayMenuOffersRestoreAndExit)
{
    form->TrayAvailable = &withTray;
    minimise();
    // Emitting the icon's signal takes the place of the desktop's click. The menu is checked on
    // the very next line, so it must be popped up without blocking until a choice is made.
    emit form->TrayIcon()->activated(QSystemTrayIcon::Context);
    ASSERT_TRUE(form->mnuFile->isVisible());
    QStringList items;
    for (QAction* a : form->mnuFile->actions())
        items << a->text();
    EXPECT_EQ(items, QStringList({"Restore", "Exit"}));
    form->mnuFile->hide();

    emit form->TrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(form->isVisible()) << "a single click does nothing";
    form->mnuRestore->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->TrayIconShown);
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);

    // The menu's Restore took the window out of the tray, so it is minimised again to try the
    // double click as a second way back.
    minimise();
    emit form->TrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->TrayIconShown);
}

TEST_F(Shell, ExitFromTheTrayMenuRemovesTheIconAndRunsTheClosingSequence)
{
    form->TrayAvailable = &withTray;
    minimise();
    QSignalSpy closed(form.get(), &frmTavisent::Closed);
    form->mnuExit->trigger();
    EXPECT_EQ(closed.count(), 1);
    // The test never calls RemoveIcon itself, so the closing sequence must take the icon down.
    EXPECT_FALSE(form->TrayIconShown);
    EXPECT_FALSE(form->TrayIcon()->isVisible());
    EXPECT_TRUE(
        Sandbox::ReadAll(sb.ProgramFolder() + "/Tavisent.log").endsWith("-Application closed       OK"));
}

TEST_F(Shell, WindowOnTopFollowsOnlyTheFifthCheckBox)
{
    form->show();
    const QRect before = form->geometry();
    form->Check1[4]->click();
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->isVisible());
    // Changing window flags makes Qt hide the widget, so the form has to show itself again.
    // Visibility and geometry are checked to catch a window that vanishes or jumps.
    EXPECT_EQ(form->geometry(), before);
    for (int i : {0, 1, 2, 3}) {
        form->Check1[size_t(i)]->click();
        EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint) << i;
    }
    form->Check1[4]->click();
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), before);
    // The other four boxes are clicked in both states: earlier they must not clear the flag, and
    // here they must not set it.
    for (int i : {0, 1, 2, 3}) {
        form->Check1[size_t(i)]->click();
        EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint) << i;
    }
}

TEST_F(Shell, ShowingTheWindowChecksMinimiseToTray)
{
    frmTavisent fresh;
    fresh.chkMinimizeToTray->setChecked(false);
    fresh.show();
    EXPECT_TRUE(fresh.chkMinimizeToTray->isChecked());
}

TEST_F(Shell, CaptionsAreTransparentInTheHighlightTextColour)
{
    const QColor text = form->palette().color(QPalette::HighlightedText);
    int captions = 0;
    for (QLabel* l : form->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!l->pixmap().isNull() || l->text().startsWith("  ") || l->text().startsWith("---") ||
            l->text() == "File")
            continue; // pictures and the label menu
        SCOPED_TRACE(l->text().toStdString());
        EXPECT_FALSE(l->autoFillBackground());
        EXPECT_EQ(l->palette().color(QPalette::WindowText), text);
        ++captions;
    }
    // Keeps the loop from passing without having checked anything, for example if the filter above
    // skipped too much.
    EXPECT_GE(captions, 17);
}
