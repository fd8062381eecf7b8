#pragma once

#include "monitor/alerts/ReminderSchedule.h"

#include <QObject>

class AlertDispatcher;
class AlertPause;
struct AlertOptions;
class QTimer;

// What follows an outage's first alert: a reminder over the same channels every N minutes while the
// site stays down, and, when a pause of the alerts ends with the outage still in progress, one alert
// then. Silencing the alarm stops none of this; the end of the outage (the site answers, the job is
// stopped) stops all of it.
class OutageReminders : public QObject
{
    Q_OBJECT

public:
    // The minutes between reminders are the options' RemindMinutes (0: none), read as the reminders
    // are made and again at OptionsChanged.
    OutageReminders(AlertDispatcher& alerts, AlertPause& pause, const AlertOptions& options,
                    QObject* parent = nullptr);

    // The options were changed: a new interval applies to the outage in progress, from its last alert.
    void OptionsChanged();
    // The outage's first alert has gone out, or was held back by a pause. Again during the same
    // outage: nothing.
    void OutageBegan();
    // The site answered, or the job ended: no more reminders.
    void OutageEnded();
    bool InOutage() const { return m_inOutage; }
    // When the next reminder is due; invalid when none will be.
    QDateTime NextDue() const { return m_schedule.NextDue(); }

    // The reminder timer: sends the reminder that is due (a test calls it after moving the clock).
    void Tick();

private:
    void pauseEnded();
    void pauseChanged();
    void arm();

    AlertDispatcher& m_alerts;
    AlertPause& m_pause;
    const AlertOptions& m_options;
    ReminderSchedule m_schedule;
    QTimer* m_timer = nullptr;
    bool m_inOutage = false;
    // The outage's own alert was held back by the pause.
    bool m_alertHeld = false;
    // The outage was in progress during a pause, so the pause's end owes one alert.
    bool m_pausedThrough = false;
};
