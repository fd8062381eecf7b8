#pragma once

#include "monitor/logs/LogEvent.h"
#include "monitor/logs/LogStamp.h"

namespace LogLines
{

// One line of the event log that a reader needs: an entry with its code (1 to 7), or the head of a
// header block (kLogCreated), which says when the log was created.
struct EventRecord {
    qint64 time = 0; // seconds since the epoch
    LogEvent code = kLogCreated;
    // Code 4 only: what became of the outage's alert, by the entry's response text.
    AlertOutcome alert = AlertOutcome::Sent;
};

// Reads one line of Tavisent.log (without its line end): a "* Create Date:" line or an entry. Of the
// response text only code 4's is read, for its alert's outcome; an unknown one counts as sent. Any
// other line is refused.
bool ParseEventLine(const char* begin, const char* end, LocalTimeMapper& mapper, EventRecord& out);

} // namespace LogLines
