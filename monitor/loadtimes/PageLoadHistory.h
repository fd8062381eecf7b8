#pragma once

#include "LogRecords.h"

#include <span>
#include <vector>

namespace LoadTimes
{

// One probe of the performance log. A load time of 0 is what the probe writes when the browser
// ended on its error page: the page did not load.
struct LoadSample {
    qint64 time = 0; // seconds since the epoch, when the probe completed
    qint32 ms = 0;
    bool Failed() const { return ms == 0; }
};

// Tavisent_PageLoad.log as it stands: the column-title line (once at the top, again wherever the
// file was deleted and recreated), then one entry a line: date, blanks, time, blanks, the load
// time in milliseconds, blanks, the address. Lines of any other shape are passed over.
class PageLoadHistory
{
public:
    explicit PageLoadHistory(const QString& path);

    // Reads what the file gained. Returns true when the samples may have changed.
    bool Refresh();
    // Every sample, oldest first.
    std::span<const LoadSample> Samples() const;
    const AppendingLog& File() const { return m_log.File(); }

    // Reads one line (without its line end). The address is not kept.
    static bool ParseLine(const char* begin, const char* end, LocalTimeMapper& mapper, LoadSample& out);

private:
    LogRecords<LoadSample> m_log;
    // The samples in time order where the file's order is not (the clock was set back).
    std::vector<LoadSample> m_sorted;
    bool m_inOrder = true;
};

} // namespace LoadTimes
