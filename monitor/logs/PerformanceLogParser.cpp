#include "monitor/logs/PerformanceLogParser.h"

namespace LogLines
{

namespace
{
// The longest load time taken for one: 9 digits (over eleven days) still fit the field's type.
constexpr int kMaxDigits = 9;
} // namespace

bool ParseProbeLine(const char* begin, const char* end, LocalTimeMapper& mapper, LoadSample& out)
{
    const char* p = begin;
    Stamp stamp;
    if (!ReadEntryHead(p, end, stamp, &mapper.dates))
        return false;
    qint32 ms = 0;
    int n = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p, ++n) {
        if (n == kMaxDigits)
            return false;
        ms = ms * 10 + (*p - '0');
    }
    if (n == 0 || (p != end && *p != ' '))
        return false;
    out.time = mapper.ToEpoch(stamp);
    out.ms = ms;
    return true;
}

bool ProbeLineTime(const char* begin, const char* end, LocalTimeMapper& mapper, qint64& time)
{
    LoadSample s;
    if (!ParseProbeLine(begin, end, mapper, s))
        return false;
    time = s.time;
    return true;
}

} // namespace LogLines
