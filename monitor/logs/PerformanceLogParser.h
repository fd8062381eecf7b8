#pragma once

#include "monitor/logs/LogStamp.h"

namespace LogLines
{

// One probe of the performance log. A load time of 0 is what the probe writes when the browser
// ended on its error page: the page did not load.
struct LoadSample {
    qint64 time = 0; // seconds since the epoch, when the probe completed
    qint32 ms = 0;
    bool Failed() const { return ms == 0; }
};

// Reads one line of Tavisent_PageLoad.log (without its line end): date, blanks, time, blanks, the
// load time in milliseconds, blanks, the address. The address is not kept. The title line and any
// other line are refused.
bool ParseProbeLine(const char* begin, const char* end, LocalTimeMapper& mapper, LoadSample& out);
// The time of a probe's line.
bool ProbeLineTime(const char* begin, const char* end, LocalTimeMapper& mapper, qint64& time);

} // namespace LogLines
