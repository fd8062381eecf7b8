#include "monitor/window/TrayShell.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include <utility>

TrayShell::TrayShell(QWidget* window) : QObject(window)
{
    setObjectName(QStringLiteral("TrayShell"));
    // The window owns both menu and icon: setContextMenu takes no ownership of the menu.
    m_menu = new QMenu(QStringLiteral("File"), window);
    m_menu->setObjectName(QStringLiteral("mnuFile"));
    m_icon = new QSystemTrayIcon(window);
    m_icon->setObjectName(QStringLiteral("trayIcon"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        switch (why) {
        case QSystemTrayIcon::Context:
            // Qt pops the menu up itself where it can; a desktop that only asks for it gets it here.
            if (m_icon->isVisible() && !m_menu->isVisible())
                m_menu->popup(QCursor::pos());
            break;
        case QSystemTrayIcon::Trigger:
            emit toggleRequested();
            break;
        case QSystemTrayIcon::DoubleClick:
            emit restoreRequested();
            break;
        default:
            break;
        }
        // Sent after the switch whatever the reason, so a listener hears the toggle or restore
        // request first.
        emit reported();
    });
}

void TrayShell::SetAvailability(std::function<bool()> available)
{
    m_available = std::move(available);
}

bool TrayShell::Available() const
{
    return m_available ? m_available() : QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayShell::Show(const QIcon& picture)
{
    // Without a notification area there is no icon to show; the window then stays on the task bar.
    if (!Available())
        return false;
    m_icon->setIcon(picture);
    m_icon->show();
    m_shown = true;
    return true;
}

void TrayShell::Hide()
{
    m_icon->hide();
    m_shown = false;
}

void TrayShell::SetPicture(const QIcon& picture)
{
    m_icon->setIcon(picture);
}

void TrayShell::SetTip(const QString& tip)
{
    m_icon->setToolTip(tip);
}
