#include "monitor/loadtimes/PageLoadHistory.h"

#include "monitor/loadtimes/LogSeek.h"

#include <algorithm>

namespace LoadTimes
{

namespace
{
bool earlier(const LoadSample& a, const LoadSample& b)
{
    return a.time < b.time;
}
} // namespace

PageLoadHistory::PageLoadHistory(const QString& path) : m_log(path, &ParseProbeLine) {}

void PageLoadHistory::HoldFrom(qint64 earliest)
{
    if (m_earliest && *m_earliest <= earliest)
        return;
    if (m_whole) {
        m_earliest = earliest;
        return;
    }
    const bool again = m_earliest.has_value();
    m_earliest = earliest;
    m_log.File().SetStartFinder(
        [earliest](int fd, qint64 size) { return SeekTime(fd, size, earliest, &ProbeLineTime); });
    if (again)
        m_log.File().ReadAgain();
}

bool PageLoadHistory::Refresh()
{
    if (!m_log.Refresh())
        return false;
    const auto& records = m_log.Records();
    m_inOrder = std::is_sorted(records.begin(), records.end(), earlier);
    // Lines out of order past the point the search found mean the log is not in time order, and
    // lines of the range may lie before that point too: it is read whole from now on.
    if (!m_inOrder && m_earliest && !m_whole) {
        m_whole = true;
        m_log.File().SetStartFinder({});
        m_log.File().ReadAgain();
        return Refresh();
    }
    m_sorted.clear();
    if (!m_inOrder) {
        m_sorted = records;
        std::stable_sort(m_sorted.begin(), m_sorted.end(), earlier);
    } else {
        m_sorted.shrink_to_fit();
    }
    return true;
}

// The span points into the vectors, so the next Refresh can invalidate it.
std::span<const LoadSample> PageLoadHistory::Samples() const
{
    if (m_inOrder)
        return m_log.Records();
    return m_sorted;
}

} // namespace LoadTimes
