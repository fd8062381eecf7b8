#pragma once

#include "monitor/eventlog/EventLog.h"
#include "monitor/job/JobState.h"
#include "monitor/outbound/OutboundRequest.h"
#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/MonitorSettings.h"
#include "monitor/settings/OutboundOptions.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AlertDispatcher;
class AlertPause;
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

    // The settings model as saved: where the lists' joined texts are rebuilt first, the next alert
    // reads them as shown; a save while the job runs may keep them as they are.
    enum class ListTexts { Rebuild, Keep };
    void saveSettings(ListTexts lists);

    // The keepers of the mail password and the tokens, for a face that lets the user set them.
    StorePasswordKeeper& Passwords() const { return *m_passwords; }
    StorePasswordKeeper& Tokens() const { return *m_tokens; }

    // What a face shows beyond the signals: the job's state and the outage in progress (`downSince` is
    // meaningless while the server is up), the pause, and the page checks' note.
    JobState state() const;
    bool serverDown() const;
    QDateTime downSince() const;
    bool paused() const;
    // "until 05:07:41 PM", "until resumed"; empty when not paused.
    QString pausedUntil() const;
    const QString& pageNote() const;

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
    // The desktop's autostart entry written or removed as the options say (the window's start at login).
    Result<void> applyStartAtLogin();
    // The site and its options as an exported file describes them.
    ExportSite exportSite() const;
    // The event log's start entry, and its closing entry (after the line of an outage whose channels
    // are still answering).
    void writeStartEntry();
    void writeClosingEntry();
    // The event log made empty from a menu; an existing one is left as it is.
    Result<EventLog::Creation> createEventLog();

signals:
    // What the job reports: its state, whether it runs, whether the settings may be edited, the
    // caption and picture of the window, a repaint of its colours, a save of the settings, and a text
    // it corrected ("1" for a number of minutes below one).
    void stateChanged(JobState state);
    void runningChanged(bool running);
    void settingsEnabled(bool enabled);
    void captionChanged(const QString& caption);
    void pictureChanged(WindowPicture picture);
    void repaintNeeded();
    void settingsToSave();
    void checkMinutesCorrected(const QString& text);
    // The probe's interval was no number of minutes and is now this one.
    void intervalCorrected(const QString& text);
    // The alarm started sounding, or stopped (so it can be silenced, or no longer).
    void alarmSounding(bool on);
    // Alerts were paused, or resumed.
    void pauseChanged(bool paused);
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
