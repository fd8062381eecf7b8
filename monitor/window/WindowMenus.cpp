/*
 * Builds two menus out of one set of actions, so a state set on an action, such as being enabled,
 * shows in both. Chosen entries either call the monitor directly or leave as this object's own
 * signals for the window to answer. The monitor's signals come back the other way: they enable and
 * disable entries and have the tray icon's tip put together again from the monitor's present
 * state.
 */
#include "monitor/window/WindowMenus.h"

#include "monitor/app/Monitor.h"
#include "monitor/window/TrayShell.h"
#include "monitor/window/TrayTip.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace
{

QAction* namedAction(const char* text, const char* name, QObject* parent)
{
    auto* a = new QAction(QString::fromLatin1(text), parent);
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

WindowMenus::WindowMenus(QWidget* window, Monitor& monitor) : QObject(window), m_monitor(monitor)
{
    setObjectName(QStringLiteral("WindowMenus"));
    m_tray = new TrayShell(window);
    QMenu* file = m_tray->Menu();
    QAction* restore = file->addAction(QStringLiteral("Restore"));
    connect(restore, &QAction::triggered, this, &WindowMenus::restoreRequested);

    // Disabled until the monitor's alarmSounding signal says otherwise, since that signal is wired
    // straight to setEnabled.
    QAction* silence = namedAction("Silence Alarm", "mnuSilence", window);
    silence->setEnabled(false);
    QAction* loadTimes = namedAction("Load Times...", "mnuLoadTimes", window);
    QAction* options = namedAction("Alert Options...", "mnuOptions", window);
    // The window is the parent of these actions; the two menus merely list them.
    const QList<QAction*> middle{silence, loadTimes, options};
    file->addActions(middle);
    m_context = new QMenu(window);
    m_context->setObjectName(QStringLiteral("mnuContext"));
    m_context->addActions(middle);
    connect(silence, &QAction::triggered, &monitor, &Monitor::silence);
    connect(&monitor, &Monitor::alarmSounding, silence, &QAction::setEnabled);
    connect(loadTimes, &QAction::triggered, this, &WindowMenus::loadTimesRequested);
    connect(options, &QAction::triggered, this, &WindowMenus::optionsRequested);

    QAction* exit = file->addAction(QStringLiteral("Exit"));
    connect(exit, &QAction::triggered, this, &WindowMenus::exitRequested);
    // Stands until the first tipChanged or pageNoteChanged brings in showTip.
    m_tray->SetTip(QStringLiteral("Tavisent: right click for menu"));

    // Beside "Silence Alarm", in both menus.
    QMenu* pause = buildPause(window);
    // insertMenu puts the submenu before "Load Times...", which must already be in the menu:
    // before an action it does not hold, a menu would add the entry at its end, here after "Exit".
    file->insertMenu(loadTimes, pause);
    m_context->insertMenu(loadTimes, pause);

    connect(&monitor, &Monitor::tipChanged, this, &WindowMenus::showTip);
    connect(&monitor, &Monitor::pageNoteChanged, this, &WindowMenus::showTip);
}

// "Pause Alerts": for a while no alert goes out and no alarm sounds, while the checks, the red window
// and the logs go on.
QMenu* WindowMenus::buildPause(QWidget* window)
{
    auto* pause = new QMenu(QStringLiteral("Pause Alerts"), window);
    pause->setObjectName(QStringLiteral("mnuPause"));
    pause->menuAction()->setObjectName(QStringLiteral("mnuPauseMenu"));
    const struct {
        const char* name;
        const char* text;
        int minutes; // 0: until resumed
    } choices[] = {
        {"mnuPause30", "30 Minutes", 30},
        {"mnuPause60", "1 Hour", 60},
        {"mnuPause240", "4 Hours", 240},
        {"mnuPauseUntilResumed", "Until Resumed", 0},
    };
    for (const auto& c : choices) {
        QAction* a = pause->addAction(QString::fromLatin1(c.text));
        a->setObjectName(QLatin1String(c.name));
        // The table is gone once this function returns, so the lambda holds the number by value:
        // "1 Hour" calls pause(60) whenever it is chosen.
        const int minutes = c.minutes;
        connect(a, &QAction::triggered, &m_monitor, [this, minutes] { m_monitor.pause(minutes); });
    }
    pause->addSeparator();
    QAction* resume = pause->addAction(QStringLiteral("Resume Alerts"));
    resume->setObjectName(QStringLiteral("mnuResume"));
    resume->setEnabled(false);
    connect(resume, &QAction::triggered, &m_monitor, &Monitor::resume);
    connect(&m_monitor, &Monitor::pauseChanged, resume, &QAction::setEnabled);
    return pause;
}

void WindowMenus::PopupContext(const QPoint& where, By by)
{
    // popup() returns without waiting for a choice, so the menu is already up when its first entry
    // is made active.
    m_context->popup(where);
    if (by == By::Keys && !m_context->actions().isEmpty())
        m_context->setActiveAction(m_context->actions().first());
}

void WindowMenus::showTip()
{
    const QString tip = TrayTip(m_monitor.state(), m_monitor.Settings().WebSite, m_monitor.downSince(),
                                m_monitor.pausedUntil());
    const QString& note = m_monitor.pageNote();
    // A note goes on a second line, under "Tavisent: example.org is up" for instance.
    m_tray->SetTip(note.isEmpty() ? tip : tip + QStringLiteral("\n") + note);
}
