/*
 * Turns the job and outage timeline and the page probes into figures, label texts and chart
 * points. RangeSpan picks the span, ComputeFigures counts within it, TextsOf words the result, and
 * Downsample and OutageBands prepare what is drawn. ComputeFigures and Downsample take either the
 * samples or a LoadSummary; both ways go through timelineFigures and ChartLine, so they follow the
 * same rules. Times are in seconds until ChartLine turns them into milliseconds. ChartLine and
 * MonitoringGaps keep state between calls and need their input in time order.
 */
#include "monitor/loadtimes/LoadFigures.h"

#include "monitor/loadtimes/LoadSummary.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace LoadTimes
{

namespace
{

constexpr qint64 kDay = 86400;

qint64 overlap(const Interval& i, Span s)
{
    return std::max<qint64>(0, std::min(i.end, s.to) - std::max(i.start, s.from));
}

// An outage counts for a range when any of it lies there; one that began and ended in the same
// second counts where it stands.
bool touches(const Interval& i, Span s)
{
    // An outage that ends exactly at s.from is outside. One from 100 to 100 counts as ending at
    // 101, so a span starting at 100 holds it, although overlap gives 0 seconds.
    return i.start < s.to && std::max(i.end, i.start + 1) > s.from;
}

std::span<const LoadSample> within(std::span<const LoadSample> samples, Span span)
{
    // Binary search needs the samples in ascending time. Probes exactly at span.from and at
    // span.to are both included.
    const auto lo = std::lower_bound(samples.begin(), samples.end(), span.from,
                                     [](const LoadSample& s, qint64 t) { return s.time < t; });
    const auto hi = std::upper_bound(lo, samples.end(), span.to,
                                     [](qint64 t, const LoadSample& s) { return t < s.time; });
    return {lo, hi};
}

// The window's texts, like the logs', do not change with the desktop's language: "1,250 ms".
QString number(qint64 n)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(n);
}

} // namespace

bool StartsFixed(Range range, qint64 now, const Timeline& timeline)
{
    // With the clock set back, the latest job can start at or after now, which leaves no span to
    // show. RangeSpan then gives the last day, whose start moves with now, so the answer is false.
    if (range == Range::SinceJobStarted)
        return !timeline.jobs.empty() && timeline.jobs.back().start < now;
    return range == Range::Everything;
}

Span RangeSpan(Range range, qint64 now, const Timeline& timeline, std::span<const LoadSample> samples)
{
    std::optional<Span> times;
    if (!samples.empty())
        times = Span{samples.front().time, samples.back().time};
    return RangeSpan(range, now, timeline, times);
}

Span RangeSpan(Range range, qint64 now, const Timeline& timeline, std::optional<Span> sampleTimes)
{
    switch (range) {
    case Range::Day:
        return {now - kDay, now};
    case Range::Week:
        return {now - 7 * kDay, now};
    case Range::Month:
        return {now - 30 * kDay, now};
    case Range::SinceJobStarted:
        if (StartsFixed(range, now, timeline))
            return {timeline.jobs.back().start, now};
        return {now - kDay, now};
    case Range::Everything:
        break;
    }
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = now;
    if (sampleTimes) {
        first = sampleTimes->from;
        last = std::max(last, sampleTimes->to);
    }
    for (const Interval& j : timeline.jobs) {
        first = std::min(first, j.start);
        last = std::max(last, j.end);
    }
    // With no probe and no job, first still holds its starting maximum. A day is given then, so
    // that the span has a length.
    if (first == std::numeric_limits<qint64>::max() || first >= last)
        return {last - kDay, last};
    return {first, last};
}

std::optional<double> Figures::Availability() const
{
    // timelineFigures caps downSeconds at monitoredSeconds, so the quotient below stays between 0
    // and 1.
    if (monitoredSeconds <= 0)
        return std::nullopt;
    return double(monitoredSeconds - downSeconds) / double(monitoredSeconds);
}

std::optional<qint32> Percentile(std::vector<qint32>& values, int p)
{
    if (values.empty())
        return std::nullopt;
    const size_t n = values.size();
    // p * n / 100 rounded up, and at least 1. With 10 values, p = 95 gives (950 + 99) / 100 = 10,
    // the largest, and p = 50 gives 5, the fifth smallest.
    const size_t rank = std::max<size_t>(1, (size_t(p) * n + 99) / 100);
    const auto nth = values.begin() + qsizetype(std::min(rank, n) - 1);
    std::nth_element(values.begin(), nth, values.end());
    return *nth;
}

namespace
{

// The figures the event log gives: time monitored and down, the outages.
Figures timelineFigures(const Timeline& timeline, Span span)
{
    Figures f;
    f.span = span;
    for (const Interval& j : timeline.jobs)
        f.monitoredSeconds += overlap(j, span);
    // BuildTimeline puts the two pieces of an outage cut by a new log next to each other, so
    // remembering the entry before is enough to count them once.
    bool previousTouched = false;
    for (const Interval& o : timeline.outages) {
        f.downSeconds += overlap(o, span);
        const bool touched = touches(o, span);
        const bool alreadyCounted = o.continues && previousTouched;
        // Set before the skip below: when the first piece lies outside the span, the second must
        // count as an outage itself.
        previousTouched = touched;
        if (!touched)
            continue;
        if (!alreadyCounted) {
            ++f.outages;
            f.heldAlerts += o.alertHeld ? 1 : 0;
        }
        // The second condition admits the first outage even at length 0, so that longestOngoing is
        // taken from it. Length() runs from the origin, so a continuing piece stands for the whole
        // outage, including what lies before the span.
        if (o.Length() > f.longestOutageSeconds || f.outages == 1) {
            f.longestOutageSeconds = o.Length();
            f.longestOngoing = o.ongoing;
        }
    }
    // Down time that lies outside the jobs could otherwise exceed the monitored time and make the
    // availability negative.
    f.downSeconds = std::min(f.downSeconds, f.monitoredSeconds);
    return f;
}

} // namespace

Figures ComputeFigures(const Timeline& timeline, const LoadSummary& summary, Span span)
{
    Figures f = timelineFigures(timeline, span);
    // The span limits only the timeline's figures. The summary is counted whole, so it must have
    // been built from the same start.
    f.loads = summary.Loads();
    f.failedLoads = summary.FailedLoads();
    f.medianMs = summary.LoadPercentile(50);
    f.percentile95Ms = summary.LoadPercentile(95);
    return f;
}

Figures ComputeFigures(const Timeline& timeline, std::span<const LoadSample> samples, Span span)
{
    Figures f = timelineFigures(timeline, span);
    std::vector<qint32> ms;
    const auto inRange = within(samples, span);
    ms.reserve(inRange.size());
    for (const LoadSample& s : inRange) {
        if (s.Failed())
            ++f.failedLoads;
        else
            ms.push_back(s.ms);
    }
    f.loads = int(ms.size());
    f.percentile95Ms = Percentile(ms, 95);
    f.medianMs = Percentile(ms, 50);
    return f;
}

// The rest below the second unit is cut, not rounded: 11279 s is 3 h and 479 s, 479 / 60 is 7, and
// the text is "3 h 07 min".
QString DurationText(qint64 seconds)
{
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(two(seconds % 60));
    if (seconds < kDay)
        return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(two(seconds % 3600 / 60));
    return QStringLiteral("%1 d %2 h").arg(seconds / kDay).arg(two(seconds % kDay / 3600));
}

FigureTexts TextsOf(const Figures& f)
{
    FigureTexts t;
    if (const auto a = f.Availability()) {
        // Cut, not rounded: a range with any downtime never reads 100 %.
        const double hundredths = std::floor(*a * 10000.0);
        // One second down in a fully monitored day gives 0.999988, then floor(9999.88) = 9999,
        // shown as 99.99 %.
        t.availability = f.downSeconds == 0
                             ? QStringLiteral("Availability: 100 %")
                             : QStringLiteral("Availability: %1 %").arg(hundredths / 100.0, 0, 'f', 2);
    } else {
        t.availability = QStringLiteral("Availability: not monitored in this range");
    }
    // In the logs' own way of writing a date, whatever the desktop's language.
    const auto moment = [](qint64 t) {
        return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("MM/dd/yyyy hh:mm AP"));
    };
    t.availabilitySpan =
        QStringLiteral("over %1 to %2, %3")
            .arg(moment(f.span.from), moment(f.span.to),
                 f.monitoredSeconds > 0 ? QStringLiteral("%1 monitored").arg(DurationText(f.monitoredSeconds))
                                        : QStringLiteral("nothing monitored"));
    t.outages = QStringLiteral("Outages: %1").arg(number(f.outages));
    if (f.heldAlerts > 0)
        t.outages += QStringLiteral(", %1 with the alert paused").arg(number(f.heldAlerts));
    if (f.outages == 0)
        t.longestOutage = QStringLiteral("Longest outage: none");
    else
        t.longestOutage = QStringLiteral("Longest outage: %1%2")
                              .arg(DurationText(f.longestOutageSeconds),
                                   f.longestOngoing ? QStringLiteral(", still down") : QString());
    const auto ms = [](const std::optional<qint32>& v) {
        return v ? QStringLiteral("%1 ms").arg(number(*v)) : QStringLiteral("no loads");
    };
    t.median = QStringLiteral("Median load time: %1").arg(ms(f.medianMs));
    t.percentile95 = QStringLiteral("95th percentile: %1").arg(ms(f.percentile95Ms));
    t.failedLoads = QStringLiteral("Failed loads: %1 of %2")
                        .arg(number(f.failedLoads), number(qint64(f.failedLoads) + f.loads));
    return t;
}

namespace
{

// The usual time between two probes of the range: the median over up to a few thousand pairs
// taken evenly across it.
qint64 usualSpacing(std::span<const LoadSample> samples)
{
    constexpr size_t kPairs = 4096;
    // Two samples have a single gap, which says nothing about what is usual. With 0, ChartLine
    // does not break the line at all.
    if (samples.size() < 3)
        return 0;
    const size_t pairs = std::min(kPairs, samples.size() - 1);
    std::vector<qint64> gaps;
    gaps.reserve(pairs);
    for (size_t k = 0; k < pairs; ++k) {
        // k stays below pairs, so i is at most size - 2 and i + 1 is valid. With 10001 samples and
        // 4096 pairs the last pick is 4095 * 10000 / 4096 = 9997.
        const size_t i = k * (samples.size() - 1) / pairs;
        gaps.push_back(samples[i + 1].time - samples[i].time);
    }
    std::nth_element(gaps.begin(), gaps.begin() + qsizetype(pairs / 2), gaps.end());
    return gaps[pairs / 2];
}

// Tells, for pauses in increasing order of time, whether monitoring stopped during most of one.
class MonitoringGaps
{
public:
    explicit MonitoringGaps(const Timeline& t) : m_jobs(t.jobs)
    {
        // The timeline is in the log's order, which a clock set back can put out of order of
        // start. The copy is sorted, the timeline left as it is.
        std::sort(m_jobs.begin(), m_jobs.end(),
                  [](const Interval& a, const Interval& b) { return a.start < b.start; });
    }
    bool MostlyUnmonitored(qint64 from, qint64 to)
    {
        if (m_jobs.empty()) // no event log: the probes' rhythm alone decides
            return true;
        // m_next only moves forward, which keeps a run over many pauses cheap. A job passed here
        // is not looked at again, hence the need for increasing times.
        while (m_next < m_jobs.size() && m_jobs[m_next].end <= from)
            ++m_next;
        qint64 monitored = 0;
        for (size_t i = m_next; i < m_jobs.size() && m_jobs[i].start < to; ++i)
            monitored += overlap(m_jobs[i], {from, to});
        // Less than half monitored: in a pause of 600 s with 200 s inside jobs, 400 < 600 holds;
        // with 300 s it does not.
        return 2 * monitored < to - from;
    }

private:
    std::vector<Interval> m_jobs;
    size_t m_next = 0;
};

// Builds the chart's points from the probes (or the cells' extremes) in time order: the lowest and
// the highest load of each bucket, one failure mark a bucket, the line broken at pauses of
// monitoring.
class ChartLine
{
public:
    // buckets must be at least 1, which both Downsample functions check. A span counts as one
    // second or more, so that bucketOf has a width to divide by. Probes 60 s apart give a pause
    // limit of 180 s, 300 s apart 900 s; spacing 0 puts the limit out of reach.
    ChartLine(Span span, int buckets, qint64 spacing, const Timeline& timeline)
        : m_span(span), m_buckets(buckets),
          m_width(double(std::max<qint64>(1, span.to - span.from)) / buckets),
          m_pause(spacing > 0 ? std::max<qint64>(3 * spacing, 180) : std::numeric_limits<qint64>::max()),
          m_gaps(timeline)
    {
    }
    void Reserve(qsizetype points) { m_out.loads.reserve(points); }
    // Nothing was probed between the two moments.
    void Gap(qint64 from, qint64 to)
    {
        if (to - from <= m_pause || !m_gaps.MostlyUnmonitored(from, to))
            return;
        // Closing the bucket first keeps loads from both sides of the pause apart, and makes
        // loads.size() the index of the first point after it.
        flush();
        m_current = -1;
        // No break goes before the first point, nor a second one at the same index when only
        // failures lie between two pauses.
        if (!m_out.loads.isEmpty() && (m_out.breaks.isEmpty() || m_out.breaks.back() != m_out.loads.size()))
            m_out.breaks.append(m_out.loads.size());
    }
    void Failure(qint64 t)
    {
        const int b = bucketOf(t);
        if (b != m_failureBucket)
            m_out.failures.append(QPointF(double(t) * 1000.0, 0));
        m_failureBucket = b;
    }
    void Load(const LoadSample& s)
    {
        const int b = bucketOf(s.time);
        if (b != m_current) {
            flush();
            m_current = b;
        }
        m_out.maxMs = std::max(m_out.maxMs, s.ms);
        // The first load of a bucket sets both m_lo and m_hi, so they are present or absent
        // together, as flush expects. Of equal loads the earliest stays.
        if (!m_lo || s.ms < m_lo->ms)
            m_lo = s;
        if (!m_hi || s.ms > m_hi->ms)
            m_hi = s;
    }
    ChartPoints Finish()
    {
        flush();
        return std::move(m_out);
    }

private:
    int bucketOf(qint64 t) const
    {
        // A probe exactly at the span's end would fall one past the last bucket: for 0 to 86400 in
        // 100 buckets, 86400 / 864 = 100 becomes 99.
        return std::clamp(int(double(t - m_span.from) / m_width), 0, m_buckets - 1);
    }
    static QPointF point(const LoadSample& s) { return QPointF(double(s.time) * 1000.0, s.ms); }
    // Loads of 200 ms at 10 s, 900 ms at 20 s and 150 ms at 30 s leave two points, 900 and then
    // 150. When all loads are equal, both extremes are the first load and one point is written.
    void flush()
    {
        if (!m_lo)
            return;
        if (m_lo->time == m_hi->time && m_lo->ms == m_hi->ms) {
            m_out.loads.append(point(*m_lo));
        } else if (m_lo->time <= m_hi->time) {
            m_out.loads.append(point(*m_lo));
            m_out.loads.append(point(*m_hi));
        } else {
            m_out.loads.append(point(*m_hi));
            m_out.loads.append(point(*m_lo));
        }
        m_lo.reset();
        m_hi.reset();
    }

    Span m_span;
    int m_buckets;
    double m_width;
    qint64 m_pause;
    MonitoringGaps m_gaps;
    ChartPoints m_out;
    int m_current = -1;
    int m_failureBucket = -1;
    std::optional<LoadSample> m_lo;
    std::optional<LoadSample> m_hi;
};

} // namespace

ChartPoints Downsample(std::span<const LoadSample> samples, Span span, int buckets, const Timeline& timeline)
{
    const auto inRange = within(samples, span);
    if (inRange.empty() || buckets < 1)
        return {};
    ChartLine line(span, buckets, usualSpacing(inRange), timeline);
    line.Reserve(2 * std::min<qsizetype>(buckets, qsizetype(inRange.size())));
    qint64 previous = inRange.front().time;
    for (const LoadSample& s : inRange) {
        // Called before the sample is added, since a pause closes the bucket. Failed probes move
        // previous on as well: they show that monitoring was running.
        line.Gap(previous, s.time);
        previous = s.time;
        if (s.Failed())
            line.Failure(s.time);
        else
            line.Load(s);
    }
    return line.Finish();
}

ChartPoints Downsample(const LoadSummary& summary, Span span, int buckets, const Timeline& timeline)
{
    if (summary.Empty() || buckets < 1)
        return {};
    ChartLine line(span, buckets, summary.UsualSpacing(), timeline);
    line.Reserve(2 * qsizetype(buckets));
    std::optional<qint64> previous;
    for (const LoadSummary::Cell& c : summary.Cells()) {
        // gapBefore only marks a possible pause, found with the spacing guessed while reading. Gap
        // decides with the spacing of the whole summary.
        if (previous && c.gapBefore > 0)
            line.Gap(*previous, c.first);
        previous = c.last;
        if (c.hasFailure)
            line.Failure(c.firstFailure);
        if (!c.hasLoad)
            continue;
        // Each extreme goes to the bucket of its own time, even where a cell lies across two
        // buckets. With a single load both are the same, and adding it twice changes nothing.
        const bool lowFirst = c.lowest.time <= c.highest.time;
        line.Load(lowFirst ? c.lowest : c.highest);
        line.Load(lowFirst ? c.highest : c.lowest);
    }
    // The log's last line, still without a line end, is in no cell and is drawn from here.
    if (const auto& p = summary.Pending(); p && p->time >= summary.From()) {
        if (previous)
            line.Gap(*previous, p->time);
        if (p->Failed())
            line.Failure(p->time);
        else
            line.Load(*p);
    }
    return line.Finish();
}

std::vector<Interval> OutageBands(const Timeline& timeline, Span span, qint64 minGap, qint64 minWidth)
{
    std::vector<Interval> clipped;
    for (const Interval& o : timeline.outages) {
        if (!touches(o, span))
            continue;
        Interval c = o;
        c.start = std::max(o.start, span.from);
        c.end = std::min(std::max(o.end, o.start), span.to);
        if (c.end - c.start < minWidth)
            c.end = std::min(span.to, c.start + minWidth);
        clipped.push_back(c);
    }
    // The joining below compares with the last band only, so the starts must ascend.
    std::sort(clipped.begin(), clipped.end(),
              [](const Interval& a, const Interval& b) { return a.start < b.start; });
    std::vector<Interval> bands;
    for (const Interval& c : clipped) {
        // With minGap 60, 100 to 200 and 250 to 300 are 50 s apart and become 100 to 300.
        // Overlapping outages give a negative distance and join too. Only start, end and ongoing
        // describe the joined band; its other fields are the first outage's.
        if (!bands.empty() && c.start - bands.back().end < minGap) {
            bands.back().end = std::max(bands.back().end, c.end);
            bands.back().ongoing = bands.back().ongoing || c.ongoing;
        } else {
            bands.push_back(c);
        }
    }
    return bands;
}

} // namespace LoadTimes
