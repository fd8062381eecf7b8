#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/outbound/WebhookChannel.h"

#include "monitor/alerts/AlertDispatcher.h"
#include "monitor/alerts/NotificationChannel.h"
#include "monitor/alerts/OutageReminders.h"
#include "monitor/job/MonitorJob.h"
#include "monitor/loadtimes/LoadTimesPart.h"
#include "monitor/settings/StorePasswordKeeper.h"
#include "monitor/window/AlertOptionsDialog.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/OutboundGroup.h"
#include "platform/core/Clock.h"
#include "platform/core/ProgramPart.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>

#include <utility>

// The alarm silenced on demand, the load-time chart and the alert options. They sit in the tray icon's menu
// above "Exit" and in a menu of the window's free surface, so the window's own controls stay as they are.
void frmTavisent::buildDialogMenus()
{
    m_ui->mnuSilence = new QAction(QStringLiteral("Silence Alarm"), this);
    m_ui->mnuSilence->setObjectName(QStringLiteral("mnuSilence"));
    m_ui->mnuSilence->setEnabled(false);
    m_ui->mnuLoadTimes = new QAction(QStringLiteral("Load Times..."), this);
    m_ui->mnuLoadTimes->setObjectName(QStringLiteral("mnuLoadTimes"));
    m_ui->mnuOptions = new QAction(QStringLiteral("Alert Options..."), this);
    m_ui->mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    const QList<QAction*> extras{m_ui->mnuSilence, m_ui->mnuLoadTimes, m_ui->mnuOptions};
    m_ui->mnuFile->addActions(extras);

    m_ui->mnuContext = new QMenu(this);
    m_ui->mnuContext->setObjectName(QStringLiteral("mnuContext"));
    m_ui->mnuContext->addActions(extras);

    connect(m_ui->mnuSilence, &QAction::triggered, m_monitor.get(), &Monitor::silence);
    connect(m_ui->mnuLoadTimes, &QAction::triggered, this, &frmTavisent::showLoadTimes);
    connect(m_ui->mnuOptions, &QAction::triggered, this, &frmTavisent::showAlertOptions);
}

void frmTavisent::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the free surface: a box or a list keeps its own menu, a caption is part of the surface.
    QWidget* under = childAt(event->pos());
    if (under != nullptr && !qobject_cast<QLabel*>(under)) {
        event->ignore();
        return;
    }
    m_ui->mnuContext->popup(event->globalPos());
    event->accept();
}

void frmTavisent::showLoadTimes()
{
    // One window, kept while the program runs: opened again, it comes forward (back from the task
    // bar when it was minimised) with what the logs hold by then.
    if (!m_ui->loadTimes) {
        // The chart is a part of its own, loaded the first time it is asked for.
        const Result<void*> entry =
            ProgramPartEntry(QString::fromLatin1(LoadTimesPart::kPartFile), LoadTimesPart::kEntry);
        if (!entry) {
            MsgBox(QStringLiteral("The Load Times window cannot be opened: %1").arg(entry.why()),
                   Vb::vbExclamation, QStringLiteral("Load Times"));
            return;
        }
        const auto open = reinterpret_cast<LoadTimesPart::Entry>(entry.value());
        m_ui->loadTimes = open(
            m_monitor->EventLogPath(), m_monitor->PageLoadLogPath(), [] { return CurrentClock().Now(); },
            this);
    }
    m_ui->loadTimes->setWindowState(m_ui->loadTimes->windowState() & ~Qt::WindowMinimized);
    m_ui->loadTimes->show();
    m_ui->loadTimes->raise();
    m_ui->loadTimes->activateWindow();
}

void frmTavisent::showAlertOptions()
{
    AlertOptionsDialog dialog(m_options, &m_monitor->Passwords(), this);
    dialog.setObjectName(QStringLiteral("AlertOptions"));
    connectChannels(dialog);
    dialog.Outbound()->SetSources(&m_monitor->Tokens(), [this] { return m_monitor->exportSite(); });
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_options = dialog.options();
    applyAlertOptions();
    if (dialog.DisplayMessage() != SwitchedOn(m_settings.DisplayMessage)) {
        m_ui->Check1[FormIndex::DisplayMessage]->setCheckState(dialog.DisplayMessage() ? Qt::Checked
                                                                                       : Qt::Unchecked);
        SaveSettings(ListTexts::Keep);
    }
    applyStartAtLogin(true);
}

// The dialog's channel group: the local message box's switch, the notification server's presence and
// the test, which goes over the channels as the dialog shows them.
void frmTavisent::connectChannels(AlertOptionsDialog& dialog)
{
    dialog.SetDisplayMessage(SwitchedOn(m_settings.DisplayMessage));
    dialog.SetNotificationCheck([](QObject* context, const std::function<void(Result<void>)>& answer) {
        NotificationChannel::AskForServer(context, answer);
    });
    dialog.SetTestSender([this](const AlertOptions& shown, const OutboundOptions& outbound,
                                const AlertOptionsDialog::ChannelOutcome& each) {
        return m_monitor->sendTest(
            shown, outbound, [each](const QString& channel, const QString& tried, const ChannelResult& r) {
                each(channel, r.delivered, r.why, tried);
            });
    });
}

void frmTavisent::applyAlertOptions()
{
    m_monitor->applyOptions();
}
