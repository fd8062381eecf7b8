#include "PageLoadHistory.h"

#include "LogSeek.h"

#include <algorithm>

namespace LoadTimes
{

namespace
{
// The longest load time taken for one: 9 digits (over eleven days) still fit the field's type.
constexpr int kMaxDigits = 9;

bool earlier(const LoadSample& a, const LoadSample& b)
{
    return a.time < b.time;
}
} // namespace

PageLoadHistory::PageLoadHistory(const QString& path) : m_log(path, &PageLoadHistory::ParseLine) {}

bool PageLoadHistory::ParseLine(const char* begin, const char* end, LocalTimeMapper& mapper, LoadSample& out)
{
    const char* p = begin;
    Stamp stamp;
    if (!ReadEntryHead(p, end, stamp, &mapper.dates))
        return false;
    qint32 ms = 0;
    int n = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p, ++n) {
        if (n == kMaxDigits)
            return false;
        ms = ms * 10 + (*p - '0');
    }
    if (n == 0 || (p != end && *p != ' '))
        return false;
    out.time = mapper.ToEpoch(stamp);
    out.ms = ms;
    return true;
}

bool PageLoadHistory::LineTime(const char* begin, const char* end, LocalTimeMapper& mapper, qint64& time)
{
    LoadSample s;
    if (!ParseLine(begin, end, mapper, s))
        return false;
    time = s.time;
    return true;
}

void PageLoadHistory::HoldFrom(qint64 earliest)
{
    if (m_earliest && *m_earliest <= earliest)
        return;
    const bool again = m_earliest.has_value();
    m_earliest = earliest;
    m_log.File().SetStartFinder(
        [earliest](int fd, qint64 size) { return SeekTime(fd, size, earliest, &PageLoadHistory::LineTime); });
    if (again)
        m_log.File().ReadAgain();
}

bool PageLoadHistory::Refresh()
{
    if (!m_log.Refresh())
        return false;
    const auto& records = m_log.Records();
    m_inOrder = std::is_sorted(records.begin(), records.end(), earlier);
    m_sorted.clear();
    if (!m_inOrder) {
        m_sorted = records;
        std::stable_sort(m_sorted.begin(), m_sorted.end(), earlier);
    } else {
        m_sorted.shrink_to_fit();
    }
    return true;
}

std::span<const LoadSample> PageLoadHistory::Samples() const
{
    if (m_inOrder)
        return m_log.Records();
    return m_sorted;
}

} // namespace LoadTimes
