// How the window first appears and what the start options do: on the screen, or straight in the tray
// (asked for with --minimized, as the login start does); the autostart entry kept in step with its
// option (once the window is up: finishLoad); and monitoring resumed by itself when that is asked for.
#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/settings/LoginStart.h"
#include "monitor/window/FormIndex.h"
#include "platform/core/AppPaths.h"
#include "platform/interfaces/Diagnostics.h"
#include "platform/ui/MsgBox.h"

#include <QPushButton>
#include <QTimer>

using namespace FormIndex;

void frmTavisent::ShowAtStart(bool minimized)
{
    const bool resume = m_options.ResumeAtStart;
    // A resumed job goes where a minimised window would: to the tray when that is ticked.
    if (resume && m_settings.MinimizeToTray != Qt::Unchecked)
        minimized = true;
    if (!minimized)
        show();
    else if (trayAvailable())
        ShowIcon();
    else
        // Without a notification area a hidden window could never be brought back: it waits minimised
        // on the task bar instead.
        showMinimized();
    if (resume)
        QTimer::singleShot(0, this, [this] {
            // The log's start entry comes before the job's: a resumed start does not wait for the
            // window's first drawing to write it.
            finishLoad();
            QPushButton* start = m_ui->Command1[Start];
            if (start->isEnabled())
                start->click();
        });
}

void frmTavisent::applyStartAtLogin(bool userChose)
{
    const Result<void> applied = ApplyStartAtLogin(m_options.StartAtLogin);
    if (applied)
        return;
    if (userChose)
        MsgBox(QStringLiteral("The start at login could not be changed: %1").arg(applied.why()),
               Vb::vbOKOnly | Vb::vbExclamation, AppTitle());
    else
        Diagnostic(QStringLiteral("start at login: %1").arg(applied.why()));
}
