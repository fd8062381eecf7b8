#pragma once

#include <cstdint>

// The session's wait limit on a clock read in milliseconds and counted, like the original, in whole
// seconds rounded to the nearest (halves to the even neighbour): a wait has timed out once
// round(now) - round(start) exceeds the limit.
namespace WaitLimit
{
int64_t RoundedSeconds(int64_t ms);
bool TimedOut(int64_t startMs, int64_t nowMs, int32_t limitSeconds);
// Milliseconds from now until TimedOut first holds (0 when it already does).
int64_t MsUntilTimeout(int64_t startMs, int64_t nowMs, int32_t limitSeconds);
} // namespace WaitLimit
