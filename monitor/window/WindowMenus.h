#pragma once

#include <QObject>

class Monitor;
class QMenu;
class QPoint;
class QWidget;
class TrayShell;

// The tray icon's menu and the menu of the window's free surface. The tray menu holds "Restore", then
// "Silence Alarm", "Pause Alerts", "Load Times..." and "Alert Options...", then "Exit"; the window's own
// menu the four in the middle, so the window's controls stay as they are. Silencing and pausing go to
// the monitor; what only the window can do is asked for by a signal. The tray icon's tip says what the
// monitor is doing, until when alerts are paused, and what a page check has to say.
class WindowMenus : public QObject
{
    Q_OBJECT

public:
    WindowMenus(QWidget* window, Monitor& monitor);

    TrayShell* Tray() const { return m_tray; }
    // Pops the window's own menu up at `where`; by the keyboard its first entry is chosen at once, so
    // Enter takes it as the arrows move on from it.
    enum class By { Mouse, Keys };
    void PopupContext(const QPoint& where, By by);

signals:
    void restoreRequested();
    void loadTimesRequested();
    void optionsRequested();
    void exitRequested();

private:
    QMenu* buildPause(QWidget* window);
    void showTip();

    Monitor& m_monitor;
    TrayShell* m_tray = nullptr;
    QMenu* m_context = nullptr; // mnuContext
};
