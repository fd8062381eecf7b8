#pragma once

#include "monitor/loadtimes/LogRecords.h"
#include "monitor/rules/OutageRules.h"

#include <span>
#include <vector>

namespace LoadTimes
{

struct Interval {
    qint64 start = 0;
    qint64 end = 0;       // not before start
    bool ongoing = false; // still open at the end of the log: it lasts until now
    // An outage that the log shows in two pieces, because the log was deleted and created again
    // while the server was down: the second piece continues the first one, is the same outage,
    // and the outage's length runs from the first piece's start (`origin`).
    bool continues = false;
    qint64 origin = 0;
    // For an outage: its alert was held back by a pause ("Alert paused"), so nobody was told.
    bool alertHeld = false;
    // For an outage: from its first failed check (the "WebServer is down" entry's time) to the
    // first answer, told as the recovery mail tells it.
    qint64 Length() const { return OutageRules::OutageSeconds(origin, end); }
};

// The jobs (time monitored) and the outages within them, in the log's order.
struct Timeline {
    std::vector<Interval> jobs;
    std::vector<Interval> outages;
};

// Reads the events in the log's order (the order in which they happened, even where the clock was
// set back) into jobs and outages. A job runs from "Testing begins" to "Testing stopped", "WebName
// not resolved" or "Application closed"; an outage from "WebServer is down" to "WebServer is up" or
// the end of its job. Where events were lost (the log deleted and created again, the program ended
// without its closing entry) nothing is counted that the log does not show: an open job ends at the
// last event before the gap, and a job or outage the new log finds under way counts from the log's
// creation. What is still open at the end lasts until now.
Timeline BuildTimeline(std::span<const EventRecord> events, qint64 now);

// Tavisent.log as it stands: header blocks (the first at the top, one more wherever the log was
// deleted and created again, with either variant of the column-title line), then one entry a line.
// Lines of any other shape are passed over.
class EventHistory
{
public:
    explicit EventHistory(const QString& path);

    // Reads what the file gained. Returns true when the events may have changed.
    bool Refresh() { return m_log.Refresh(); }
    // In the log's order.
    std::span<const EventRecord> Events() const { return m_log.Records(); }
    const AppendingLog& File() const { return m_log.File(); }

private:
    LogRecords<EventRecord> m_log;
};

} // namespace LoadTimes
