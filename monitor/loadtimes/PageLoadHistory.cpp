#include "PageLoadHistory.h"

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
    if (!ReadEntryHead(p, end, stamp))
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
