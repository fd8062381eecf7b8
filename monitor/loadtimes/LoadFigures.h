#pragma once

#include "monitor/loadtimes/EventHistory.h"
#include "monitor/loadtimes/PageLoadHistory.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>
#include <span>

namespace LoadTimes
{

class LoadSummary;

enum class Range {
    Day,
    Week,
    Month,
    Everything,
    SinceJobStarted, // since the start of the latest job of the event log
};

struct Span {
    qint64 from = 0;
    qint64 to = 0;
};

// The seconds a range covers up to now. Everything starts with the earliest probe or job (or a day
// back when there is neither) and ends with now, or with the latest entry if the clock was set back.
// A range that starts at a fixed moment, not a fixed time before now (everything; since this job
// started, when the event log shows a job): its probes are summarised once and then only added to,
// however long it is.
bool StartsFixed(Range range, qint64 now, const Timeline& timeline);

// Since this job started: from the latest job's start to now (a day back when there is none).
Span RangeSpan(Range range, qint64 now, const Timeline& timeline, std::span<const LoadSample> samples);
// The same, the probes given by the times of the first and the last of them.
Span RangeSpan(Range range, qint64 now, const Timeline& timeline, std::optional<Span> sampleTimes);

struct Figures {
    Span span; // the range the figures are taken over
    qint64 monitoredSeconds = 0;
    qint64 downSeconds = 0;
    int outages = 0;                 // outages that overlap the range
    int heldAlerts = 0;              // of them, those whose alert a pause held back
    qint64 longestOutageSeconds = 0; // the whole length of the longest of them
    bool longestOngoing = false;
    int loads = 0; // probes that loaded the page
    int failedLoads = 0;
    std::optional<qint32> medianMs; // of the probes that loaded the page
    std::optional<qint32> percentile95Ms;

    // Time up over time monitored; none when nothing was monitored in the range.
    std::optional<double> Availability() const;
};

Figures ComputeFigures(const Timeline& timeline, std::span<const LoadSample> samples, Span span);
// The same from the summary of the range's probes (those of its start on).
Figures ComputeFigures(const Timeline& timeline, const LoadSummary& summary, Span span);

// The nearest-rank percentile (the smallest value with at least p % of the values at or below it).
// Reorders the values.
std::optional<qint32> Percentile(std::vector<qint32>& values, int p);

// The texts of the figures as the window shows them, one a label.
struct FigureTexts {
    QString availability;
    QString availabilitySpan; // "over 07/05/2026 08:00 AM to 07/06/2026 08:00 AM, 23 h 00 min monitored"
    QString outages;
    QString longestOutage;
    QString median;
    QString percentile95;
    QString failedLoads;
};
FigureTexts TextsOf(const Figures& f);
// "45 s", "12 min 05 s", "3 h 07 min", "2 d 04 h".
QString DurationText(qint64 seconds);

// What the chart draws, at most a few points a bucket however many probes the range holds: the
// lowest and the highest load time of each bucket (in time order, so that spikes stay visible)
// and one mark per bucket with a failed load (at 0 ms). x is in milliseconds since the epoch. The
// line breaks where the probes stop for a while because monitoring did (a pause more than three
// times the usual spacing, and, where the event log tells, mostly outside any job), so that it
// does not draw a slope across a night when the monitor was stopped.
struct ChartPoints {
    QList<QPointF> loads;
    QList<qsizetype> breaks; // indexes of `loads` where a new stretch of the line begins
    QList<QPointF> failures;
    qint32 maxMs = 0;
};
ChartPoints Downsample(std::span<const LoadSample> samples, Span span, int buckets, const Timeline& timeline);
// The same from the summary's cells: the lowest and the highest load of each bucket as the cells
// tell them.
ChartPoints Downsample(const LoadSummary& summary, Span span, int buckets, const Timeline& timeline);

// The outages within the span, clipped to it, sorted, those closer together than `minGap` seconds
// joined, and each at least `minWidth` seconds wide, so that every outage stays visible as a band.
std::vector<Interval> OutageBands(const Timeline& timeline, Span span, qint64 minGap, qint64 minWidth);

} // namespace LoadTimes
