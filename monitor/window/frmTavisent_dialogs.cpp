#include "monitor/window/frmTavisent.h"

#include "monitor/alerts/AlertDispatcher.h"
#include "monitor/alerts/NotificationChannel.h"
#include "monitor/loadtimes/LoadTimesPart.h"
#include "monitor/settings/StorePasswordKeeper.h"
#include "monitor/window/AlertOptionsDialog.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/OutboundGroup.h"
#include "monitor/window/WindowControls.h"
#include "monitor/window/frmAbout.h"
#include "platform/core/Clock.h"
#include "platform/core/ProgramPart.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>

// The load-time chart: one window, kept while the program runs. Opened again, it comes forward (back
// from the task bar when it was minimised) with what the logs hold by then.
void frmTavisent::showLoadTimes()
{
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

// The dialog's channel group holds the local message box's switch (the window's hidden check box), the
// notification server's presence and the test, which goes over the channels as the dialog shows them.
void frmTavisent::showAlertOptions()
{
    MonitorSettings& settings = m_monitor->Settings();
    AlertOptionsDialog dialog(m_monitor->Options(), &m_monitor->Passwords(), this);
    dialog.setObjectName(QStringLiteral("AlertOptions"));
    dialog.SetDisplayMessage(SwitchedOn(settings.DisplayMessage));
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
    dialog.Outbound()->SetSources(&m_monitor->Tokens(), [this] { return m_monitor->exportSite(); });
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_monitor->Options() = dialog.options();
    m_monitor->applyOptions();
    if (dialog.DisplayMessage() != SwitchedOn(settings.DisplayMessage)) {
        m_ui->Check1[FormIndex::DisplayMessage]->setCheckState(dialog.DisplayMessage() ? Qt::Checked
                                                                                       : Qt::Unchecked);
        SaveSettings(Monitor::ListTexts::Keep);
    }
    applyStartAtLogin(true);
}

void frmTavisent::showAbout()
{
    hide();
    auto* about = new frmAbout(this);
    m_ui->about = about;
    connect(about, &QObject::destroyed, this, [this, about] {
        if (m_ui->about == about)
            m_ui->about = nullptr;
    });
    about->show();
}
