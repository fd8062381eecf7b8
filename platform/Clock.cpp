/*
 * Keeps one process-wide clock pointer, the system clock until SetClock swaps it, through which
 * callers read the time.
 */
#include "Clock.h"

#include <QElapsedTimer>

QDateTime SystemClock::Now() const
{
    QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    // Drops the milliseconds: 09:05:07.830 becomes 09:05:07.
    now.setTime(QTime(t.hour(), t.minute(), t.second()));
    return now;
}

int64_t SystemClock::InstantMs() const
{
    // The first call starts the timer, so only differences between readings mean anything.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

TestClock::TestClock(QDateTime start) : m_now(std::move(start)) {}

namespace
{
SystemClock systemClock;
Clock* active = &systemClock;
} // namespace

Clock& CurrentClock()
{
    return *active;
}

void SetClock(Clock* clock)
{
    active = clock ? clock : &systemClock;
}

QDateTime ZeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0));
}
