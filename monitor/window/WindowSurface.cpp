#include "monitor/window/WindowSurface.h"

#include "monitor/window/Icons.h"
#include "monitor/window/TrayShell.h"
#include "monitor/window/WindowControls.h"
#include "monitor/window/WindowMenus.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/SystemBeep.h"
#include "platform/ui/WindowFlash.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>

#include <utility>

WindowSurface::WindowSurface(QWidget& window, WindowControls& ui, std::function<void()> bringForward)
    : m_window(window), m_ui(ui), m_bringForward(std::move(bringForward))
{
}

void WindowSurface::Message(const QString& prompt, int style, const QString& title)
{
    ShowMessage(prompt, style, title);
}

int WindowSurface::ModalMessage(const QString& prompt, int style, const QString& title)
{
    return MsgBox(prompt, style, title);
}

// Shown as the mail's failure is, without waiting for OK: the alert goes on meanwhile.
void WindowSurface::ChannelFailure(const QString& prompt)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(), prompt, QMessageBox::Ok, &m_window);
    box->setObjectName(QStringLiteral("channelFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void WindowSurface::SetOnTop(bool onTop)
{
    KeepOnTop(m_window, onTop, m_ui.abilities);
}

void WindowSurface::Flash()
{
    FlashWindow(&m_window, true);
}

void WindowSurface::ShowPicture(WindowPicture picture)
{
    m_window.setWindowIcon(Icons::Of(picture));
    if (QLabel* image = m_ui.Image1.at(size_t(picture)); image->pixmap().isNull())
        image->setPixmap(m_window.windowIcon().pixmap(32, 32));
    // The tray icon's picture is swapped where it stands: taking it away and back at every tick
    // would lose the clicks that arrive in between.
    if (TrayShell* tray = m_ui.menus->Tray(); tray->Shown())
        tray->SetPicture(m_window.windowIcon());
}

void WindowSurface::Beep()
{
    SystemBeep();
}

void WindowSurface::KeepResponding()
{
    QCoreApplication::processEvents();
}

void WindowSurface::BringForward()
{
    m_bringForward();
}

void KeepOnTop(QWidget& window, bool onTop, const WindowAbilities& abilities)
{
    if (!abilities.keepsOnTop || bool(window.windowFlags() & Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool wasVisible = window.isVisible();
    const QPoint at = window.pos();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    window.move(at);
    if (wasVisible)
        window.show();
}
