/*
 * Compares rounded seconds, and inverts that rounding to find when a wait expires.
 */
#include "mail/WaitLimit.h"

namespace WaitLimit
{

int64_t RoundedSeconds(int64_t ms)
{
    int64_t q = ms / 1000;
    int64_t r = ms % 1000;
    // Division truncates toward zero; this floors it: -1 becomes q -1, r 999.
    if (r < 0) {
        r += 1000;
        --q;
    }
    if (r > 500 || (r == 500 && (q % 2) != 0))
        ++q;
    return q;
}

bool TimedOut(int64_t startMs, int64_t nowMs, int32_t limitSeconds)
{
    return RoundedSeconds(nowMs) - RoundedSeconds(startMs) > limitSeconds;
}

int64_t MsUntilTimeout(int64_t startMs, int64_t nowMs, int32_t limitSeconds)
{
    // The first instant whose rounded second is round(start) + limit + 1.
    const int64_t target = RoundedSeconds(startMs) + limitSeconds + 1;
    // A half rounds to even: target 52 starts at 51500, but 51 at 50501.
    const int64_t firstMs = target * 1000 - ((target % 2 == 0) ? 500 : 499);
    return firstMs > nowMs ? firstMs - nowMs : 0;
}

} // namespace WaitLimit
