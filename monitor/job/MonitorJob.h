#pragma once

#include "monitor/job/CheckRules.h"
#include "monitor/job/JobState.h"
#include "monitor/job/MonitorSurface.h"
#include "monitor/job/OutageFacts.h"
#include "monitor/job/PageChecks.h"
#include "monitor/rules/AlertReason.h"
#include "monitor/settings/MonitorSettings.h"
#include "platform/core/Result.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DueTimer;
class IInet;

// The monitoring job: Start and Stop, the timed checks through the transfer control, and the
// decision from each outcome whether the server is up or down. It owns the monitor's state and
// tells the window what to show through its signals, in the order the user sees them happen; its
// boxes go through the surface.
class MonitorJob : public QObject, public OutageFacts
{
    Q_OBJECT

public:
    // The job reads the watched address, the minutes between checks (which it corrects to "1" below
    // one) and the minutes to wait after a failure from `settings`.
    MonitorJob(MonitorSettings& settings, MonitorSurface& surface, QObject* parent = nullptr);
    ~MonitorJob() override;

    // Monitoring begins: the settings are locked, the first check goes out at once.
    void start();
    // Monitoring ends (refused with a box during an alert): the settings are free again.
    void stop();
    // One check now, whether or not monitoring runs.
    void checkNow();
    // The check tick: starts a check when N minutes and one second have passed since the last.
    void Timer1_Timer();
    // Every state the transfer control reports.
    void Inet1_StateChanged(int16_t State);

    JobState State() const { return m_state; }
    bool Running() const;
    bool ServerDown() const { return m_serverDown; }
    QDateTime LastCheck() const { return LastCheckTime; }
    // When the outage in progress was detected; meaningless while the server is up.
    QDateTime DownSince() const { return m_downSince; }
    // The transfer control, once the first check has loaded it.
    IInet* TransferControl() const { return Inet1.get(); }
    // Which outcomes count as down; the defaults are the monitor's own.
    void SetRules(const CheckRules& rules) { m_rules = rules; }
    // What a check looks at beyond the answer: content, certificate, speed. All off as they come.
    void SetPageChecks(const PageCheckRules& rules) { m_pageChecks.SetRules(rules); }
    // Why the last check that failed over its page or certificate failed; empty otherwise.
    QString PageReason() const { return m_lastEnd.page; }
    // What the page checks have to say now (a certificate about to end); empty when nothing.
    const QString& PageNote() const { return m_pageNote; }
    // How the last finished request ended, for the reason an alert gives.
    const AlertReason::CheckEnd& LastCheckEnd() const override { return m_lastEnd; }
    // The moment the event log's entry of an outage stands for, so that the log tells the outage's
    // length as the recovery mail does: the first failed check for the outage (code 4, written only
    // once the alerts have gone out), the first answer for its end (code 5). Invalid for the other
    // codes: their entries take the clock as they are written.
    QDateTime StampOf(int16_t code) const override;

signals:
    // The minutes between checks were below one and are now this.
    void checkMinutesCorrected(const QString& text);
    void stateChanged(JobState state);
    // The settings boxes are locked while a job runs.
    void settingsEnabled(bool enabled);
    void captionChanged(const QString& caption);
    void pictureChanged(WindowPicture picture);
    // The background's colour follows ServerDown.
    void repaintNeeded();
    // An event for the event log.
    void logEvent(int16_t code); // a LogEvent code
    // The first failure of an outage: the alerts go out before anything else happens.
    void alertNeeded();
    void alarmSwitched(bool on);
    void probeSwitched(bool on);
    // The probe's interval counts from zero again.
    void probeForgotten();
    // Start runs the probe's tick once, as it runs the check tick.
    void probeTickNeeded();
    // What the user typed is written to disk at Start.
    void settingsToSave();
    // A job runs (Start offered while none does), told where the buttons change.
    void runningChanged(bool running);
    // The outage is over; it lasted this long, from its first failure to the first answer.
    void recovered(int64_t outageSeconds);
    // A warning to send (a certificate about to end, slow answers): no outage, nothing else changes.
    void warningNeeded(const QString& detail);
    // What the window and the tray say beside the state ("certificate ends in 3 days"), and the same
    // in a few characters for a narrow panel ("cert: 3 d"); empty: nothing.
    void pageNoteChanged(const QString& note, const QString& brief);
    // Every check that ended: whether it is no failure under the outage rules (a time-out not counted
    // as down is none), how long the request took, and the words for its outcome: "200 OK", or the
    // reason an alert gives for a failure. Told before the check's outcome is acted on.
    void checkEnded(bool up, qint64 milliseconds, const QString& message);

private:
    void setState(JobState state);
    void singleCheck(bool mayRepeat);
    // Fails with the control's number and words when it refused the request, which the person is
    // told; a failure without a number came from below the control and is for the terminal only.
    Result<void> startRequest();
    void armCheckTick();
    void loadTransferControl();
    void serverAnswered();
    void serverUnreachable();
    void nameNotResolved();

    MonitorSettings& m_settings;
    MonitorSurface& m_surface;
    DueTimer* Timer1 = nullptr;
    std::unique_ptr<IInet> Inet1;
    QDateTime LastCheckTime;
    bool m_serverDown = false;
    JobState m_state = JobState::Idle;
    CheckRules m_rules;
    int m_failuresInARow = 0;
    PageChecks m_pageChecks;
    QString m_pageNote;
    AlertReason::CheckEnd m_lastEnd;
    QElapsedTimer m_checkClock;
    // Two moments, not one: a new run of failures (after an answer that came while an outage's alert
    // was going out, or after a restart that left the site down) starts again, while the outage
    // already declared keeps its own first failed check.
    QDateTime m_downSince;    // the first failed check of the outage under way
    QDateTime m_firstFailure; // the first of the failures in a row, declared an outage or not yet
    QDateTime m_answeredAt;   // the answer that ended the last outage
    int m_alertsUnderWay = 0; // the alerts of this job's outage being sent (they wait inside)
};
