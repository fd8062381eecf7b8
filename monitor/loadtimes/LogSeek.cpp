#include "monitor/loadtimes/LogSeek.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace LoadTimes
{

namespace
{

constexpr qint64 kWindow = 16 * 1024;  // read at each step of the search
constexpr qint64 kLookAhead = 1 << 16; // how far a step looks for a line with a time
constexpr qint64 kBackwards = 1 << 20; // how far back the last line with a time is looked for

struct TimedLine {
    qint64 start = 0;
    qint64 time = 0;
};

// The first whole line that starts after `pos` (or at it, at the top) and has a time, within the
// look-ahead.
bool firstTimedLine(int fd, qint64 size, qint64 pos, LineTime timeOf, TimedLine& out)
{
    const qint64 from = std::max<qint64>(0, pos - 1);
    std::vector<char> buf(size_t(std::min(kLookAhead, size - from)));
    const qint64 got = ReadAt(fd, buf.data(), qint64(buf.size()), from);
    const char* const begin = buf.data();
    const char* const end = begin + got;
    const char* p = begin;
    if (pos > 0) { // the byte before pos tells whether a line starts at pos
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!nl)
            return false;
        p = nl + 1;
    }
    LocalTimeMapper mapper;
    while (p != end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!nl && from + got < size)
            return false; // the line goes on beyond the look-ahead
        const char* stop = nl ? nl : end;
        if (timeOf(p, LineEnd(p, stop), mapper, out.time)) {
            out.start = from + (p - begin);
            return true;
        }
        if (!nl)
            return false;
        p = nl + 1;
    }
    return false;
}

} // namespace

qint64 ReadAt(int fd, char* into, qint64 want, qint64 at)
{
    qint64 got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd, into + got, size_t(want - got), at + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

const char* LineEnd(const char* begin, const char* end)
{
    return (end != begin && end[-1] == '\r') ? end - 1 : end;
}

qint64 SeekTime(int fd, qint64 size, qint64 from, LineTime timeOf)
{
    // The search holds only for a log in time order. Every line it looks at, and the first and one of
    // the last, must be in that order; one that is not (the clock was set back) means the lines of
    // the range may lie anywhere, and the file is read whole.
    std::vector<TimedLine> seen;
    TimedLine edge;
    if (firstTimedLine(fd, size, 0, timeOf, edge))
        seen.push_back(edge);
    if (size > kWindow && firstTimedLine(fd, size, size - kWindow, timeOf, edge))
        seen.push_back(edge);
    // Every line that starts before `lo` is older than `from`; the line at `lo` starts one.
    qint64 lo = 0;
    qint64 hi = size;
    while (hi - lo > kWindow) {
        const qint64 mid = lo + (hi - lo) / 2;
        TimedLine line;
        const bool timed = firstTimedLine(fd, size, mid, timeOf, line);
        if (timed)
            seen.push_back(line);
        if (timed && line.time < from)
            lo = line.start;
        else
            hi = mid;
    }
    std::sort(seen.begin(), seen.end(),
              [](const TimedLine& a, const TimedLine& b) { return a.start < b.start; });
    for (size_t i = 1; i < seen.size(); ++i)
        if (seen[i].time < seen[i - 1].time)
            return 0;
    return lo;
}

bool FirstTime(int fd, qint64 size, qint64 pos, LineTime timeOf, qint64& time)
{
    TimedLine line;
    if (!firstTimedLine(fd, size, pos, timeOf, line))
        return false;
    time = line.time;
    return true;
}

bool LastTime(int fd, qint64 size, LineTime timeOf, qint64& time)
{
    const qint64 from = std::max<qint64>(0, size - kBackwards);
    std::vector<char> buf(size_t(size - from));
    const qint64 got = ReadAt(fd, buf.data(), qint64(buf.size()), from);
    const char* const begin = buf.data();
    const char* stop = begin + got;
    LocalTimeMapper mapper;
    while (stop != begin) {
        const char* p = stop;
        while (p != begin && p[-1] != '\n')
            --p;
        if ((p != begin || from == 0) && timeOf(p, LineEnd(p, stop), mapper, time))
            return true;
        stop = p == begin ? begin : p - 1;
    }
    return false;
}

} // namespace LoadTimes
