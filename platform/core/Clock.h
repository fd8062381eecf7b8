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

Clock& CurrentClock();
// nullptr puts the system clock back. The clock is not owned.
void SetClock(Clock* clock);

// The zero date-time, which means "never": any interval counted from it has elapsed.
QDateTime ZeroDate();
