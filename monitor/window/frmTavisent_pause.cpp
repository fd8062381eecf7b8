#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/alerts/AlertPause.h"
#include "monitor/job/MonitorJob.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/TrayShell.h"
#include "monitor/window/TrayTip.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

using namespace FormIndex;

// Reminders while the site stays down, and "Pause Alerts" in the tray icon's menu and the window's
// own: for a while no alert goes out and no alarm sounds, while the checks, the red window and the
// logs go on. The tray icon's tip says what the monitor is doing and until when alerts are paused.
void frmTavisent::buildPause()
{
    m_ui->mnuPause = new QMenu(QStringLiteral("Pause Alerts"), this);
    m_ui->mnuPause->setObjectName(QStringLiteral("mnuPause"));
    m_ui->mnuPause->menuAction()->setObjectName(QStringLiteral("mnuPauseMenu"));
    const struct {
        const char* name;
        const char* text;
        int minutes; // 0: until resumed
    } choices[] = {
        {"mnuPause30", "30 Minutes", 30},
        {"mnuPause60", "1 Hour", 60},
        {"mnuPause240", "4 Hours", 240},
        {"mnuPauseUntilResumed", "Until Resumed", 0},
    };
    for (const auto& c : choices) {
        QAction* a = m_ui->mnuPause->addAction(QString::fromLatin1(c.text));
        a->setObjectName(QLatin1String(c.name));
        const int minutes = c.minutes;
        connect(a, &QAction::triggered, m_monitor.get(), [this, minutes] { m_monitor->pause(minutes); });
    }
    m_ui->mnuPause->addSeparator();
    m_ui->mnuResume = m_ui->mnuPause->addAction(QStringLiteral("Resume Alerts"));
    m_ui->mnuResume->setObjectName(QStringLiteral("mnuResume"));
    m_ui->mnuResume->setEnabled(false);
    connect(m_ui->mnuResume, &QAction::triggered, m_monitor.get(), &Monitor::resume);
    // Beside "Silence Alarm", in both menus.
    m_ui->mnuFile->insertMenu(m_ui->mnuLoadTimes, m_ui->mnuPause);
    m_ui->mnuContext->insertMenu(m_ui->mnuLoadTimes, m_ui->mnuPause);

    connect(m_pause, &AlertPause::changed, this, [this] { m_ui->mnuResume->setEnabled(m_pause->Paused()); });
    connect(m_monitor.get(), &Monitor::tipChanged, this, &frmTavisent::showTrayTip);
}

void frmTavisent::showTrayTip()
{
    const QString tip = TrayTip(m_job->State(), m_settings.WebSite, m_job->DownSince(), m_pause->UntilText());
    // What a page check has to say (a certificate about to end) goes under the state's line.
    m_ui->tray->SetTip(m_pageNote.isEmpty() ? tip : tip + QStringLiteral("\n") + m_pageNote);
}
