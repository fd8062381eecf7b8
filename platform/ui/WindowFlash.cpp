#include "platform/ui/WindowFlash.h"

#include <QApplication>
#include <QWidget>

void FlashWindow(QWidget* window, bool invert)
{
    if (window == nullptr || !invert)
        return;
    // Until the window is next activated; a later tick asks again, which is how it keeps blinking.
    QApplication::alert(window, 0);
}
