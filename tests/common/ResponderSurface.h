#pragma once

#include "monitor/job/MonitorSurface.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/SystemBeep.h"

#include <QCoreApplication>

// A part's surface in a test, in the window's place: its boxes go to the message-box responder the
// test installed and its beeps to the beep hook, as the window's do; what it does to the window is
// nothing, unless a test's surface says otherwise.
class ResponderSurface : public MonitorSurface
{
public:
    void Message(const QString& prompt, int style, const QString& title) override
    {
        ShowMessage(prompt, style, title);
    }
    int ModalMessage(const QString& prompt, int style, const QString& title) override
    {
        return MsgBox(prompt, style, title);
    }
    void ChannelFailure(const QString& prompt) override { ShowMessage(prompt, Vb::vbOKOnly, QString()); }
    void SetOnTop(bool) override {}
    void Flash() override {}
    void ShowPicture(WindowPicture) override {}
    void Beep() override { SystemBeep(); }
    void KeepResponding() override { QCoreApplication::processEvents(); }
    void BringForward() override {}
};
