/*
 * Derives each due moment from the time of the last alert and the interval, so a changed interval
 * takes effect without any stored moment to correct.
 */
#include "monitor/alerts/ReminderSchedule.h"

void ReminderSchedule::SetMinutes(int minutes)
{
    m_minutes = minutes > 0 ? minutes : 0;
}

void ReminderSchedule::Begin(const QDateTime& at)
{
    m_running = true;
    m_last = at;
    m_sent = 0;
}

void ReminderSchedule::Restart(const QDateTime& at)
{
    if (m_running)
        m_last = at;
}

void ReminderSchedule::End()
{
    m_running = false;
}

QDateTime ReminderSchedule::NextDue() const
{
    if (!m_running || m_minutes == 0)
        return {};
    return m_last.addSecs(int64_t(m_minutes) * 60);
}

int ReminderSchedule::Take(const QDateTime& now)
{
    const QDateTime due = NextDue();
    if (!due.isValid() || now < due)
        return 0;
    // Every 10 minutes, last alert 12:00, now 12:34: due was 12:10, 1440 s ago; 1440 / 600 gives 2
    // whole periods, so m_last becomes 12:30 and the next is due 12:40.
    const int64_t period = int64_t(m_minutes) * 60;
    // The last due moment of the cadence that is not after now.
    m_last = due.addSecs((due.secsTo(now) / period) * period);
    return ++m_sent;
}

int ReminderSchedule::Again(const QDateTime& now)
{
    Restart(now);
    return ++m_sent;
}
