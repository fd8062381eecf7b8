#pragma once

#include <QDateTime>
#include <cstdint>

// When the job's timers must next wake. A check or a probe falls due at the first moment the
// whole-second clock reads past `last` plus the interval; instead of polling for that moment, the
// timer is armed for it.
namespace TickSchedule
{

// A plain timer (a test clock's) armed for a moment further away wakes after this long anyway and
// is armed again; the timers on the real-time clock wake at once when the clock is set.
constexpr int64_t kLongestArmMs = 60'000;
// Woken this much after the second has turned, the whole-second clock already reads the new second.
constexpr int64_t kLandingMs = 3;

// How far the wall clock is into its current second, 0 to 999.
int MsIntoSecond();

// The whole-second clock and how far the wall clock is into that second, from one reading, so a
// second that turns between two readings cannot put an arming a whole second out.
struct Instant {
    QDateTime now;
    int msIntoSecond;
};
Instant ReadInstant();

// Milliseconds from now until the whole-second clock first reads a moment strictly later than
// `last` plus `intervalSeconds`: 0 when that is so already. `now` is the whole-second clock,
// `msIntoSecond` how far the wall clock is into that second.
int64_t MsUntilDue(const QDateTime& last, int64_t intervalSeconds, const QDateTime& now, int msIntoSecond);

// What to arm a timer with for that moment: never longer than kLongestArmMs.
int ArmMs(int64_t msUntilDue);

// Milliseconds until the next whole second, landed just after it.
int MsUntilNextSecond(int msIntoSecond);

// Milliseconds until just after the next local midnight, when the date panel must change.
int64_t MsUntilNextDay(const QDateTime& now, int msIntoSecond);

} // namespace TickSchedule
