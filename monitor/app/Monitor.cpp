#include "monitor/app/Monitor.h"

#include "monitor/alerts/AlertDispatcher.h"
#include "monitor/alerts/AlertPause.h"
#include "monitor/alerts/OutageReminders.h"
#include "monitor/eventlog/EventLog.h"
#include "monitor/job/CheckRules.h"
#include "monitor/job/MonitorJob.h"
#include "monitor/logs/LogEvent.h"
#include "monitor/outbound/CurrentWebhook.h"
#include "monitor/outbound/ExportCommand.h"
#include "monitor/outbound/HeartbeatSender.h"
#include "monitor/outbound/WebhookChannel.h"
#include "monitor/probe/PageLoadProbe.h"
#include "monitor/settings/LoginStart.h"
#include "monitor/settings/PageCheckOptions.h"
#include "monitor/settings/StorePasswordKeeper.h"
#include "platform/core/LogFolder.h"
#include "platform/core/SettingsStore.h"
#include "platform/interfaces/Diagnostics.h"
#include "secrets/KeychainSecretStore.h"
#include "secrets/PartSecretStore.h"

#include <utility>

Monitor::Monitor(MonitorSurface& surface, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Monitor"));
    const LogFolderChoice logs = ChooseLogFolder();
    m_logFolderProblem = logs.problem;
    m_eventLogPath = logs.folder + QStringLiteral("/Tavisent.log");
    m_pageLoadLogPath = logs.folder + QStringLiteral("/Tavisent_PageLoad.log");
    m_eventLog = std::make_unique<EventLog>(m_eventLogPath);
    // At an alert the store gets a short while: a store that never answers must not hold the alert.
    m_passwords = std::make_unique<StorePasswordKeeper>(
        std::make_unique<PartSecretStore>(KeychainSecretStore::kDefaultWaitMs),
        std::make_unique<PartSecretStore>(KeychainSecretStore::kAlertWaitMs));
    m_tokens = std::make_unique<StorePasswordKeeper>(
        std::make_unique<PartSecretStore>(KeychainSecretStore::kAlertWaitMs), QLatin1String(kTokenService));

    // The parts read the settings model and the options; what each reports is logged or handed on to
    // the next part here, and shown by the face from the parts' own signals.
    m_job = std::make_unique<MonitorJob>(m_settings, surface, this);
    m_alerts = std::make_unique<AlertDispatcher>(m_settings, m_options, surface, this);
    m_alerts->SetOutage(m_job.get());
    m_alerts->SetMailPassword([this](const QString& account) { return m_passwords->PasswordFor(account); });
    m_probe = std::make_unique<PageLoadProbe>(m_pageLoadLogPath, m_settings, this);

    MonitorJob* job = m_job.get();
    AlertDispatcher* alerts = m_alerts.get();
    connect(job, &MonitorJob::logEvent, this, [this](int16_t code) {
        // An outage's line still waiting for its channels goes first, so the log stays in time order.
        m_alerts->SettleAlertLine();
        m_eventLog->WriteLogFile(code, m_job->StampOf(code));
    });
    connect(job, &MonitorJob::alertNeeded, alerts, &AlertDispatcher::SendAlert);
    connect(job, &MonitorJob::alarmSwitched, this, [this](bool on) {
        const bool wasOn = m_alerts->AlarmOn();
        m_alerts->SetAlarm(on);
        if (wasOn && !on)
            emit alarmEnded();
    });
    connect(job, &MonitorJob::probeSwitched, m_probe.get(), &PageLoadProbe::SetTicking);
    connect(job, &MonitorJob::probeForgotten, m_probe.get(), &PageLoadProbe::ForgetLastProbe);
    connect(job, &MonitorJob::probeTickNeeded, m_probe.get(), &PageLoadProbe::Timer4_Timer);
    connect(alerts, &AlertDispatcher::alertLogged, this,
            [this](const QDateTime& at, AlertOutcome outcome) { m_eventLog->WriteAlertLine(at, outcome); });
    // The page checks' warnings go out through the alerts; their note is the face's to show.
    connect(job, &MonitorJob::warningNeeded, alerts, &AlertDispatcher::SendWarning);
    connect(job, &MonitorJob::pageNoteChanged, this, &Monitor::pageNoteChanged);
    // The recovery mail follows its option inside; the outage's notification is replaced in any case.
    connect(job, &MonitorJob::recovered, alerts,
            [this](int64_t outageSeconds) { m_alerts->SendRecovery(outageSeconds); });

    // The webhook and the heartbeat of the options applied last.
    m_alerts->AddChannel(std::make_unique<CurrentWebhook>([this] { return m_webhook.get(); }, surface),
                         [this] { return m_webhook != nullptr; });
    connect(job, &MonitorJob::checkEnded, this, [this](bool up, qint64 milliseconds, const QString& message) {
        if (m_heartbeat)
            m_heartbeat->Ping(m_settings.WebSite, CheckReport{up, milliseconds, message});
    });

    // Reminders while the site stays down, and "Pause Alerts": for a while no alert goes out and no
    // alarm sounds, while the checks and the logs go on.
    m_pause = std::make_unique<AlertPause>(this);
    m_alerts->SetPause(m_pause.get());
    m_reminders = std::make_unique<OutageReminders>(*m_alerts, *m_pause, m_options, this);
    connect(m_pause.get(), &AlertPause::changed, this, &Monitor::tipChanged);
    connect(job, &MonitorJob::stateChanged, this, [this](JobState state) {
        // A job stopped while its alert went out still ends in the alert state: no outage runs then.
        if (state == JobState::Alert && m_job->Running())
            m_reminders->OutageBegan();
        else if (state != JobState::Alert)
            m_reminders->OutageEnded();
        emit tipChanged();
    });

    // What the faces show comes from the monitor alone, after the parts have heard it among themselves.
    connect(job, &MonitorJob::stateChanged, this, &Monitor::stateChanged);
    connect(job, &MonitorJob::runningChanged, this, &Monitor::runningChanged);
    connect(job, &MonitorJob::settingsEnabled, this, &Monitor::settingsEnabled);
    connect(job, &MonitorJob::captionChanged, this, &Monitor::captionChanged);
    connect(job, &MonitorJob::pictureChanged, this, &Monitor::pictureChanged);
    connect(job, &MonitorJob::repaintNeeded, this, &Monitor::repaintNeeded);
    connect(job, &MonitorJob::settingsToSave, this, &Monitor::settingsToSave);
    connect(job, &MonitorJob::checkMinutesCorrected, this, &Monitor::checkMinutesCorrected);
    connect(m_probe.get(), &PageLoadProbe::intervalCorrected, this, &Monitor::intervalCorrected);
    connect(alerts, &AlertDispatcher::alarmSounding, this, &Monitor::alarmSounding);
    connect(m_pause.get(), &AlertPause::changed, this, [this] { emit pauseChanged(m_pause->Paused()); });
}

// The parts go while the members they report to (the event log, the channels) are still there, and
// before QObject would take them as children.
Monitor::~Monitor()
{
    m_reminders.reset();
    m_probe.reset();
    m_alerts.reset();
    m_job.reset();
}

void Monitor::LoadSettings()
{
    m_settings = LoadMonitorSettings(m_settings);
    m_options = LoadAlertOptions();
}

void Monitor::saveSettings(ListTexts lists)
{
    if (lists == ListTexts::Rebuild)
        m_settings.RebuildListTexts();
    SaveMonitorSettings(m_settings);
    if (const Result<void> flushed = ::Settings().Flush(); !flushed)
        Diagnostic(QStringLiteral("settings not saved: %1").arg(flushed.why()));
}

JobState Monitor::state() const
{
    return m_job->State();
}

bool Monitor::serverDown() const
{
    return m_job->ServerDown();
}

QDateTime Monitor::downSince() const
{
    return m_job->DownSince();
}

bool Monitor::paused() const
{
    return m_pause->Paused();
}

const QString& Monitor::pageNote() const
{
    return m_job->PageNote();
}

QString Monitor::pausedUntil() const
{
    return m_pause->UntilText();
}

void Monitor::start()
{
    m_job->start();
}

void Monitor::stop()
{
    m_job->stop();
}

void Monitor::checkNow()
{
    m_job->checkNow();
}

void Monitor::silence()
{
    m_alerts->SilenceAlarm();
}

void Monitor::pause(int minutes)
{
    if (minutes > 0)
        m_pause->PauseFor(minutes);
    else
        m_pause->PauseUntilResumed();
}

void Monitor::resume()
{
    m_pause->Resume();
}

int Monitor::sendTest(const AlertOptions& shown, const OutboundOptions& outbound, const TestReport& each)
{
    // The test goes out under the options and the webhook the dialog shows, while every other alert
    // goes on reading the saved ones. Its webhook lives until the test has its answers.
    TestAlert test{shown, {}};
    if (std::unique_ptr<WebhookChannel> webhook = makeWebhook(outbound))
        test.channels.push_back(std::move(webhook));
    return m_alerts->SendTest(std::move(test), each);
}

void Monitor::writeStartEntry()
{
    m_eventLog->WriteLogFile(kProgramStarts);
}

Result<EventLog::Creation> Monitor::createEventLog()
{
    return m_eventLog->CreateFromMenu();
}

void Monitor::writeClosingEntry()
{
    m_alerts->SettleAlertLine();
    m_eventLog->WriteLogFile(kProgramCloses);
}

void Monitor::applyOptions()
{
    m_job->SetRules(CheckRulesOf(m_options));
    m_reminders->OptionsChanged();
    m_job->SetPageChecks(LoadPageCheckOptions());
    applyOutboundOptions();
}

// The webhook and the heartbeat follow the options; with their URLs empty there are none. Each is made
// here only, so it stands exactly while the options applied last name its URL.
void Monitor::applyOutboundOptions()
{
    const OutboundOptions options = LoadOutboundOptions();
    if (options == m_outboundOptions)
        return;
    m_outboundOptions = options;
    m_webhook = makeWebhook(options);
    m_heartbeat.reset();
    if (!options.HeartbeatUrl.isEmpty())
        m_heartbeat = std::make_unique<HeartbeatSender>(options.HeartbeatUrl, options.Heartbeat,
                                                        tokenSource(kHeartbeatTokenAccount));
}

TokenSource Monitor::tokenSource(const char* account)
{
    return TokenSource([this, name = QString::fromLatin1(account)](TokenDone done) {
        m_tokens->Read(name, std::move(done));
    });
}

std::unique_ptr<WebhookChannel> Monitor::makeWebhook(const OutboundOptions& options)
{
    if (options.WebhookUrl.isEmpty())
        return nullptr;
    return std::make_unique<WebhookChannel>(options.WebhookUrl, options.Webhook,
                                            tokenSource(kWebhookTokenAccount));
}

Result<void> Monitor::applyStartAtLogin()
{
    return ApplyStartAtLogin(m_options.StartAtLogin);
}

ExportSite Monitor::exportSite() const
{
    return ExportSiteOf(m_settings, m_options, LoadPageCheckOptions(), LoadOutboundOptions(),
                        DefaultSettingsFile());
}
