/*
 * Condenses a probe log into cells, which hold the extremes of a stretch of time, and into counts
 * of load times and gaps, from which percentiles and the usual spacing are read. SummariseLog
 * reads the bulk of the file with up to four threads, each filling its own summary, and Append
 * puts these together. PageLoadSummary runs it as the start finder of its AppendingLog; lines
 * after that point arrive through Line and Tail. The unfinished last line is held apart as the
 * pending sample, which the query methods include when asked.
 */
#include "monitor/loadtimes/LoadSummary.h"

#include "monitor/loadtimes/LogSeek.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace LoadTimes
{

namespace
{

constexpr qint64 kMinPause = 180;  // no gap shorter than this breaks the chart's line
constexpr qint64 kChunk = 1 << 18; // read at once by each thread
constexpr int kMaxThreads = 4;
constexpr qint64 kFirstGuessAt = 64;    // gaps seen before the spacing is first guessed
constexpr qint64 kGuessEvery = 1 << 16; // and then again

// Merges the later cell b into a, which keeps its key, first time and gapBefore. The flags are
// updated after their use: an a without loads has no lowest or highest to compare with.
void join(LoadSummary::Cell& a, const LoadSummary::Cell& b)
{
    a.last = b.last;
    if (b.hasLoad && (!a.hasLoad || b.lowest.ms < a.lowest.ms))
        a.lowest = b.lowest;
    if (b.hasLoad && (!a.hasLoad || b.highest.ms > a.highest.ms))
        a.highest = b.highest;
    a.hasLoad = a.hasLoad || b.hasLoad;
    if (b.hasFailure && !a.hasFailure)
        a.firstFailure = b.firstFailure;
    a.hasFailure = a.hasFailure || b.hasFailure;
}

// Just after the first line end at or after `pos`, or `limit` when there is none before it.
qint64 nextLineStart(int fd, qint64 pos, qint64 limit)
{
    std::vector<char> buf(1 << 16);
    while (pos < limit) {
        const qint64 got = ReadAt(fd, buf.data(), std::min<qint64>(qint64(buf.size()), limit - pos), pos);
        if (got <= 0)
            return limit;
        if (const void* nl = std::memchr(buf.data(), '\n', size_t(got)))
            return pos + (static_cast<const char*>(nl) - buf.data()) + 1;
        pos += got;
    }
    return limit;
}

// Just after the last line end between `from` and `size`, or `from` when there is none.
qint64 lastLineEnd(int fd, qint64 from, qint64 size)
{
    std::vector<char> buf(1 << 16);
    qint64 end = size;
    while (end > from) {
        const qint64 begin = std::max(from, end - qint64(buf.size()));
        const qint64 got = ReadAt(fd, buf.data(), end - begin, begin);
        for (qint64 i = got - 1; i >= 0; --i) {
            if (buf[size_t(i)] == '\n')
                return begin + i + 1;
        }
        end = begin;
    }
    return from;
}

// The whole lines from `begin` to `end` (both line starts) into `out`.
void readPart(int fd, qint64 begin, qint64 end, LoadSummary& out, std::vector<char>& chunk)
{
    LocalTimeMapper mapper;
    std::vector<char> carry;
    qint64 pos = begin;
    while (pos < end) {
        const qint64 got = ReadAt(fd, chunk.data(), std::min<qint64>(qint64(chunk.size()), end - pos), pos);
        if (got <= 0)
            break;
        pos += got;
        const char* p = chunk.data();
        const char* const stop = p + got;
        while (p != stop) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(stop - p)));
            if (!nl) {
                // The chunk ends inside a line; carry holds its beginning until the next chunk
                // brings the rest. For an overlong line the zero byte stays in front of whatever
                // follows, so that its later pieces do not pass for an entry.
                if (qsizetype(carry.size()) + (stop - p) <= AppendingLog::kMaxLine)
                    carry.insert(carry.end(), p, stop);
                else
                    carry.assign(1, '\0'); // nobody's entry: it will not parse
                break;
            }
            LoadSample s;
            if (carry.empty()) {
                if (ParseProbeLine(p, LineEnd(p, nl), mapper, s))
                    out.Add(s);
            } else {
                carry.insert(carry.end(), p, nl);
                // Taken after the insert, which may have moved the buffer.
                const char* c = carry.data();
                if (ParseProbeLine(c, LineEnd(c, c + carry.size()), mapper, s))
                    out.Add(s);
                carry.clear();
            }
            p = nl + 1;
        }
    }
}

} // namespace

LoadSummary::LoadSummary(qint64 from, qint64 cellSeconds)
    : m_from(from), m_cellSeconds(std::max<qint64>(1, cellSeconds)), m_gaps(size_t(kDenseGap + 1), 0)
{
}

void LoadSummary::TakeRoom()
{
    if (m_dense.empty())
        m_dense.assign(size_t(kDenseMs), 0);
    // One more than the limit, since Add appends a cell before it checks the number.
    m_cells.reserve(2 * kCells + 1);
}

void LoadSummary::CountLoad(qint32 ms, qint64 n)
{
    // ms serves as an index and must not be negative; Add passes only loads that did not fail.
    // Counting by value keeps the size independent of the number of probes.
    if (ms < kDenseMs) {
        if (m_dense.empty())
            m_dense.assign(size_t(kDenseMs), 0);
        m_dense[size_t(ms)] += quint32(n);
    } else {
        m_sparse[ms] += n;
    }
}

void LoadSummary::CountGap(qint64 gap)
{
    if (gap >= 0 && gap <= kDenseGap)
        ++m_gaps[size_t(gap)];
    else
        ++m_longGaps;
    ++m_gapCount;
    // UsualSpacing walks the table of gaps, so the guess is renewed now and then, not at each
    // probe.
    if (m_gapCount == kFirstGuessAt || m_gapCount % kGuessEvery == 0)
        m_spacingGuess = UsualSpacing();
}

qint64 LoadSummary::PauseCandidate() const
{
    return std::max(kMinPause, 3 * m_spacingGuess);
}

void LoadSummary::Add(const LoadSample& s)
{
    // Leaving before anything is changed also keeps the first probe in range from forming a gap
    // with one before it.
    if (s.time < m_from)
        return;
    qint64 gap = 0;
    bool mayPause = false;
    bool backwards = false;
    if (m_any) {
        gap = s.time - m_lastSample.time;
        CountGap(gap);
        mayPause = gap > PauseCandidate();
        backwards = gap < 0;
    } else {
        m_firstSample = s;
        m_any = true;
    }
    m_lastSample = s;
    const qint64 key = s.time / m_cellSeconds;
    // A possible pause opens a cell even within the same key, because gapBefore belongs to a
    // cell's front. So does a step back in time, which keeps each cell's first time from lying
    // after its last.
    if (m_cells.empty() || m_cells.back().key != key || mayPause || backwards) {
        Cell c;
        c.key = key;
        c.first = s.time;
        c.gapBefore = mayPause ? gap : 0;
        m_cells.push_back(c);
    }
    Cell& c = m_cells.back();
    c.last = s.time;
    if (s.Failed()) {
        ++m_failed;
        if (!c.hasFailure)
            c.firstFailure = s.time;
        c.hasFailure = true;
    } else {
        ++m_loads;
        CountLoad(s.ms, 1);
        if (!c.hasLoad || s.ms < c.lowest.ms)
            c.lowest = s;
        if (!c.hasLoad || s.ms > c.highest.ms)
            c.highest = s;
        c.hasLoad = true;
    }
    if (m_cells.size() > 2 * kCells)
        Coarsen();
}

void LoadSummary::Append(LoadSummary&& later)
{
    if (!later.m_any)
        return;
    m_loads += later.m_loads;
    m_failed += later.m_failed;
    if (!later.m_dense.empty()) {
        for (qint32 ms = 0; ms < kDenseMs; ++ms) {
            if (later.m_dense[size_t(ms)] != 0)
                CountLoad(ms, later.m_dense[size_t(ms)]);
        }
    }
    for (const auto& [ms, n] : later.m_sparse)
        m_sparse[ms] += n;
    for (size_t g = 0; g < m_gaps.size(); ++g)
        m_gaps[g] += later.m_gaps[g];
    m_longGaps += later.m_longGaps;
    m_gapCount += later.m_gapCount;
    std::vector<Cell> cells = std::move(later.m_cells);
    if (m_any) {
        // Neither part has counted the gap between them. Parts of 5 and 4 probes bring 4 and 3
        // gaps; this one makes it 8 for 9 probes.
        const qint64 gap = later.m_firstSample.time - m_lastSample.time;
        CountGap(gap);
        Cell& first = cells.front();
        // A possible pause is marked on the later cell. Otherwise a cell that the border cut in
        // two is made whole again. After a step back in time neither applies, and both cells stay.
        if (gap > PauseCandidate())
            first.gapBefore = gap;
        else if (gap >= 0 && !m_cells.empty() && m_cells.back().key == first.key) {
            join(m_cells.back(), first);
            cells.erase(cells.begin());
        }
    } else {
        m_firstSample = later.m_firstSample;
        m_any = true;
    }
    m_lastSample = later.m_lastSample;
    m_cells.insert(m_cells.end(), cells.begin(), cells.end());
    m_spacingGuess = UsualSpacing();
    // Pauses and steps back keep cells apart at any length, so the bound on m_cellSeconds ends the
    // loop when doubling no longer helps.
    while (m_cells.size() > 2 * kCells && m_cellSeconds < (qint64(1) << 40))
        Coarsen();
}

void LoadSummary::Coarsen()
{
    // Cells twice as long; a gap that no longer looks like a pause no longer keeps two apart.
    m_cellSeconds *= 2;
    const qint64 pause = std::max(kMinPause, 3 * UsualSpacing());
    // Joined in place, so that the room taken for the cells is kept.
    size_t kept = 0;
    // Each cell is copied before it is looked at: the cells joined so far are written behind it.
    for (Cell c : m_cells) {
        // Going from 60 s to 120 s, cells that start at 120, 180 and 245 get the keys 1, 1 and 2,
        // and the first two are joined.
        c.key = c.first / m_cellSeconds;
        if (c.gapBefore <= pause)
            c.gapBefore = 0;
        // The comparison of times keeps cells apart where the clock was set back, even under the
        // same key.
        if (kept > 0 && m_cells[kept - 1].key == c.key && c.gapBefore == 0 &&
            c.first >= m_cells[kept - 1].last)
            join(m_cells[kept - 1], c);
        else
            m_cells[kept++] = c;
    }
    m_cells.resize(kept);
}

qint64 LoadSummary::FirstTime() const
{
    const bool pending = m_pending && m_pending->time >= m_from;
    if (!m_any)
        return pending ? m_pending->time : 0;
    return pending ? std::min(m_firstSample.time, m_pending->time) : m_firstSample.time;
}

qint64 LoadSummary::LastTime() const
{
    const bool pending = m_pending && m_pending->time >= m_from;
    if (!m_any)
        return pending ? m_pending->time : 0;
    return pending ? std::max(m_lastSample.time, m_pending->time) : m_lastSample.time;
}

int LoadSummary::Loads() const
{
    // The pending probe is added on asking and not counted in m_loads, so the next read can
    // replace it with nothing to undo.
    return int(m_loads + (m_pending && !m_pending->Failed() && m_pending->time >= m_from ? 1 : 0));
}

int LoadSummary::FailedLoads() const
{
    return int(m_failed + (m_pending && m_pending->Failed() && m_pending->time >= m_from ? 1 : 0));
}

std::optional<qint32> LoadSummary::LoadPercentile(int p) const
{
    const qint64 n = Loads();
    if (n == 0)
        return std::nullopt;
    const qint64 rank = std::max<qint64>(1, (qint64(p) * n + 99) / 100);
    // n exceeds m_loads only when Loads() counted the pending probe, so m_pending holds a value
    // there.
    const qint32 pendingMs = n > m_loads ? m_pending->ms : -1;
    qint64 seen = 0;
    for (qint32 ms = 0; ms < kDenseMs; ++ms) {
        // Adds up the counts until the rank is reached. For loads of 100, 100 and 300 ms and p =
        // 50, the rank is (150 + 99) / 100 = 2, reached at 100.
        seen += (m_dense.empty() ? 0 : m_dense[size_t(ms)]) + (ms == pendingMs ? 1 : 0);
        if (seen >= rank)
            return ms;
    }
    // A copy, so that the pending probe can be put in its place without changing the stored
    // counts.
    std::map<qint32, qint64> sparse = m_sparse; // the few loads of two minutes and more
    if (pendingMs >= kDenseMs)
        ++sparse[pendingMs];
    for (const auto& [ms, count] : sparse) {
        seen += count;
        if (seen >= rank)
            return ms;
    }
    return std::nullopt;
}

qint64 LoadSummary::UsualSpacing() const
{
    if (m_gapCount < 2)
        return 0;
    // For gaps of 60, 60 and 300 s the index is 1; at 60 two gaps have been seen, so 60 is the
    // answer.
    const qint64 middle = m_gapCount / 2; // the gap at this index among the gaps in order
    qint64 seen = 0;
    for (qint64 g = 0; g <= kDenseGap; ++g) {
        seen += m_gaps[size_t(g)];
        if (seen > middle)
            return g;
    }
    return kDenseGap + 1;
}

qint64 SummariseLog(int fd, qint64 size, qint64 from, qint64 now, LoadSummary& into, qint64 bytesPerThread)
{
    const qint64 start = from == LoadSummary::kNoStart ? 0 : SeekTime(fd, size, from, &ProbeLineTime);
    // What follows the last line end is left to the regular read, which goes on from the returned
    // position.
    const qint64 end = lastLineEnd(fd, start, size);
    // Cells sized for the time from the first probe to now; a log without probes yet starts with
    // cells of a second, joined in pairs as it grows.
    qint64 first = now;
    qint64 last = now;
    if (FirstTime(fd, size, start, &ProbeLineTime, first)) {
        qint64 t = 0;
        if (LastTime(fd, size, &ProbeLineTime, t))
            last = std::max(last, t);
    }
    const qint64 cell = std::max<qint64>(1, (last - std::max(first, from)) / qint64(LoadSummary::kCells));
    into = LoadSummary(from, cell);

    // Parts of about equal length, each beginning at a line's start.
    const int parts =
        int(std::clamp<qint64>((end - start) / std::max<qint64>(1, bytesPerThread), 1, kMaxThreads));
    std::vector<qint64> bounds{start};
    // For 1000 bytes in 4 parts the cuts fall at 250, 500 and 750, each moved on to the next line
    // start. One very long line can move two cuts to the same place; the part between them is
    // empty, and Append passes over it.
    for (int i = 1; i < parts; ++i)
        bounds.push_back(std::max(bounds.back(), nextLineStart(fd, start + (end - start) * i / parts, end)));
    bounds.push_back(end);
    std::vector<LoadSummary> summaries(size_t(parts), LoadSummary(from, cell));
    std::vector<std::vector<char>> chunks(static_cast<size_t>(parts));
    // Room is taken before the threads start. They hold references into both vectors, which must
    // not change size until the joins.
    for (int i = 0; i < parts; ++i) {
        summaries[size_t(i)].TakeRoom();
        chunks[size_t(i)].resize(
            size_t(std::clamp<qint64>(bounds[size_t(i) + 1] - bounds[size_t(i)], 1, kChunk)));
    }
    std::vector<std::thread> threads;
    for (int i = 1; i < parts; ++i)
        threads.emplace_back(readPart, fd, bounds[size_t(i)], bounds[size_t(i) + 1],
                             std::ref(summaries[size_t(i)]), std::ref(chunks[size_t(i)]));
    // The calling thread reads the first part itself, so a log of one part starts no thread.
    readPart(fd, bounds[0], bounds[1], summaries[0], chunks[0]);
    for (std::thread& t : threads)
        t.join();
    into = std::move(summaries[0]);
    // In file order, because Append takes its argument as what comes next in the log.
    for (int i = 1; i < parts; ++i)
        into.Append(std::move(summaries[size_t(i)]));
    return end;
}

PageLoadSummary::PageLoadSummary(const QString& path) : m_file(path)
{
    // Uses m_from and m_now as they stand when the read happens. The lambda holds this, so the
    // object must stay in place as long as m_file may call it.
    m_file.SetStartFinder([this](int fd, qint64 size) {
        m_mapper = LocalTimeMapper();
        return SummariseLog(fd, size, m_from, m_now, m_summary);
    });
}

void PageLoadSummary::SetFrom(qint64 from, qint64 now)
{
    // While the start stays the same, new lines are simply added, and a later now alone causes no
    // new read. m_set lets the first call through whatever m_from holds.
    if (m_set && from == m_from)
        return;
    m_set = true;
    m_from = from;
    m_now = now;
    m_file.ReadAgain();
}

void PageLoadSummary::Restart()
{
    m_summary = LoadSummary(m_from, m_summary.CellSeconds());
}

void PageLoadSummary::Line(const char* begin, const char* end)
{
    // Cleared before the add, or a probe that was pending and is now complete would count twice.
    m_summary.SetPending(std::nullopt); // the last read's last line, read whole now, or a new one
    LoadSample s;
    if (ParseProbeLine(begin, end, m_mapper, s))
        m_summary.Add(s);
}

void PageLoadSummary::Tail(const char* begin, const char* end)
{
    LoadSample s;
    // A tail that is empty or does not parse clears the pending probe, so an older one does not
    // linger.
    m_summary.SetPending(ParseProbeLine(begin, end, m_mapper, s) ? std::optional<LoadSample>(s)
                                                                 : std::nullopt);
}

} // namespace LoadTimes
