#pragma once

#include <QDateTime>
#include <cstdint>

// All time the program reads goes through one clock, so tests can move it by hand.
class Clock
{
public:
    virtual ~Clock() = default;
    // The current local date-time, whole seconds.
    virtual QDateTime Now() const = 0;
    // A monotonic instant in milliseconds, for measuring durations.
    virtual int64_t InstantMs() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime Now() const override;
    int64_t InstantMs() const override;

private:
    mutable qint64 m_offsetMinute = -1;
    mutable int m_offsetSeconds = 0;
};

class TestClock final : public Clock
{
public:
    explicit TestClock(QDateTime start = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)));
    QDateTime Now() const override { return m_now; }
    int64_t InstantMs() const override { return m_instantMs; }
    void Set(const QDateTime& now) { m_now = now; }
    // Sets the clock as the user or a time service sets the wall clock: the timers sleeping until
    // a moment of it wake at once, as the kernel wakes them.
    void Jump(const QDateTime& now);
    void AdvanceSeconds(int64_t s)
    {
        m_now = m_now.addSecs(s);
        m_instantMs += s * 1000;
    }
    void AdvanceMs(int64_t ms)
    {
        m_instantMs += ms;
        m_now = m_now.addMSecs(ms);
    }

private:
    QDateTime m_now;
    int64_t m_instantMs = 1'000'000;
};

Clock& CurrentClock();
// nullptr puts the system clock back. The clock is not owned.
void SetClock(Clock* clock);

// The zero date-time, which means "never": any interval counted from it has elapsed.
QDateTime ZeroDate();
