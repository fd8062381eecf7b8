#include "tests/monitor/loadtimes/LogFixtures.h"

#include "monitor/loadtimes/LoadFigures.h"
#include "monitor/loadtimes/LoadSummary.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace LoadTimes;
using namespace LogFixtures;

namespace
{

constexpr qint64 kDay = 1440; // minutes

// A performance log of one probe a minute over `days`, load times of every size (a few over a
// minute, a few failed), a pause of monitoring of a night in the middle, ending at its last minute.
QByteArray LongLog(qint64 days, quint32 seed)
{
    // The seed is fixed by the caller, so a test sees the same log on every run.
    QRandomGenerator rng(seed);
    QByteArray log = PageLoadTitle();
    for (qint64 m = 0; m < days * kDay; ++m) {
        // Both bounds are strict, so 599 probes are left out: for 60 days the middle is minute
        // 43200, and minutes 43201 to 43799 are missing.
        if (m > days * kDay / 2 && m < days * kDay / 2 + 600)
            continue;
        int ms = 200 + int(rng.bounded(800));
        // A load time of 0 marks a failed load, about one in fifty. The second draw is made only
        // when the first misses, and its slow loads run from 65000 to 119999 ms.
        if (rng.bounded(50) == 0)
            ms = 0;
        else if (rng.bounded(400) == 0)
            ms = 65000 + int(rng.bounded(55000));
        log += ProbeEntry(AtMinute(m), ms);
    }
    return log;
}

class LongLogTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Tavisent_PageLoad.log")); }
    static qint64 At(qint64 minute) { return AtMinute(minute).toSecsSinceEpoch(); }
    // Every sample, read from the top as before.
    std::vector<LoadSample> All() const
    {
        // Without HoldFrom the whole log is read. The samples are copied out because the history
        // ends with this function.
        PageLoadHistory all(path());
        all.Refresh();
        return {all.Samples().begin(), all.Samples().end()};
    }
};

void ExpectSameLoads(const Figures& summarised, const Figures& counted, const char* what)
{
    // The percentiles must be equal, with no allowance for samples having been merged into cells.
    // EXPECT instead of ASSERT lets one run report every figure that differs.
    EXPECT_EQ(summarised.loads, counted.loads) << what;
    EXPECT_EQ(summarised.failedLoads, counted.failedLoads) << what;
    EXPECT_EQ(summarised.medianMs, counted.medianMs) << what;
    EXPECT_EQ(summarised.percentile95Ms, counted.percentile95Ms) << what;
}

} // namespace

TEST_F(LongLogTest, TheRecentRangesReadOnlyTheLogsEnd)
{
    Write(path(), LongLog(60, 1));
    const qint64 now = At(60 * kDay);
    PageLoadHistory recent(path());
    recent.HoldFrom(now - 86400);
    recent.Refresh();
    const auto day = recent.Samples();
    ASSERT_FALSE(day.empty());
    // The limit is 1840 samples, where the whole log has 86400 - 599 = 85801.
    EXPECT_LT(day.size(), size_t(kDay + 400)) << "a day and a few kilobytes before it, not two months";
    EXPECT_LE(day.front().time, now - 86400) << "nothing of the day is missing";
    EXPECT_EQ(day.back().time, At(60 * kDay - 1));

    // The samples held are those of the full log from where they begin.
    const std::vector<LoadSample> all = All();
    const auto first =
        std::find_if(all.begin(), all.end(), [&](const LoadSample& s) { return s.time == day.front().time; });
    ASSERT_NE(first, all.end());
    // Both lists end at the same probe, so an equal count from the same first moment means none
    // was skipped or read twice.
    EXPECT_EQ(size_t(all.end() - first), day.size());

    // A longer range reads further back; a shorter one reads nothing again.
    recent.HoldFrom(now - 30 * 86400);
    recent.Refresh();
    // The range begins at minute 43200, just where the pause starts, so it holds 43200 - 599 =
    // 42601 probes. That is one above the lower limit of 42600.
    EXPECT_GE(recent.Samples().size(), size_t(30 * kDay - 600));
    EXPECT_LT(recent.Samples().size(), size_t(31 * kDay));
    recent.HoldFrom(now - 86400);
    // False means nothing new was read: the thirty days already held cover the one day asked for.
    EXPECT_FALSE(recent.Refresh());
}

TEST_F(LongLogTest, TheSummaryKeepsTheFiguresExact)
{
    // Read by itself, the summary leaves a last line without its line end to the reader after it.
    Write(path(), LongLog(20, 2) + "\r\n");
    const std::vector<LoadSample> all = All();
    const qint64 now = At(20 * kDay);
    const Timeline none;
    const struct {
        const char* what;
        qint64 from;
        // The share of the log given to one thread. The first row's share is far larger than the
        // log, so it is not divided; the value is cast before the shift because 40 bits do not fit
        // an int.
        qint64 bytesPerThread;
    } rows[] = {
        {"everything on one thread", LoadSummary::kNoStart, qint64(1) << 40},
        {"everything in four parts", LoadSummary::kNoStart, 256 * 1024},
        {"since a job started, in four parts", At(7 * kDay + 13), 64 * 1024},
        {"since a job started five minutes ago", At(20 * kDay - 5), 64 * 1024},
    };
    for (const auto& r : rows) {
        const int fd = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        LoadSummary summary;
        // The descriptor is closed right after this, so all later figures must come from what the
        // summary holds.
        SummariseLog(fd, QFileInfo(path()).size(), r.from, now, summary, r.bytesPerThread);
        ::close(fd);
        // kNoStart is a marker and no moment, so the span then begins at the first sample.
        const Span span{r.from == LoadSummary::kNoStart ? all.front().time : r.from, now};
        ExpectSameLoads(ComputeFigures(none, summary, span), ComputeFigures(none, all, span), r.what);
        EXPECT_LE(summary.Cells().size(), 2 * LoadSummary::kCells) << r.what;
        const ChartPoints points = Downsample(summary, span, 1600, none);
        const ChartPoints counted = Downsample(all, span, 1600, none);
        EXPECT_EQ(points.maxMs, counted.maxMs) << r.what;
        EXPECT_EQ(points.breaks.size(), counted.breaks.size()) << r.what << ": the night without probes";
        // At most two points for each of the 1600 buckets and two more, 3202, however many probes
        // the span holds.
        EXPECT_LE(points.loads.size(), 2 * 1600 + 2) << r.what;
    }
}

TEST_F(LongLogTest, TheSummaryFollowsTheLogAndItsLastLine)
{
    Write(path(), LongLog(3, 3));
    PageLoadSummary summary(path());
    summary.SetFrom(LoadSummary::kNoStart, At(3 * kDay));
    ASSERT_TRUE(summary.Refresh());
    const Timeline none;
    // The span ends a day after the log does, so the probes appended below at minutes 4320 to 4324
    // fall inside it too.
    const Span span{At(0), At(4 * kDay)};
    ExpectSameLoads(ComputeFigures(none, summary.Summary(), span), ComputeFigures(none, All(), span),
                    "as read");

    // The log's last line has no line end until the next probe: counted once, then replaced.
    const int before = summary.Summary().Loads() + summary.Summary().FailedLoads();
    for (int i = 0; i < 5; ++i)
        Append(path(), ProbeEntry(AtMinute(3 * kDay + i), 120000 - i));
    ASSERT_TRUE(summary.Refresh());
    // A last line counted once as unfinished and again when its line end arrives would give before
    // + 6.
    EXPECT_EQ(summary.Summary().Loads() + summary.Summary().FailedLoads(), before + 5);
    ExpectSameLoads(ComputeFigures(none, summary.Summary(), span), ComputeFigures(none, All(), span),
                    "appended");
    EXPECT_EQ(summary.Summary().LastTime(), At(3 * kDay + 4));

    // A new start reads again from there.
    summary.SetFrom(At(3 * kDay + 2), At(3 * kDay + 5));
    ASSERT_TRUE(summary.Refresh());
    // Minutes +2, +3 and +4 remain, with 119998, 119997 and 119996 ms, so the median is the middle
    // one.
    EXPECT_EQ(summary.Summary().Loads(), 3);
    EXPECT_EQ(summary.Summary().LoadPercentile(50), 119997);
}

TEST_F(LongLogTest, AFreshLogGrowsIntoALongOneInFewCells)
{
    Write(path(), PageLoadTitle());
    PageLoadSummary summary(path());
    summary.SetFrom(LoadSummary::kNoStart, At(0));
    summary.Refresh();
    EXPECT_TRUE(summary.Summary().Empty());
    EXPECT_EQ(summary.Summary().CellSeconds(), 1) << "sized for a log without probes";

    // A month of probes, appended a day at a time, as the window sees them come.
    QRandomGenerator rng(4);
    for (qint64 day = 0; day < 30; ++day) {
        QByteArray lines;
        for (qint64 m = day * kDay; m < (day + 1) * kDay; ++m)
            lines += ProbeEntry(AtMinute(m), m % 97 == 0 ? 0 : 100 + int(rng.bounded(900)));
        Append(path(), lines);
        summary.Refresh();
        // Checked after each day, since the limit must hold while the log grows and not just at
        // the end.
        ASSERT_LE(summary.Summary().Cells().size(), 2 * LoadSummary::kCells) << day;
    }
    const Timeline none;
    const Span span{At(0), At(30 * kDay)};
    const std::vector<LoadSample> all = All();
    ExpectSameLoads(ComputeFigures(none, summary.Summary(), span), ComputeFigures(none, all, span), "grown");
    // Probes a minute apart would never share a cell of one second, which makes 43200 cells for
    // the month. Cells have to widen as the log grows.
    EXPECT_GT(summary.Summary().CellSeconds(), 1);
    const ChartPoints points = Downsample(summary.Summary(), span, 1600, none);
    EXPECT_GT(points.loads.size(), 1600) << "still about two points a bucket";
    // Every 97th minute has a failed load, but a failed probe is still a probe and makes no break.
    EXPECT_TRUE(points.breaks.isEmpty());
}

// A log out of time order (the clock was set back ten days at day 20, and probes went on for five):
// the recent ranges find their loads however the lines lie, both in the samples held and in the
// summary.
TEST_F(LongLogTest, ALogOutOfTimeOrderIsReadWholeForTheRecentRanges)
{
    QByteArray log = LongLog(20, 4);
    for (qint64 m = 10 * kDay; m < 15 * kDay; ++m)
        log += ProbeEntry(AtMinute(m), 300);
    Write(path(), log);
    const qint64 now = At(20 * kDay);
    const qint64 from = now - 86400;
    const std::vector<LoadSample> all = All();
    const auto inDay = size_t(std::count_if(
        all.begin(), all.end(), [&](const LoadSample& s) { return s.time >= from && s.time <= now; }));
    ASSERT_GT(inDay, size_t(kDay - 10));

    PageLoadHistory recent(path());
    recent.HoldFrom(from);
    recent.Refresh();
    const auto held = recent.Samples();
    EXPECT_EQ(size_t(std::count_if(held.begin(), held.end(),
                                   [&](const LoadSample& s) { return s.time >= from && s.time <= now; })),
              inDay);
    EXPECT_TRUE(std::is_sorted(held.begin(), held.end(),
                               [](const LoadSample& a, const LoadSample& b) { return a.time < b.time; }));

    const int fd = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    LoadSummary summary;
    SummariseLog(fd, QFileInfo(path()).size(), from, now, summary, qint64(1) << 40);
    ::close(fd);
    const Timeline none;
    ExpectSameLoads(ComputeFigures(none, summary, Span{from, now}),
                    ComputeFigures(none, all, Span{from, now}), "the last day");
    EXPECT_GT(ComputeFigures(none, summary, Span{from, now}).loads, kDay - 100) << "no loads found";
}
