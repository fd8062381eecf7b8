#pragma once

#include <QDateTime>

// When the reminders of an outage fall due: every N minutes after the last alert that went out about
// it, numbered 1, 2, 3, ... for the outage. No minutes, no reminders. Whole seconds, on the clock the
// caller reads, so a test moves it by hand.
class ReminderSchedule
{
public:
    // 0 (or less) switches reminders off; a change applies from the last alert on.
    void SetMinutes(int minutes);
    int Minutes() const { return m_minutes; }

    // The outage's first alert went out (or was held back) at `at`: the count starts again.
    void Begin(const QDateTime& at);
    // Another alert about the outage went out at `at`: the next reminder counts from there.
    void Restart(const QDateTime& at);
    // The outage is over (the site answered, or the job was stopped): no more reminders.
    void End();
    bool Running() const { return m_running; }

    // When the next reminder falls due; invalid when none will.
    QDateTime NextDue() const;
    // The number of the reminder due at `now`, counted as sent; 0 when none is due. Reminders missed
    // while the machine slept are not made up: one goes out and the next keeps the cadence.
    int Take(const QDateTime& now);
    // One reminder off the cadence, now (at the end of a pause): counted, and the cadence counts from it.
    int Again(const QDateTime& now);
    // How many reminders of this outage went out.
    int Sent() const { return m_sent; }

private:
    int m_minutes = 0;
    bool m_running = false;
    QDateTime m_last;
    int m_sent = 0;
};
