#include "monitor/rules/TickSchedule.h"

#include "platform/core/Clock.h"

#include <algorithm>

namespace TickSchedule
{

int MsIntoSecond()
{
    // The system clock hands out whole seconds; the fraction comes from the wall clock itself. A
    // test clock carries its own milliseconds.
    if (dynamic_cast<const SystemClock*>(&CurrentClock()) != nullptr)
        return int(QDateTime::currentMSecsSinceEpoch() % 1000);
    return CurrentClock().Now().time().msec();
}

Instant ReadInstant()
{
    if (dynamic_cast<const SystemClock*>(&CurrentClock()) != nullptr) {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        return {QDateTime::fromSecsSinceEpoch(ms / 1000), int(ms % 1000)};
    }
    const QDateTime now = CurrentClock().Now();
    return {now, now.time().msec()};
}

int64_t MsUntilDue(const QDateTime& last, int64_t intervalSeconds, const QDateTime& now, int msIntoSecond)
{
    // Due once the whole-second clock reads last + interval + 1 s.
    const int64_t dueSecond = last.toSecsSinceEpoch() + intervalSeconds + 1;
    const int64_t secondsLeft = dueSecond - now.toSecsSinceEpoch();
    if (secondsLeft <= 0)
        return 0;
    return secondsLeft * 1000 - msIntoSecond + kLandingMs;
}

int ArmMs(int64_t msUntilDue)
{
    return int(std::clamp<int64_t>(msUntilDue, 0, kLongestArmMs));
}

int MsUntilNextSecond(int msIntoSecond)
{
    return int(1000 - std::clamp(msIntoSecond, 0, 999) + kLandingMs);
}

int64_t MsUntilNextDay(const QDateTime& now, int msIntoSecond)
{
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), now.timeSpec(), now.offsetFromUtc());
    return (now.secsTo(midnight)) * 1000 - msIntoSecond + kLandingMs;
}

} // namespace TickSchedule
