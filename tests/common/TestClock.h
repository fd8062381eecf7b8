#pragma once

#include "platform/core/Clock.h"
#include "platform/core/DueTimer.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdint>

// A clock the tests move by hand; the product only knows the Clock it is given.
class TestClock final : public Clock
{
public:
    explicit TestClock(QDateTime start = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)))
        : m_now(std::move(start))
    {
    }
    QDateTime Now() const override { return m_now; }
    int64_t InstantMs() const override { return m_instantMs; }
    void Set(const QDateTime& now) { m_now = now; }
    // Sets the clock as the user or a time service sets the wall clock: the timers sleeping until
    // a moment of it wake at once, as the kernel wakes them.
    void Jump(const QDateTime& now)
    {
        m_now = now;
        NoticeClockSet();
    }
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
