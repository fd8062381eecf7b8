#include "platform/core/DueTimer.h"

#include "platform/core/Clock.h"
#include "platform/core/WallClockTimer.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace
{
// Timers live on the program's main thread, as its parts do.
std::vector<DueTimer*>& allTimers()
{
    static std::vector<DueTimer*> timers;
    return timers;
}

bool onSystemClock()
{
    return dynamic_cast<const SystemClock*>(&CurrentClock()) != nullptr;
}
} // namespace

DueTimer::DueTimer(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name + QStringLiteral("_due"));
    // Precise, because a coarse timer may land a twentieth of its interval late.
    m_plain = new QTimer(this);
    m_plain->setObjectName(name);
    m_plain->setTimerType(Qt::PreciseTimer);
    connect(m_plain, &QTimer::timeout, this, &DueTimer::wake);
    allTimers().push_back(this);
}

DueTimer::~DueTimer()
{
    auto& timers = allTimers();
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void DueTimer::Start(int64_t msUntilDue)
{
    m_active = true;
    m_lastMs = std::max<int64_t>(0, msUntilDue);
    if (onSystemClock()) {
        if (!m_wall) {
            m_wall = new WallClockTimer(this);
            connect(m_wall, &WallClockTimer::fired, this, &DueTimer::wake);
        }
        if (m_wall->ArmAt(QDateTime::currentMSecsSinceEpoch() + m_lastMs)) {
            m_onWall = true;
            m_plain->stop();
            return;
        }
    }
    if (m_wall)
        m_wall->Disarm();
    m_onWall = false;
    m_plain->start(int(std::min(m_lastMs, kLongestPlainMs)));
}

void DueTimer::Stop()
{
    m_active = false;
    m_plain->stop();
    if (m_wall)
        m_wall->Disarm();
}

void DueTimer::wake()
{
    if (!m_active)
        return;
    emit timeout();
    // An owner that did not arm it again finds it armed as a repeating timer would be.
    if (m_active && m_onWall && !m_wall->Armed())
        Start(std::max<int64_t>(m_lastMs, 1));
}

void NoticeClockSet()
{
    for (DueTimer* timer : allTimers()) {
        if (!timer->m_active)
            continue;
        QMetaObject::invokeMethod(
            timer,
            [t = QPointer<DueTimer>(timer)] {
                if (t)
                    t->wake();
            },
            Qt::QueuedConnection);
    }
}
