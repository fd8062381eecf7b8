#pragma once

#include "monitor/job/MonitorSurface.h"

#include <functional>

struct WindowAbilities;
struct WindowControls;
class QWidget;

// What the monitor's parts show on the window: boxes, the on-top switch, the flash, the pictures of the
// window and of the tray icon while it stands for the window, the tone.
class WindowSurface : public MonitorSurface
{
public:
    // `ui` may still be empty: nothing is shown until the window has been built.
    WindowSurface(QWidget& window, WindowControls& ui, std::function<void()> bringForward);

    void Message(const QString& prompt, int style, const QString& title) override;
    int ModalMessage(const QString& prompt, int style, const QString& title) override;
    void ChannelFailure(const QString& prompt) override;
    void SetOnTop(bool onTop) override;
    void Flash() override;
    void ShowPicture(WindowPicture picture) override;
    void Beep() override;
    void KeepResponding() override;
    void BringForward() override;

private:
    QWidget& m_window;
    WindowControls& m_ui;
    std::function<void()> m_bringForward;
};

// Into or out of the topmost band, keeping place, size and visibility; nothing where the desktop stacks
// windows itself, since changing the flag would only take the window down and map it again.
void KeepOnTop(QWidget& window, bool onTop, const WindowAbilities& abilities);
