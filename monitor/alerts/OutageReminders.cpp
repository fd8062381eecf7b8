/*
 * Drives repeat alerts for one outage from a single-shot timer and the pause's signals.
 * OutageBegan starts the schedule, Tick sends what is due and arm() sets the next wake-up, until
 * OutageEnded clears it all. Two flags carry a pause across these calls: m_pausedThrough keeps the
 * timer at rest, and m_alertHeld decides which alert the pause's end sends.
 */
#include "monitor/alerts/OutageReminders.h"

#include "monitor/alerts/AlertDispatcher.h"
#include "monitor/alerts/AlertPause.h"
#include "monitor/rules/TickSchedule.h"
#include "monitor/settings/AlertOptions.h"
#include "platform/core/Clock.h"

#include <QTimer>

OutageReminders::OutageReminders(AlertDispatcher& alerts, AlertPause& pause, const AlertOptions& options,
                                 QObject* parent)
    : QObject(parent), m_alerts(alerts), m_pause(pause), m_options(options)
{
    setObjectName(QStringLiteral("OutageReminders"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("ReminderTimer"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &OutageReminders::Tick);
    connect(&m_pause, &AlertPause::changed, this, &OutageReminders::pauseChanged);
    connect(&m_pause, &AlertPause::ended, this, &OutageReminders::pauseEnded);
    m_schedule.SetMinutes(m_options.RemindMinutes);
}

void OutageReminders::OptionsChanged()
{
    m_schedule.SetMinutes(m_options.RemindMinutes);
    arm();
}

void OutageReminders::OutageBegan()
{
    if (m_inOutage)
        return;
    m_inOutage = true;
    // An outage that begins during a pause sets both flags; one already running when a pause
    // starts gets only m_pausedThrough, in pauseChanged.
    m_alertHeld = m_pause.Paused();
    m_pausedThrough = m_alertHeld;
    m_schedule.Begin(CurrentClock().Now());
    arm();
}

void OutageReminders::OutageEnded()
{
    m_inOutage = false;
    m_alertHeld = false;
    m_pausedThrough = false;
    m_schedule.End();
    m_timer->stop();
}

void OutageReminders::Tick()
{
    if (!m_inOutage)
        return;
    // During a pause nothing is sent and nothing is counted: its end sends the one alert owed.
    if (!m_pausedThrough) {
        // Take gives 0 when the timer fires before the reminder is due; nothing is sent then, and
        // arm() waits again.
        if (const int n = m_schedule.Take(CurrentClock().Now()))
            m_alerts.SendAgain(n);
    }
    arm();
}

void OutageReminders::pauseChanged()
{
    if (m_inOutage && m_pause.Paused()) {
        m_pausedThrough = true;
        m_timer->stop();
    }
}

void OutageReminders::pauseEnded()
{
    if (!m_inOutage || !m_pausedThrough)
        return;
    m_pausedThrough = false;
    const QDateTime now = CurrentClock().Now();
    if (m_alertHeld) {
        // Nobody heard of this outage yet: its own alert goes out now.
        m_alertHeld = false;
        // With 10 minutes set, an outage held at 12:00 and released at 12:07 has its first
        // reminder due at 12:17.
        m_schedule.Restart(now);
        m_alerts.SendAgain(0);
    } else {
        // After two reminders this one goes out as number 3.
        m_alerts.SendAgain(m_schedule.Again(now));
    }
    arm();
}

void OutageReminders::arm()
{
    m_timer->stop();
    const QDateTime due = m_schedule.NextDue();
    // While a pause lasts the timer rests: the pause's end sends what is owed and arms it again.
    if (!m_inOutage || m_pausedThrough || !due.isValid())
        return;
    const TickSchedule::Instant at = TickSchedule::ReadInstant();
    m_timer->start(TickSchedule::ArmMs(TickSchedule::MsUntilDue(due, -1, at.now, at.msIntoSecond)));
}
