#pragma once

#include "monitor/loadtimes/PageLoadHistory.h"

#include <QtGlobal>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace LoadTimes
{

// The probes of a long range summarised as they are read, so that neither the time nor the memory
// of showing them grows with the log beyond one pass: the counts, and the load times in a histogram
// at the log's resolution (one millisecond), so that the median and the percentiles stay exact; for
// the chart, the lowest and the highest load of each of a few thousand cells of time, a cell ending
// early where the probes paused; and the gaps between probes, for their usual spacing.
class LoadSummary
{
public:
    static constexpr qint64 kNoStart = std::numeric_limits<qint64>::min();
    // A cell count the chart has enough of; twice as many and the cells are joined in pairs.
    static constexpr size_t kCells = 8192;

    // Only probes of `from` on are taken. Each cell covers `cellSeconds` (at least one).
    explicit LoadSummary(qint64 from = kNoStart, qint64 cellSeconds = 1);

    // In the log's order. A probe older than `from` is passed over.
    void Add(const LoadSample& s);
    // The probes of the log's next part, read apart (by another thread) with the same cell size.
    void Append(LoadSummary&& later);
    // Takes the room its counting will need now, on the calling thread: what another thread
    // allocates stays in that thread's own heap, resident after it has ended.
    void TakeRoom();
    // The log's last line, which has no line end yet: counted until the next read replaces it.
    void SetPending(std::optional<LoadSample> s) { m_pending = s; }

    qint64 From() const { return m_from; }
    qint64 CellSeconds() const { return m_cellSeconds; }
    int Loads() const;
    int FailedLoads() const;
    bool Empty() const { return Loads() + FailedLoads() == 0; }
    // The times of the first and the last probe taken (the pending one included); meaningless
    // when Empty().
    qint64 FirstTime() const;
    qint64 LastTime() const;
    // The nearest-rank percentile of the loads, as Percentile() of the same load times.
    std::optional<qint32> LoadPercentile(int p) const;
    // The usual time between two probes (the median gap); 0 with fewer than three probes.
    qint64 UsualSpacing() const;

    struct Cell {
        qint64 key = 0;   // time / cellSeconds
        qint64 first = 0; // the first and the last probe in the cell
        qint64 last = 0;
        qint64 gapBefore = 0; // the gap before the cell when it may be a pause of monitoring, else 0
        LoadSample lowest;    // of the loads (ms 0 while there is none)
        LoadSample highest;
        qint64 firstFailure = 0;
        bool hasLoad = false;
        bool hasFailure = false;
    };
    // In the log's order; the pending probe is not among them.
    const std::vector<Cell>& Cells() const { return m_cells; }
    const std::optional<LoadSample>& Pending() const { return m_pending; }

private:
    static constexpr qint32 kDenseMs = 1 << 16;   // load times below this (65 s) are counted in an array
    static constexpr qint64 kDenseGap = 3 * 3600; // and gaps up to three hours

    void CountLoad(qint32 ms, qint64 n);
    void CountGap(qint64 gap);
    qint64 PauseCandidate() const;
    void Coarsen();

    qint64 m_from;
    qint64 m_cellSeconds;
    qint64 m_loads = 0;
    qint64 m_failed = 0;
    std::vector<quint32> m_dense; // count of each load time below kDenseMs
    std::map<qint32, qint64> m_sparse;
    std::vector<quint32> m_gaps; // count of each gap up to kDenseGap seconds
    qint64 m_longGaps = 0;
    qint64 m_gapCount = 0;
    qint64 m_spacingGuess = 0; // the median gap so far, looked at now and then
    bool m_any = false;
    LoadSample m_firstSample;
    LoadSample m_lastSample;
    std::vector<Cell> m_cells;
    std::optional<LoadSample> m_pending;
};

// Reads the performance log from the first probe of `from` on (kNoStart: all of it) into `into`, in
// parts on a few threads when it is long, with cells sized for the time it covers up to `now`.
// Returns where the last line that has its line end ends: the lines after it are left to the
// caller's next read.
// A log of fewer than `bytesPerThread` bytes is read on one thread.
qint64 SummariseLog(int fd, qint64 size, qint64 from, qint64 now, LoadSummary& into,
                    qint64 bytesPerThread = 48 << 20);

// The performance log summarised from a moment on, followed as it grows.
class PageLoadSummary : private LineSink
{
public:
    explicit PageLoadSummary(const QString& path);

    // Summarises from `from` on; a `from` other than the last one reads the log again. `now` sizes
    // the cells.
    void SetFrom(qint64 from, qint64 now);
    // Reads what the file gained. Returns true when the summary may have changed.
    bool Refresh() { return m_file.Read(*this); }
    const LoadSummary& Summary() const { return m_summary; }
    const AppendingLog& File() const { return m_file; }

private:
    void Restart() override;
    void Line(const char* begin, const char* end) override;
    void Tail(const char* begin, const char* end) override;

    AppendingLog m_file;
    LocalTimeMapper m_mapper;
    qint64 m_from = LoadSummary::kNoStart;
    qint64 m_now = 0;
    bool m_set = false;
    LoadSummary m_summary;
};

} // namespace LoadTimes
