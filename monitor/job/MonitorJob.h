#pragma once

#include "CheckRules.h"
#include "JobState.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class DueTimer;
class IInet;

// What the job reads of the window: the watched address, the minutes between checks (which it
// corrects to "1" below one) and the minutes to wait after a failure.
struct JobInputs {
    std::function<QString()> address;
    std::function<QString()> checkMinutes;
    std::function<void(const QString&)> setCheckMinutes;
    std::function<QString()> failMinutes;
};

// The monitoring job: Start and Stop, the timed checks through the transfer control, and the
// decision from each outcome whether the server is up or down. It owns the monitor's state and
// tells the window what to show through its signals, in the order the user sees them happen.
class MonitorJob : public QObject
{
    Q_OBJECT

public:
    explicit MonitorJob(JobInputs inputs, QObject* parent = nullptr);
    ~MonitorJob() override;

    // 0 Start, 1 Stop, 2 a single check.
    void Command1_Click(int16_t Index);
    // The check tick: starts a check when N minutes and one second have passed since the last.
    void Timer1_Timer();
    // Every state the transfer control reports.
    void Inet1_StateChanged(int16_t State);

    JobState State() const { return m_state; }
    bool Running() const;
    bool ServerDown() const { return m_serverDown; }
    QDateTime LastCheck() const { return LastCheckTime; }
    // The transfer control, once the first check has loaded it.
    IInet* TransferControl() const { return Inet1.get(); }
    // Which outcomes count as down; the defaults are the monitor's own.
    void SetRules(const CheckRules& rules) { m_rules = rules; }

signals:
    void stateChanged(JobState state);
    // The settings boxes are locked while a job runs.
    void settingsEnabled(bool enabled);
    void captionChanged(const QString& caption);
    void pictureChanged(WindowPicture picture);
    // The background's colour follows ServerDown.
    void repaintNeeded();
    // An event for the event log.
    void logEvent(int16_t code);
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

private:
    void setState(JobState state);
    void singleCheck(bool mayRepeat);
    void armCheckTick();
    void loadTransferControl();
    void serverAnswered();
    void serverUnreachable();
    void nameNotResolved();

    JobInputs m_inputs;
    DueTimer* Timer1 = nullptr;
    std::unique_ptr<IInet> Inet1;
    QDateTime LastCheckTime;
    bool m_serverDown = false;
    JobState m_state = JobState::Idle;
    CheckRules m_rules;
    int m_failuresInARow = 0;
    QDateTime m_downSince;
};
