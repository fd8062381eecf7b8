/*
 * Turns one event log line into a code and a time, trying the creation line first, then a dated
 * entry whose text must begin with one of the writer's event heads.
 */
#include "monitor/logs/EventLogParser.h"

#include <cstring>

namespace LogLines
{

namespace
{

constexpr char kCreateDate[] = "* Create Date:";

bool startsWith(const char* p, const char* end, const char* text)
{
    const size_t n = std::strlen(text);
    // The length is tested first, so the comparison cannot run past the line's end.
    return size_t(end - p) >= n && std::memcmp(p, text, n) == 0;
}

} // namespace

bool ParseEventLine(const char* begin, const char* end, LocalTimeMapper& mapper, EventRecord& out)
{
    const char* p = begin;
    Stamp stamp;
    if (startsWith(p, end, kCreateDate)) {
        p = SkipBlanks(p + std::strlen(kCreateDate), end);
        if (!ReadStamp(p, end, stamp))
            return false;
        out.code = kLogCreated;
        out.time = mapper.ToEpoch(stamp);
        return true;
    }
    if (!ReadEntryHead(p, end, stamp, &mapper.dates))
        return false;
    // No head is the beginning of another, so the table's order does not affect the match.
    for (const EventLogText::EventHead& head : EventLogText::kEventHeads) {
        if (startsWith(p, end, head.text)) {
            out.code = head.code;
            out.time = mapper.ToEpoch(stamp);
            return true;
        }
    }
    return false;
}

} // namespace LogLines
