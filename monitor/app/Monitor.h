#pragma once

#include "monitor/job/JobState.h"
#include "monitor/outbound/OutboundRequest.h"
#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/MonitorSettings.h"
#include "monitor/settings/OutboundOptions.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AlertDispatcher;
class AlertPause;
class EventLog;
class HeartbeatSender;
class MonitorJob;
class MonitorSurface;
class OutageReminders;
class PageLoadProbe;
class StorePasswordKeeper;
class WebhookChannel;
struct ChannelResult;
struct ExportSite;

// The monitor itself, whatever face shows it: it owns the settings model and the options, the password
// keepers, the event log, the job, the alerts and their channels, the page-load probe, the pause and the
// reminders, the webhook and the heartbeat, and connects them. A face (the window, or the headless
// service) gives it the surface the parts show things on, shows what it signals and calls what it offers.
class Monitor : public QObject
{
    Q_OBJECT

public:
    // `surface` must outlive the monitor; nothing is shown on it while the monitor is being made. The
    // parts are the monitor's children, so a face finds them under it by their object names.
    explicit Monitor(MonitorSurface& surface, QObject* parent = nullptr);
    ~Monitor() override;

    // What the parts read: the face's controls write the settings as they change.
    MonitorSettings& Settings() { return m_settings; }
    AlertOptions& Options() { return m_options; }
    // The settings of the settings store over what the model holds.
    void LoadSettings();

    // The parts, for a face that shows them.
    MonitorJob& Job() const { return *m_job; }
    AlertDispatcher& Alerts() const { return *m_alerts; }
    AlertPause& Pause() const { return *m_pause; }
    PageLoadProbe& Probe() const { return *m_probe; }
    EventLog& Log() const { return *m_eventLog; }
    StorePasswordKeeper& Passwords() const { return *m_passwords; }
    StorePasswordKeeper& Tokens() const { return *m_tokens; }

    // Where the logs are, and why they cannot be kept anywhere (empty when they can).
    const QString& EventLogPath() const { return m_eventLogPath; }
    const QString& PageLoadLogPath() const { return m_pageLoadLogPath; }
    const QString& LogFolderProblem() const { return m_logFolderProblem; }

    // What a face may do.
    void start();
    void stop();
    void checkNow();
    void silence();
    // Minutes > 0: alerts are paused for that long; 0: until resumed.
    void pause(int minutes);
    void resume();
    // Sends a test over every channel switched on in `shown` and `outbound` (the options as a dialog
    // shows them); `each` runs once per channel with where it sent the test and its result. Returns
    // how many channels it went out on.
    using TestReport =
        std::function<void(const QString& channel, const QString& tried, const ChannelResult&)>;
    int sendTest(const AlertOptions& shown, const OutboundOptions& outbound, const TestReport& each);
    // The options (and the page checks and outbound options stored with them) have changed.
    void applyOptions();
    // The site and its options as an exported file describes them.
    ExportSite exportSite() const;
    // The closing entry, after the line of an outage whose channels are still answering.
    void writeClosingEntry();

signals:
    // The alarm has stopped sounding at the end of an outage.
    void alarmEnded();
    // The page checks' note (a certificate about to end) and its brief form; empty takes it away.
    void pageNoteChanged(const QString& note, const QString& brief);
    // Something a face shows about the pause or the outage has changed (the tray's tip, say).
    void tipChanged();

private:
    void applyOutboundOptions();
    // The webhook the options name (none without an address); its token read from the store at each alert.
    std::unique_ptr<WebhookChannel> makeWebhook(const OutboundOptions& options);
    TokenSource tokenSource(const char* account);

    MonitorSettings m_settings;
    AlertOptions m_options;
    OutboundOptions m_outboundOptions;
    QString m_eventLogPath;
    QString m_pageLoadLogPath;
    QString m_logFolderProblem;
    std::unique_ptr<EventLog> m_eventLog;
    std::unique_ptr<StorePasswordKeeper> m_passwords;
    std::unique_ptr<StorePasswordKeeper> m_tokens;
    std::unique_ptr<WebhookChannel> m_webhook;
    std::unique_ptr<HeartbeatSender> m_heartbeat;
    // The parts go before the members they report to (the event log, the channels).
    std::unique_ptr<MonitorJob> m_job;
    std::unique_ptr<AlertDispatcher> m_alerts;
    std::unique_ptr<PageLoadProbe> m_probe;
    std::unique_ptr<AlertPause> m_pause;
    std::unique_ptr<OutageReminders> m_reminders;
};
