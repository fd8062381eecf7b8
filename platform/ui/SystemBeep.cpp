/*
 * Plays the desktop's beep unless a hook is installed, which then runs in place of the sound.
 */
#include "platform/ui/SystemBeep.h"

#include <QApplication>

namespace
{
std::function<void()>& hook()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void SystemBeep()
{
    if (hook())
        hook()();
    else
        QApplication::beep();
}

void SetSystemBeepHook(std::function<void()> h)
{
    hook() = std::move(h);
}
