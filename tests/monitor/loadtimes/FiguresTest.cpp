/*
 * Checks the figures and chart data worked out from the event log and the page load log. Each
 * entry of kCases is written to real log files, read back through the histories, turned into a
 * timeline and a span, and then into figures and their texts. The load figures are then worked out
 * again from a PageLoadSummary of the same log, and both ways must give the same texts. The later
 * tests skip the files and pass hand-made values straight to the formatting, Downsample and
 * OutageBands.
 */
#include "tests/monitor/loadtimes/LogFixtures.h"

#include "monitor/loadtimes/LoadFigures.h"
#include "monitor/loadtimes/LoadSummary.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace LoadTimes;
using namespace LogFixtures;

namespace
{

// Times in a case are minutes on the scale of AtMinute, and a probe is a minute with a load time
// in milliseconds, where 0 marks a failed load. The expected minutes are compared in seconds, the
// rest as the finished texts.
struct FigureCase {
    const char* name;
    std::vector<Event> events;
    std::vector<Probe> probes;
    qint64 nowMinute;
    Range range;
    // expected
    qint64 monitoredMinutes;
    // Downtime inside the range only, while the longest outage is given at its full length. An
    // outage from minute 60 to 180, seen from a day that starts at minute 100, adds 80 minutes
    // here but reads "2 h 00 min".
    qint64 downMinutes;
    const char* availability;
    const char* outages;
    const char* longest;
    const char* median;
    const char* percentile95;
    const char* failed;
};

// GoogleTest finds this by the argument's type and prints the case name when a test fails, instead
// of the bytes of the struct.
void PrintTo(const FigureCase& c, std::ostream* os)
{
    *os << c.name;
}

// The load times 100, 200, ... 1000 every ten minutes, the two at 70 and 80 failed.
const std::vector<Probe> kTenProbes = {{10, 100}, {20, 200}, {30, 300}, {40, 400}, {50, 500},
                                       {60, 600}, {70, 0},   {80, 0},   {90, 900}, {100, 1000}};

// Percentages are cut, not rounded: 55 of 60 minutes up is 91.666 and reads 91.66. Failed loads
// count in the total but not in the median or the percentile, which take the nearest rank: in the
// first case eight loads remain, so the median is the 4th, 400 ms, and the 95th percentile is rank
// 7.6 rounded up, the 8th, 1,000 ms. With nothing monitored or no completed load, the text says so
// instead of showing a number.
const FigureCase kCases[] = {
    {"an outage within a job",
     {Header(0), {0, 1}, {0, 2}, {60, 4}, {90, 5}},
     kTenProbes,
     240,
     Range::Day,
     240,
     30,
     "Availability: 87.50 %",
     "Outages: 1",
     "Longest outage: 30 min 00 s",
     "Median load time: 400 ms",
     "95th percentile: 1,000 ms",
     "Failed loads: 2 of 10"},
    {"time between Stop and Start is not monitored",
     {Header(0), {0, 1}, {0, 2}, {30, 4}, {36, 5}, {60, 3}, {120, 2}},
     {},
     180,
     Range::Day,
     120,
     6,
     "Availability: 95.00 %",
     "Outages: 1",
     "Longest outage: 6 min 00 s",
     "Median load time: no loads",
     "95th percentile: no loads",
     "Failed loads: 0 of 0"},
    {"an outage still under way lasts until now",
     {Header(0), {0, 1}, {0, 2}, {100, 4}},
     {{90, 480}, {110, 0}, {130, 0}},
     160,
     Range::Day,
     160,
     60,
     "Availability: 62.50 %",
     "Outages: 1",
     "Longest outage: 1 h 00 min, still down",
     "Median load time: 480 ms",
     "95th percentile: 480 ms",
     "Failed loads: 2 of 3"},
    {"the range cuts an outage: its part counts, the longest is its whole length",
     {Header(0), {0, 1}, {0, 2}, {60, 4}, {180, 5}},
     {{30, 111}, {120, 0}, {200, 222}},
     1540,
     Range::Day,
     1440,
     80,
     "Availability: 94.44 %",
     "Outages: 1",
     "Longest outage: 2 h 00 min",
     "Median load time: 222 ms",
     "95th percentile: 222 ms",
     "Failed loads: 1 of 2"},
    {"a week leaves out an older outage",
     {Header(0), {0, 1}, {0, 2}, {60, 4}, {70, 5}, {9 * 1440, 4}, {9 * 1440 + 5, 5}},
     {},
     10 * 1440,
     Range::Week,
     7 * 1440,
     5,
     "Availability: 99.95 %",
     "Outages: 1",
     "Longest outage: 5 min 00 s",
     "Median load time: no loads",
     "95th percentile: no loads",
     "Failed loads: 0 of 0"},
    {"everything takes both outages",
     {Header(0), {0, 1}, {0, 2}, {60, 4}, {70, 5}, {9 * 1440, 4}, {9 * 1440 + 5, 5}},
     {},
     10 * 1440,
     Range::Everything,
     10 * 1440,
     15,
     "Availability: 99.89 %",
     "Outages: 2",
     "Longest outage: 10 min 00 s",
     "Median load time: no loads",
     "95th percentile: no loads",
     "Failed loads: 0 of 0"},
    {"thirty days of one outage a day",
     [] {
         std::vector<Event> e = {Header(0), {0, 1}, {0, 2}};
         // The outage of day d starts 600 minutes into that day and lasts d + 1 minutes. As no two
         // have the same length, taking in a wrong day would change the total.
         for (int d = 0; d < 40; ++d)
             e.insert(e.end(), {{d * 1440 + 600, 4}, {d * 1440 + 600 + d + 1, 5}});
         return e;
     }(),
     {},
     40 * 1440,
     Range::Month,
     30 * 1440,
     [] {
         qint64 m = 0;
         // The month reaches back from day 40 to day 10, so the outages of 11 to 40 minutes count,
         // 765 in all. Of 43,200 minutes that leaves 98.229 percent up, shown as 98.22.
         for (int d = 10; d < 40; ++d)
             m += d + 1;
         return m;
     }(),
     "Availability: 98.22 %",
     "Outages: 30",
     "Longest outage: 40 min 00 s",
     "Median load time: no loads",
     "95th percentile: no loads",
     "Failed loads: 0 of 0"},
    {"a name not resolved ends the job; closing ends the outage",
     {Header(0), {0, 1}, {0, 2}, {1, 7}, {60, 2}, {70, 4}, {120, 6}},
     {},
     200,
     Range::Day,
     61,
     50,
     "Availability: 18.03 %",
     "Outages: 1",
     "Longest outage: 50 min 00 s",
     "Median load time: no loads",
     "95th percentile: no loads",
     "Failed loads: 0 of 0"},
    {"log deleted while down and created from the menu: one outage in two pieces",
     {Header(0), {0, 1}, {0, 2}, {60, 4}, MenuHeader(100), {130, 5}, {200, 3}},
     {},
     300,
     Range::Day,
     160,
     30,
     "Availability: 81.25 %",
     "Outages: 1",
     "Longest outage: 1 h 10 min",
     "Median load time: no loads",
     "95th percentile: no loads",
     "Failed loads: 0 of 0"},
    {"log deleted during a job and created from the menu: the job counts from the new log",
     {Header(0), {0, 1}, {0, 2}, {10, 4}, {20, 5}, MenuHeader(100), {140, 4}, {150, 5}, {160, 3}},
     {},
     300,
     Range::Day,
     80,
     20,
     "Availability: 75.00 %",
     "Outages: 2",
     "Longest outage: 10 min 00 s",
     "Median load time: no loads",
     "95th percentile: no loads",
     "Failed loads: 0 of 0"},
    {"a log created from the menu before the job",
     {MenuHeader(0), {10, 2}, {20, 4}, {25, 5}, {40, 6}},
     {},
     100,
     Range::Day,
     30,
     5,
     "Availability: 83.33 %",
     "Outages: 1",
     "Longest outage: 5 min 00 s",
     "Median load time: no loads",
     "95th percentile: no loads",
     "Failed loads: 0 of 0"},
    {"a start without the closing entry ends the job at its last entry",
     {Header(0), {0, 1}, {0, 2}, {50, 4}, {55, 5}, {80, 1}, {90, 2}, {95, 3}},
     {},
     100,
     Range::Day,
     60,
     5,
     "Availability: 91.66 %",
     "Outages: 1",
     "Longest outage: 5 min 00 s",
     "Median load time: no loads",
     "95th percentile: no loads",
     "Failed loads: 0 of 0"},
    {"a log recreated at start-up after events were lost",
     {Header(0), {0, 1}, {0, 2}, Header(500), {500, 1}, {510, 2}},
     {},
     600,
     Range::Day,
     90,
     0,
     "Availability: 100 %",
     "Outages: 0",
     "Longest outage: none",
     "Median load time: no loads",
     "95th percentile: no loads",
     "Failed loads: 0 of 0"},
    {"probes without an event log: load times, nothing monitored",
     {},
     {{1, 300}, {2, 100}, {3, 200}, {4, 0}, {5, 400}, {6, 5000}},
     60,
     Range::Day,
     0,
     0,
     "Availability: not monitored in this range",
     "Outages: 0",
     "Longest outage: none",
     "Median load time: 300 ms",
     "95th percentile: 5,000 ms",
     "Failed loads: 1 of 6"},
    {"twenty load times: nearest-rank median and 95th percentile",
     {Header(0), {0, 1}, {0, 2}},
     [] {
         std::vector<Probe> p;
         // The slowest load comes first: minute 1 gets 200 ms and minute 20 gets 10 ms. Taking the
         // 10th and 19th entry in log order would give wrong values; sorted by size they are 100
         // and 190 ms.
         for (int i = 20; i >= 1; --i)
             p.push_back({21 - i, i * 10});
         return p;
     }(),
     30,
     Range::Day,
     30,
     0,
     "Availability: 100 %",
     "Outages: 0",
     "Longest outage: none",
     "Median load time: 100 ms",
     "95th percentile: 190 ms",
     "Failed loads: 0 of 20"},
    {"probes older than the range do not count",
     {},
     {{0, 100}, {2000, 700}, {2001, 0}},
     2100,
     Range::Day,
     0,
     0,
     "Availability: not monitored in this range",
     "Outages: 0",
     "Longest outage: none",
     "Median load time: 700 ms",
     "95th percentile: 700 ms",
     "Failed loads: 1 of 2"},
};

class FigureCases : public ::testing::TestWithParam<FigureCase>
{
};

} // namespace

TEST_P(FigureCases, FromTheLogsAsWritten)
{
    const FigureCase& c = GetParam();
    QTemporaryDir dir;
    const QString events = dir.filePath(QStringLiteral("Tavisent.log"));
    const QString probes = dir.filePath(QStringLiteral("Tavisent_PageLoad.log"));
    // A case without events leaves the event log missing altogether, so the history has to cope
    // with a file that does not exist. The page load log is written even when it has no probes.
    if (!c.events.empty())
        Write(events, EventLog(c.events));
    Write(probes, PageLoadLog(c.probes));

    EventHistory eventHistory(events);
    PageLoadHistory probeHistory(probes);
    // The histories are refreshed after the files are written and before their events and samples
    // are used.
    eventHistory.Refresh();
    probeHistory.Refresh();
    // The same moment goes into the timeline, the span and the summary. An outage still under way
    // is measured up to it: down since minute 100 and seen at 160 makes one hour.
    const qint64 now = AtMinute(c.nowMinute).toSecsSinceEpoch();
    const Timeline timeline = BuildTimeline(eventHistory.Events(), now);
    const Span span = RangeSpan(c.range, now, timeline, probeHistory.Samples());
    const Figures f = ComputeFigures(timeline, probeHistory.Samples(), span);

    EXPECT_EQ(f.monitoredSeconds, c.monitoredMinutes * 60);
    EXPECT_EQ(f.downSeconds, c.downMinutes * 60);
    const FigureTexts t = TextsOf(f);
    EXPECT_EQ(t.availability, c.availability);
    EXPECT_EQ(t.outages, c.outages);
    EXPECT_EQ(t.longestOutage, c.longest);
    EXPECT_EQ(t.median, c.median);
    EXPECT_EQ(t.percentile95, c.percentile95);
    EXPECT_EQ(t.failedLoads, c.failed);

    // The same figures from the summary a long range is read into.
    PageLoadSummary summary(probes);
    // The start is set before Refresh, so the log is read with the range known. Everything passes
    // kNoStart in place of the span's own start.
    summary.SetFrom(c.range == Range::Everything ? LoadSummary::kNoStart : span.from, now);
    summary.Refresh();
    // The timeline is the same as above; the samples alone are replaced by the summary. The median
    // and percentile must still match to the millisecond, so a summary that blurs load times would
    // fail here.
    const FigureTexts s = TextsOf(ComputeFigures(timeline, summary.Summary(), span));
    EXPECT_EQ(s.median, c.median) << "summarised";
    EXPECT_EQ(s.percentile95, c.percentile95) << "summarised";
    EXPECT_EQ(s.failedLoads, c.failed) << "summarised";
    EXPECT_EQ(s.longestOutage, c.longest) << "summarised";
}

// No name function is given, so the tests are numbered. The case names contain spaces and
// punctuation, which test names may not, and appear through PrintTo instead.
INSTANTIATE_TEST_SUITE_P(Figures, FigureCases, ::testing::ValuesIn(kCases));

TEST(DurationText, EachUnit)
{
    // The rows sit on both sides of each change of unit. From a minute up two units are shown, the
    // smaller with two digits, and what lies below them is dropped: 86399 s reads "23 h 59 min"
    // without its 59 seconds, and 90061 s loses a minute and a second.
    const struct {
        qint64 s;
        const char* text;
    } rows[] = {{0, "0 s"},
                {59, "59 s"},
                {60, "1 min 00 s"},
                {3599, "59 min 59 s"},
                {3600, "1 h 00 min"},
                {86399, "23 h 59 min"},
                {86400, "1 d 00 h"},
                {90061, "1 d 01 h"},
                {400 * 86400, "400 d 00 h"}};
    for (const auto& r : rows)
        EXPECT_EQ(DurationText(r.s), r.text) << r.s;
}

TEST(Availability, AnyDowntimeNeverReadsAHundred)
{
    Figures f;
    f.monitoredSeconds = 365LL * 86400;
    // One second in 31,536,000 is 99.999997 percent up, which rounding to two decimals would turn
    // into 100. Cutting keeps it at 99.99.
    f.downSeconds = 1;
    EXPECT_EQ(TextsOf(f).availability, "Availability: 99.99 %");
}

// However many probes a range holds, the chart gets at most two points a bucket, and a lone spike
// and a lone failure among them are still there.
TEST(Downsample, ASpikeAndAFailureSurviveAYearOfProbes)
{
    std::vector<LoadSample> samples;
    const qint64 start = 1'700'000'000;
    // One probe a minute for 365 days, 365 times 1440. Spread over 1600 buckets that is about 328
    // probes in each.
    const int n = 525'600;
    samples.reserve(n);
    for (int i = 0; i < n; ++i)
        samples.push_back({start + i * 60LL, 200 + (i % 7) * 10});
    // The other loads lie between 200 and 260 ms, so this one stands out alone. An average over
    // its bucket would flatten it, and the 0 after it is the single failure.
    samples[300'000].ms = 25'000;
    samples[400'000].ms = 0;
    const Span span{start, start + n * 60LL};
    const ChartPoints points = Downsample(samples, span, 1600, Timeline{});
    EXPECT_LE(points.loads.size(), 2 * 1600);
    // The lower bound guards against thinning too much: 1600 points are one for each bucket.
    EXPECT_GE(points.loads.size(), 1600);
    EXPECT_EQ(points.maxMs, 25'000);
    const auto spike = std::find_if(points.loads.begin(), points.loads.end(),
                                    [](const QPointF& p) { return p.y() == 25'000; });
    ASSERT_NE(spike, points.loads.end());
    // Chart positions are in milliseconds and samples in seconds, hence the factor of 1000. The
    // spike has to keep its own time, not that of its bucket.
    EXPECT_EQ(spike->x(), double(samples[300'000].time) * 1000.0);
    ASSERT_EQ(points.failures.size(), 1);
    EXPECT_EQ(points.failures[0], QPointF(double(samples[400'000].time) * 1000.0, 0));
    // The line is drawn from point to point, so two points from one bucket must come out in order
    // of time, whichever is the higher.
    EXPECT_TRUE(std::is_sorted(points.loads.begin(), points.loads.end(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
}

TEST(OutageBands, ShortOutagesStayVisibleAndCloseOnesJoin)
{
    Timeline t;
    t.outages = {{100, 100, false, false, 100},
                 {105, 110, false, false, 105},
                 {500, 900, false, false, 500},
                 {950, 2000, true, false, 950}};
    // The last argument, 10, is the least width of a band. An outage is widened from its start, so
    // the second, 105 to 110, reaches 115, which becomes the end of the joined band.
    const auto bands = OutageBands(t, {0, 1000}, 20, 10);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].start, 100); // the two first, each widened to 10 s, are 5 s apart: one band
    EXPECT_EQ(bands[0].end, 115);
    EXPECT_EQ(bands[1].start, 500);
    EXPECT_EQ(bands[1].end, 900);
    EXPECT_EQ(bands[2].start, 950); // 50 s after the one before: a band of its own, cut at the range
    EXPECT_EQ(bands[2].end, 1000);
    // The mark stays although the outage's end at 2000 lies outside the range and the band is cut
    // at 1000.
    EXPECT_TRUE(bands[2].ongoing);
}

// The line stops where the probes stopped because monitoring did, and nowhere else.
TEST(Downsample, TheLineBreaksAcrossATimeWithoutMonitoring)
{
    const qint64 h = 3600;
    std::vector<LoadSample> everyFiveMinutes;
    for (qint64 t = 0; t < 28 * h; t += 300) {
        // Leaves out the eight hours from 10 h to 18 h: the last probe before the gap is at 9 h 55
        // min, the next at exactly 18 h.
        if (t < 10 * h || t >= 18 * h)
            everyFiveMinutes.push_back({t, 300});
    }
    std::vector<LoadSample> slowerLater;
    // The step grows from 5 to 40 minutes at 10 h. Gaps eight times the earlier ones must not
    // count as a break while the job runs on.
    for (qint64 t = 0; t < 28 * h; t += (t < 10 * h ? 300 : 2400))
        slowerLater.push_back({t, 300});
    // Two jobs with the night between them, against one job across the whole time. The same
    // samples are drawn with both, so the difference in breaks comes from the timeline alone.
    const Timeline stoppedAtNight{{{0, 10 * h, false, false, 0}, {18 * h, 28 * h, true, false, 18 * h}}, {}};
    const Timeline oneJob{{{0, 28 * h, true, false, 0}}, {}};
    const struct {
        const char* name;
        // A reference, so the two sample vectors above must outlive the rows.
        const std::vector<LoadSample>& samples;
        Timeline timeline;
        qsizetype breaks;
    } rows[] = {
        {"stopped for the night", everyFiveMinutes, stoppedAtNight, 1},
        {"the job ran on while no probe completed", everyFiveMinutes, oneJob, 0},
        {"no event log: the probes' rhythm tells", everyFiveMinutes, Timeline{}, 1},
        {"probes every 40 minutes instead of 5", slowerLater, oneJob, 0},
    };
    for (const auto& r : rows) {
        // 28 hours over 1600 buckets make 63 s a bucket, less than the 300 s between probes. No
        // bucket holds two probes, so thinning plays no part in where the line breaks.
        const ChartPoints points = Downsample(r.samples, {0, 28 * h}, 1600, r.timeline);
        EXPECT_EQ(points.breaks.size(), r.breaks) << r.name;
        if (r.breaks == 1) {
            // A break is the index of the first point after the gap, so the point before it ends
            // the earlier stretch. Both are compared in milliseconds.
            const QPointF before = points.loads[points.breaks[0] - 1];
            const QPointF after = points.loads[points.breaks[0]];
            EXPECT_LT(before.x(), 10.0 * h * 1000) << r.name;
            EXPECT_GE(after.x(), 18.0 * h * 1000) << r.name;
        }
    }
}
