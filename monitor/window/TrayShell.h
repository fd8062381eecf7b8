#pragma once

#include <QObject>
#include <functional>

class QIcon;
class QMenu;
class QString;
class QSystemTrayIcon;
class QWidget;

// The notification-area icon that stands for the hidden window: its picture, its tip, its menu and
// what a click on it asks for. The menu is the icon's own context menu, so desktops that show their
// icons through StatusNotifierItem export it and show it themselves; on an XEmbed tray Qt pops it up
// at the right click. Either kind of desktop reports the left click, or its "activate", the same way.
class TrayShell : public QObject
{
    Q_OBJECT

public:
    explicit TrayShell(QWidget* window);

    // The menu the icon offers; the window fills it.
    QMenu* Menu() const { return m_menu; }
    QSystemTrayIcon* Icon() const { return m_icon; }

    // Whether the desktop has a notification area; empty asks the desktop. Tests answer for it.
    void SetAvailability(std::function<bool()> available);
    bool Available() const;
    // Shows the icon where the desktop has a notification area; false where it has none.
    bool Show(const QIcon& picture);
    void Hide();
    // The icon stands for the window.
    bool Shown() const { return m_shown; }
    void SetPicture(const QIcon& picture);
    void SetTip(const QString& tip);

signals:
    // A single click, or the desktop's activation: the window is to be shown, or hidden.
    void toggleRequested();
    // A double click: the window is to be shown.
    void restoreRequested();
    // Any report of the icon, the pointer passing over it included.
    void reported();

private:
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    std::function<bool()> m_available;
    bool m_shown = false;
};
