// How the window first appears: on the screen, or (asked for with --minimized, as the login start
// does) straight in the tray.
#include "frmTavisent.h"
#include "frmTavisentControls.h"

void frmTavisent::ShowAtStart(bool minimized)
{
    if (!minimized) {
        show();
        return;
    }
    // Without a notification area a hidden window could never be brought back: it waits minimised on
    // the task bar instead.
    if (trayAvailable())
        ShowIcon();
    else
        showMinimized();
}
