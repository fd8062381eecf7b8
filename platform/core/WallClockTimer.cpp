#include "platform/core/WallClockTimer.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/timerfd.h>
#include <unistd.h>

WallClockTimer::WallClockTimer(QObject* parent) : QObject(parent)
{
    m_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WallClockTimer::readable);
}

WallClockTimer::~WallClockTimer()
{
    if (m_fd >= 0) {
        delete m_notifier;
        ::close(m_fd);
    }
}

bool WallClockTimer::ArmAt(int64_t epochMs)
{
    if (m_fd < 0)
        return false;
    // A zero expiry would disarm: the earliest moment is the first millisecond of 1970.
    const int64_t ms = epochMs > 0 ? epochMs : 1;
    itimerspec due{};
    due.it_value.tv_sec = time_t(ms / 1000);
    due.it_value.tv_nsec = long(ms % 1000) * 1'000'000L;
    if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &due, nullptr) != 0) {
        // The clock was set between reading it and arming: the moment must be worked out again.
        if (errno == ECANCELED) {
            m_armed = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_armed) {
                        m_armed = false;
                        emit fired(true);
                    }
                },
                Qt::QueuedConnection);
            return true;
        }
        m_armed = false;
        return false;
    }
    m_armed = true;
    return true;
}

void WallClockTimer::Disarm()
{
    m_armed = false;
    if (m_fd < 0)
        return;
    const itimerspec off{};
    timerfd_settime(m_fd, 0, &off, nullptr);
}

void WallClockTimer::readable()
{
    uint64_t expirations = 0;
    const ssize_t n = ::read(m_fd, &expirations, sizeof expirations);
    const bool clockSet = n < 0 && errno == ECANCELED;
    if (n < 0 && !clockSet)
        return; // nothing to read after all (a disarm raced the notice)
    if (!m_armed)
        return;
    m_armed = false;
    emit fired(clockSet);
}
