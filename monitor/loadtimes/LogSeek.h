#pragma once

#include "monitor/loadtimes/LogLines.h"

#include <QtGlobal>

namespace LoadTimes
{

// The time of one line of a log, when the line has one.
using LineTime = bool (*)(const char* begin, const char* end, LocalTimeMapper& mapper, qint64& time);

// Reads up to `want` bytes at `at`, across interruptions; returns how many it read.
qint64 ReadAt(int fd, char* into, qint64 want, qint64 at);
// The end of a line's text without its CR, given the line without its LF.
const char* LineEnd(const char* begin, const char* end);

// In a log written in time order, the start of a line at most a few kilobytes before the first line
// of `from` or later, found with a few reads (a binary search over the file's bytes), so that a
// recent range does not read years of lines. The top of the file when `from` lies before its first
// line; the end when every line is older. A line the search meets out of time order (the clock
// was set back) makes it the top of the file: the range is then read whole.
qint64 SeekTime(int fd, qint64 size, qint64 from, LineTime timeOf);

// The time of the first line at or after `pos` (a line start) that has one, within a few dozen
// kilobytes.
bool FirstTime(int fd, qint64 size, qint64 pos, LineTime timeOf, qint64& time);

// The time of the last line of the file that has one, read backwards from its end; false when none
// has within the last megabyte.
bool LastTime(int fd, qint64 size, LineTime timeOf, qint64& time);

} // namespace LoadTimes
