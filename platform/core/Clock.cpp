#include "platform/core/Clock.h"

#include "platform/core/DueTimer.h"

#include <QElapsedTimer>

QDateTime SystemClock::Now() const
{
    // The check tick reads the clock twenty times a second, and every local-time lookup means a
    // time-zone lookup: the local offset is taken once a minute (offsets only change on whole
    // minutes) and the time is handed out with that fixed offset, which compares and adds cheaply.
    const qint64 secs = QDateTime::currentSecsSinceEpoch();
    if (secs / 60 != m_offsetMinute) {
        m_offsetMinute = secs / 60;
        m_offsetSeconds = QDateTime::fromSecsSinceEpoch(secs).offsetFromUtc();
    }
    return QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, m_offsetSeconds);
}

int64_t SystemClock::InstantMs() const
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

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
