#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class QTimer;
class WallClockTimer;

// The timer a part sleeps on until a moment of the clock falls due: the next check, the next
// probe, the next second or day of the status panels. It keeps running, as a repeating timer does,
// until stopped; its owner arms it again at each wake-up.
//
// Under the system clock it sleeps on the real-time clock (WallClockTimer), so it also wakes at
// once when the clock is set or the machine resumes. Under a test clock it is a plain precise
// timer, named `name`, which a test finds and reads; the test clock's jumps wake it as the
// kernel's would.
class DueTimer : public QObject
{
    Q_OBJECT

public:
    DueTimer(const QString& name, QObject* parent);
    ~DueTimer() override;

    // Wakes when `msUntilDue` milliseconds of the clock have passed (0: at once).
    void Start(int64_t msUntilDue);
    void Stop();
    bool IsActive() const { return m_active; }

    // A plain timer armed for a moment further away wakes after this long anyway and is armed
    // again, so a wall clock set while it sleeps delays its owner by a minute at most.
    static constexpr int64_t kLongestPlainMs = 60'000;

signals:
    void timeout();

private:
    void wake();
    // Every DueTimer that runs, woken at once when the clock is set.
    friend void NoticeClockSet();

    QTimer* m_plain = nullptr;
    WallClockTimer* m_wall = nullptr;
    bool m_active = false;
    bool m_onWall = false;
    int64_t m_lastMs = 0;
};

// The wall clock was set, or the machine has resumed: every running DueTimer wakes at once (soon,
// from the event loop) and its owner reads the clock again.
void NoticeClockSet();
