#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/eventlog/EventLog.h"
#include "monitor/job/MonitorJob.h"
#include "monitor/probe/PageLoadProbe.h"
#include "monitor/settings/StorePasswordKeeper.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/Icons.h"
#include "platform/core/LogFolder.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/SystemBeep.h"
#include "platform/ui/WindowFlash.h"
#include "secrets/KeychainSecretStore.h"
#include "secrets/PartSecretStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>

using namespace FormIndex;

namespace
{

QIcon pictureIcon(WindowPicture picture)
{
    switch (picture) {
    case WindowPicture::Alert:
        return Icons::Alert();
    case WindowPicture::AlternateAlert:
        return Icons::AlternateAlert();
    case WindowPicture::Normal:
        break;
    }
    return Icons::Normal();
}

} // namespace

// The window is where the parts meet: each reads the settings model and the alert options it needs,
// and what each reports is drawn, logged or handed on to the next part.
void frmTavisent::buildParts()
{
    const LogFolderChoice logs = ChooseLogFolder();
    LogFolderProblem = logs.problem;
    EventLogPath = logs.folder + QStringLiteral("/Tavisent.log");
    PageLoadLogPath = logs.folder + QStringLiteral("/Tavisent_PageLoad.log");
    m_eventLog = std::make_unique<EventLog>(EventLogPath);
    // At an alert the store gets a short while: a store that never answers must not hold the alert.
    m_passwords = std::make_unique<StorePasswordKeeper>(
        std::make_unique<PartSecretStore>(KeychainSecretStore::kDefaultWaitMs),
        std::make_unique<PartSecretStore>(KeychainSecretStore::kAlertWaitMs));

    Controls& ui = *m_ui;
    // The parts read the settings model; a text a part corrects goes into its box, which writes the
    // model, so both show the same.
    m_job = new MonitorJob(m_settings, *this, this);
    connect(m_job, &MonitorJob::checkMinutesCorrected, ui.Text1[CheckMinutes], &QLineEdit::setText);
    m_alerts = new AlertDispatcher(m_settings, m_options, *this, this);
    m_alerts->SetOutage(m_job);
    m_alerts->SetMailPassword([this](const QString& account) { return m_passwords->PasswordFor(account); });
    m_probe = new PageLoadProbe(PageLoadLogPath, m_settings, this);
    connect(m_probe, &PageLoadProbe::intervalCorrected, ui.Combo1[CheckPerformance],
            &QComboBox::setCurrentText);

    for (int i = 0; i < int(ui.Command1.size()); ++i)
        connect(ui.Command1[size_t(i)], &QPushButton::clicked, m_job,
                [this, i] { m_job->Command1_Click(int16_t(i)); });

    connect(m_job, &MonitorJob::stateChanged, this, &frmTavisent::showState);
    connect(m_job, &MonitorJob::runningChanged, this, &frmTavisent::showRunning);
    connect(m_job, &MonitorJob::settingsEnabled, this, &frmTavisent::setSettingsEnabled);
    connect(m_job, &MonitorJob::captionChanged, this, &QWidget::setWindowTitle);
    connect(m_job, &MonitorJob::pictureChanged, this,
            [this](WindowPicture p) { setWindowIcon(pictureIcon(p)); });
    connect(m_job, &MonitorJob::repaintNeeded, this, qOverload<>(&QWidget::update));
    connect(m_job, &MonitorJob::logEvent, this, [this](int16_t code) {
        // An outage's line still waiting for its channels goes first, so the log stays in time order.
        m_alerts->SettleAlertLine();
        m_eventLog->WriteLogFile(code, m_job->StampOf(code));
    });
    connect(m_job, &MonitorJob::alertNeeded, m_alerts, &AlertDispatcher::SendAlert);
    connect(m_job, &MonitorJob::alarmSwitched, this, &frmTavisent::alarmSwitched);
    connect(m_job, &MonitorJob::probeSwitched, m_probe, &PageLoadProbe::SetTicking);
    connect(m_job, &MonitorJob::probeForgotten, m_probe, &PageLoadProbe::ForgetLastProbe);
    connect(m_job, &MonitorJob::probeTickNeeded, m_probe, &PageLoadProbe::Timer4_Timer);
    connect(m_job, &MonitorJob::settingsToSave, this, [this] { SaveSettings(ListTexts::Keep); });
    connect(m_alerts, &AlertDispatcher::alertLogged, this,
            [this](const QDateTime& at, bool failed) { m_eventLog->WriteAlertLine(at, failed); });
    connect(m_alerts, &AlertDispatcher::alarmSounding, m_ui->mnuSilence, &QAction::setEnabled);
    connectPageChecks();
    // The recovery mail follows its option inside; the outage's notification is replaced in any case.
    connect(m_job, &MonitorJob::recovered, this,
            [this](int64_t outageSeconds) { m_alerts->SendRecovery(outageSeconds); });
    buildOutbound();
}

void frmTavisent::showState(JobState state)
{
    SetStatusPanelText(2, StatusText(state));
}

void frmTavisent::showRunning(bool running)
{
    // Start and Stop follow whether a job runs, not the state shown: a job stopped while its alert
    // was going out ends in the alert state, and Start must stay there to begin again.
    m_ui->Command1[Start]->setEnabled(!running);
    m_ui->Command1[Stop]->setEnabled(running);
}

// The four settings arrays; the buttons, the images, chkMinimizeToTray and the menus are not touched.
void frmTavisent::setSettingsEnabled(bool enabled)
{
    for (QLineEdit* t : m_ui->Text1)
        t->setEnabled(enabled);
    for (QCheckBox* c : m_ui->Check1)
        c->setEnabled(settingEnabled(c, enabled));
    for (QListWidget* l : m_ui->List1)
        l->setEnabled(enabled);
    for (QComboBox* c : m_ui->Combo1)
        c->setEnabled(enabled);
}

void frmTavisent::alarmSwitched(bool on)
{
    const bool wasOn = m_alerts->AlarmOn();
    m_alerts->SetAlarm(on);
    // The outage is over: the tray icon, while it stands for the window, takes the normal picture.
    if (wasOn && !on && TrayIconShown)
        m_ui->trayIcon->setIcon(windowIcon());
}

void frmTavisent::Message(const QString& prompt, int style, const QString& title)
{
    ShowMessage(prompt, style, title);
}

int frmTavisent::ModalMessage(const QString& prompt, int style, const QString& title)
{
    return MsgBox(prompt, style, title);
}

// Shown as the mail's failure is, without waiting for OK: the alert goes on meanwhile.
void frmTavisent::ChannelFailure(const QString& prompt)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(), prompt, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("channelFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void frmTavisent::Beep()
{
    SystemBeep();
}

void frmTavisent::KeepResponding()
{
    QCoreApplication::processEvents();
}

void frmTavisent::SetOnTop(bool onTop)
{
    if (onTop)
        SetWindowOnTop();
    else
        SetWindowNotOnTop();
}

void frmTavisent::BringForward()
{
    comeForward();
}

void frmTavisent::Flash()
{
    FlashWindow(this, true);
}

void frmTavisent::ShowPicture(WindowPicture picture)
{
    setWindowIcon(pictureIcon(picture));
    if (QLabel* image = m_ui->Image1.at(size_t(picture)); image->pixmap().isNull())
        image->setPixmap(windowIcon().pixmap(32, 32));
    // The tray icon's picture is swapped where it stands: taking it away and back at every tick
    // would lose the clicks that arrive in between.
    if (TrayIconShown)
        m_ui->trayIcon->setIcon(windowIcon());
}
