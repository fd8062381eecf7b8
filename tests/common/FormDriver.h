#pragma once

#include "monitor/alerts/AlertDispatcher.h"
#include "monitor/job/MonitorJob.h"
#include "monitor/probe/PageLoadProbe.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/frmAbout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

// Finds the main window's controls and parts by their object names and works them as a person
// would: clicks, typing, hovering. What the window shows is read back from the same controls.
class FormDriver
{
public:
    explicit FormDriver(QWidget* form) : m_form(form) {}

    template <class T> T* find(const QString& name) const
    {
        T* found = m_form->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << "no control named " << name.toStdString();
        return found;
    }

    QLineEdit* text(int index) const { return find<QLineEdit>(QStringLiteral("Text1_%1").arg(index)); }
    QCheckBox* check(int index) const { return find<QCheckBox>(QStringLiteral("Check1_%1").arg(index)); }
    QListWidget* list(int index) const { return find<QListWidget>(QStringLiteral("List1_%1").arg(index)); }
    QComboBox* combo() const { return find<QComboBox>(QStringLiteral("Combo1_0")); }
    QPushButton* button(int index) const
    {
        return find<QPushButton>(QStringLiteral("Command1_%1").arg(index));
    }
    QLabel* menu(int index) const { return find<QLabel>(QStringLiteral("lblMenu_%1").arg(index)); }
    QLabel* image1(int index) const { return find<QLabel>(QStringLiteral("Image1_%1").arg(index)); }
    QLabel* image2(int index) const { return find<QLabel>(QStringLiteral("Image2_%1").arg(index)); }
    // Panels 1 to 4 of the status bar.
    QLabel* panel(int number) const { return find<QLabel>(QStringLiteral("SB1_Panel%1").arg(number)); }
    QString state() const { return panel(2)->text(); }
    QCheckBox* minimizeToTray() const { return find<QCheckBox>(QStringLiteral("chkMinimizeToTray")); }
    QSystemTrayIcon* tray() const { return find<QSystemTrayIcon>(QStringLiteral("trayIcon")); }
    QMenu* trayMenu() const { return find<QMenu>(QStringLiteral("mnuFile")); }
    QTimer* timer(const char* name) const { return find<QTimer>(QLatin1String(name)); }
    // An entry of the tray icon's menu by its text ("Restore", "Exit").
    QAction* trayAction(const QString& text) const
    {
        for (QAction* a : trayMenu()->actions())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << "no tray menu entry " << text.toStdString();
        return nullptr;
    }
    // The About box while it is open; null once it has gone.
    frmAbout* aboutBox() const { return m_form->findChild<frmAbout*>(); }

    // Whether all ten entries of the label menu are dropped down, or all are folded away.
    bool menuShown() const { return menuEntriesVisible(true); }
    bool menuHidden() const { return menuEntriesVisible(false); }

    // The parts, for the rules a person cannot reach in a test's time (a due check, a tick).
    MonitorJob* job() const { return find<MonitorJob>(QStringLiteral("MonitorJob")); }
    AlertDispatcher* alerts() const { return find<AlertDispatcher>(QStringLiteral("AlertDispatcher")); }
    PageLoadProbe* probe() const { return find<PageLoadProbe>(QStringLiteral("PageLoadProbe")); }

    void click(QWidget* w) const { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }
    void start() const { click(button(FormIndex::Start)); }
    void stop() const { click(button(FormIndex::Stop)); }
    // The mouse comes to rest on a label of the menu (or on the window's free surface at x).
    void hover(QWidget* w, QPoint at = {1, 1}) const
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    // Types into a box as a person would, one key at a time.
    void type(QWidget* box, const QString& keys) const { QTest::keyClicks(box, keys); }

private:
    bool menuEntriesVisible(bool visible) const
    {
        for (int i = 1; i <= 10; ++i)
            if (menu(i)->isVisibleTo(m_form) != visible)
                return false;
        return true;
    }

    QWidget* m_form;
};
