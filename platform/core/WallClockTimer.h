#pragma once

#include <QObject>
#include <cstdint>

class QSocketNotifier;

// A one-shot timer for a moment of the wall clock. It sleeps on the real-time clock with an
// absolute expiry, which the kernel ends early whenever the clock is set (by hand, by a time
// service stepping it, or on resume from suspend), so a moment that has come meanwhile is not
// waited for on a clock that stood still or ran behind.
class WallClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit WallClockTimer(QObject* parent = nullptr);
    ~WallClockTimer() override;

    // Whether the kernel offers such a timer here; without one ArmAt always fails.
    bool Usable() const { return m_fd >= 0; }
    // Wakes when the real-time clock reads `epochMs` (milliseconds since 1970 UTC), at once for a
    // moment already past. False when the timer cannot be armed.
    bool ArmAt(int64_t epochMs);
    void Disarm();
    bool Armed() const { return m_armed; }

signals:
    // The moment came, or (clockSet) the wall clock was set before it did.
    void fired(bool clockSet);

private:
    void readable();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    bool m_armed = false;
};
