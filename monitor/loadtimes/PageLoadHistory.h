#pragma once

#include "LogRecords.h"

#include <optional>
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
    // Every sample, oldest first (of `earliest` on, and perhaps a few before, once it is set).
    std::span<const LoadSample> Samples() const;
    // Holds the samples of this moment on at least, read from the end of the log (which is in time
    // order) rather than from its top. Reads again only for an earlier moment than it holds.
    void HoldFrom(qint64 earliest);
    const AppendingLog& File() const { return m_log.File(); }

    // Reads one line (without its line end). The address is not kept.
    static bool ParseLine(const char* begin, const char* end, LocalTimeMapper& mapper, LoadSample& out);
    // The time of a probe's line.
    static bool LineTime(const char* begin, const char* end, LocalTimeMapper& mapper, qint64& time);

private:
    LogRecords<LoadSample> m_log;
    // The samples in time order where the file's order is not (the clock was set back).
    std::vector<LoadSample> m_sorted;
    bool m_inOrder = true;
    std::optional<qint64> m_earliest;
};

} // namespace LoadTimes
