// The event log, Tavisent.log, as Load Times reads it (any program or person may have written to it):
// its lines, the jobs and outages they make, and the figures and bands drawn from those.

#include "fuzz/FuzzSupport.h"
#include "monitor/loadtimes/EventHistory.h"
#include "monitor/loadtimes/LoadFigures.h"

// Saves the input, less its first byte, as a log file, reads it back as events and builds one
// timeline, from which each range gets its span and figures. Interval order, down time and
// availability are checked; the texts, bands and downsampling are run with their results dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App();
    Fuzz::Input in(data, size);
    const uint8_t late = in.Byte();
    const QString path = Fuzz::Folder() + QStringLiteral("/Tavisent.log");
    Fuzz::Write(path, in.Rest());

    LoadTimes::EventHistory history(path);
    history.Refresh();
    const auto events = history.Events();
    qint64 now = 0;
    for (const LogLines::EventRecord& e : events)
        now = qMax(now, e.time);
    // The clock comes from the log, not the machine, so an input gives the same times on every
    // run: a late byte of 6 puts now 3600 past the newest event, or at 3600 when there are no
    // events.
    now += qint64(late) * 600;
    const LoadTimes::Timeline timeline = LoadTimes::BuildTimeline(events, now);
    for (const auto* list : {&timeline.jobs, &timeline.outages})
        for (const LoadTimes::Interval& i : *list)
            Fuzz::Expect(i.start <= i.end, "an interval does not end before it starts");

    for (LoadTimes::Range range : {LoadTimes::Range::Day, LoadTimes::Range::Week, LoadTimes::Range::Month,
                                   LoadTimes::Range::Everything, LoadTimes::Range::SinceJobStarted}) {
        const LoadTimes::Span span =
            LoadTimes::RangeSpan(range, now, timeline, std::span<const LogLines::LoadSample>());
        // No load samples are passed, so these figures rest on the timeline alone.
        const LoadTimes::Figures figures = LoadTimes::ComputeFigures(timeline, {}, span);
        Fuzz::Expect(figures.downSeconds <= figures.monitoredSeconds, "down no longer than monitored");
        if (const auto a = figures.Availability())
            Fuzz::Expect(*a >= 0 && *a <= 1, "availability is a share");
        LoadTimes::TextsOf(figures);
        LoadTimes::OutageBands(timeline, span, 60, 30);
        LoadTimes::Downsample(std::span<const LogLines::LoadSample>(), span, 200, timeline);
    }
    return 0;
}
