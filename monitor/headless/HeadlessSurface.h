#pragma once

#include "monitor/job/MonitorSurface.h"

#include <QString>

// What the window would show, written to standard error instead, one line per change with the time.
// A box that would wait is answered as a person who cannot see it would be: OK, else No or Cancel, so
// nothing is done on the strength of a question nobody read.
class HeadlessSurface : public MonitorSurface
{
public:
    // One line: "HH:mm:ss what".
    static void Say(const QString& what);
    // The answer a box of this style gets when nobody can see it.
    static int UnseenAnswer(int style);

    void Message(const QString& prompt, int style, const QString& title) override;
    int ModalMessage(const QString& prompt, int style, const QString& title) override;
    void ChannelFailure(const QString& prompt) override;
    void SetOnTop(bool) override {}
    void Flash() override {}
    void ShowPicture(WindowPicture) override {}
    void Beep() override {}
    void KeepResponding() override;
    void BringForward() override {}
};
