#pragma once

#include "monitor/loadtimes/LogRecords.h"

#include <optional>
#include <span>
#include <vector>

namespace LoadTimes
{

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

private:
    LogRecords<LoadSample> m_log;
    // The samples in time order where the file's order is not (the clock was set back).
    std::vector<LoadSample> m_sorted;
    bool m_inOrder = true;
    std::optional<qint64> m_earliest;
    bool m_whole = false; // the log was found out of time order: always read from its top
};

} // namespace LoadTimes
