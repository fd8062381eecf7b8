#pragma once

#include "monitor/job/JobState.h"
#include "platform/core/MessageStyle.h"

#include <QString>

// Everything the parts show or do to the window, in one place the window implements: the parts stay
// below the user interface, and a test puts its own surface in the window's place. A box's `style`
// and answer are the Vb values; an empty title means the program's title.
class MonitorSurface
{
public:
    virtual ~MonitorSurface() = default;

    // A box that does not wait for OK: the caller goes on at once, the box stays until closed.
    virtual void Message(const QString& prompt, int style, const QString& title) = 0;
    // A box that waits for the person; returns the button pressed.
    virtual int ModalMessage(const QString& prompt, int style, const QString& title) = 0;
    // The failure of an alert channel beyond the built-in ones, in a box of the window's own that does
    // not wait for OK: the text alone, with no title or icon.
    virtual void ChannelFailure(const QString& prompt) = 0;
    // Keeps the window above every other window, or lets it go back among them.
    virtual void SetOnTop(bool onTop) = 0;
    // Switches the caption and task-bar button once between the active and the inactive look.
    virtual void Flash() = 0;
    // The window, and the tray icon while it stands for the window, take this picture.
    virtual void ShowPicture(WindowPicture picture) = 0;
    // The desktop's default warning sound.
    virtual void Beep() = 0;
    // Lets the person's clicks and the window's painting in while a part works on in one go (between
    // two tones of the alarm's sweep).
    virtual void KeepResponding() = 0;
    // Brings the window forward, from the tray if need be (a notification's "Open").
    virtual void BringForward() = 0;
};
