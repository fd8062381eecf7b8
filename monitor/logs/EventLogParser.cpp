/*
 * Turns one line of the event log into a record or refuses it. A create-date line is tried first;
 * any other line must open with a date and time and go on with a known event text. A refused line
 * leaves the caller's record untouched.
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
    return size_t(end - p) >= n && std::memcmp(p, text, n) == 0;
}

// The outcome an alert's response text names, after the event text's padding.
AlertOutcome alertOutcome(const char* p, const char* end)
{
    // Blanks are dropped on both sides because padding and response run together: "-WebServer is
    // down" has 18 characters, so one blank of padding and three of the response stand before
    // "Alert sent".
    p = SkipBlanks(p, end);
    for (const EventLogText::AlertResponse& response : EventLogText::kAlertResponses) {
        const char* text = response.text;
        while (*text == ' ')
            ++text;
        if (startsWith(p, end, text))
            return response.outcome;
    }
    return AlertOutcome::Sent;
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
        // The alert field keeps whatever the caller passed in.
        out.code = kLogCreated;
        out.time = mapper.ToEpoch(stamp);
        return true;
    }
    if (!ReadEntryHead(p, end, stamp, &mapper.dates))
        return false;
    // The first match wins, so a head that begins with another head's text must stand before it.
    for (const EventLogText::EventHead& head : EventLogText::kEventHeads) {
        if (startsWith(p, end, head.text)) {
            out.code = head.code;
            out.time = mapper.ToEpoch(stamp);
            out.alert =
                head.code == kServerDown ? alertOutcome(p + std::strlen(head.text), end) : AlertOutcome::Sent;
            return true;
        }
    }
    return false;
}

} // namespace LogLines
