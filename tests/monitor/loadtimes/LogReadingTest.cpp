/*
 * Writes small event logs and page-load logs into a temporary folder and checks what the readers
 * make of them. Most tests run the same path: the LogFixtures builders make the bytes, Write puts
 * them on disk, Refresh reads them, and Events or Samples gives the records to compare. Outage
 * tests pass the events on to BuildTimeline, and one goes on to ComputeFigures. A built entry
 * begins with its line end instead of closing with it, so the newest entry in a log is normally
 * unterminated, and several tests depend on that.
 */
#include "tests/monitor/loadtimes/LogFixtures.h"

#include "monitor/loadtimes/AppendingLog.h"
#include "monitor/loadtimes/EventHistory.h"
#include "monitor/loadtimes/LoadFigures.h"
#include "monitor/loadtimes/PageLoadHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace LoadTimes;
using namespace LogFixtures;

namespace
{

// Gives the expected times in seconds since the epoch, the unit in which events and samples carry
// theirs.
qint64 secs(qint64 minute)
{
    return AtMinute(minute).toSecsSinceEpoch();
}

// Keeps what a log hands over, to see what was read again and what not.
struct RecordingSink : LineSink {
    // Holds copies of the bytes, so the lines can still be compared after Read has returned.
    std::vector<QByteArray> lines;
    QByteArray tail;
    int restarts = 0;
    // Drops the lines and the tail together, since both belong to the content before the restart;
    // only the count goes on.
    void Restart() override
    {
        ++restarts;
        lines.clear();
        tail.clear();
    }
    void Line(const char* b, const char* e) override { lines.emplace_back(b, e - b); }
    // Replaces the tail instead of collecting tails, because an unterminated line can be handed
    // over again, by then complete or longer.
    void Tail(const char* b, const char* e) override { tail = QByteArray(b, e - b); }
};

class LogReading : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so each gets an empty folder of its
    // own, and the same log names can be used throughout without one test seeing another's file.
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

} // namespace

TEST_F(LogReading, EveryEventCodeAndTheHeaderAsTheMonitorWritesThem)
{
    std::vector<Event> script = {Header(0)};
    for (int code = 1; code <= 7; ++code)
        script.push_back({code * 3, code});
    Write(path("Tavisent.log"), EventLog(script));

    EventHistory history(path("Tavisent.log"));
    EXPECT_TRUE(history.Refresh());
    const auto events = history.Events();
    // One header and seven entries. The header takes index 0, so from there on an entry's index
    // equals its code: code 4 is events[4], at minute 12.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].code, LogEvent::kLogCreated);
    EXPECT_EQ(events[0].time, secs(0));
    for (int code = 1; code <= 7; ++code) {
        EXPECT_EQ(events[code].code, code);
        EXPECT_EQ(events[code].time, secs(code * 3)) << code;
    }
    // The file has not changed since the first call, so a second Refresh must report no change
    // even though events are held.
    EXPECT_FALSE(history.Refresh()) << "nothing new";
}

// An outage whose alerts could not go out is an outage all the same, whichever response text its
// entry carries.
TEST_F(LogReading, AnOutageWhoseAlertFailedCountsToo)
{
    // Code 4 opens an outage and code 5 closes it: minutes 10 to 15 and 20 to 32, which gives the
    // 5 and 12 minutes expected below.
    QByteArray log = EventLog({Header(0), {0, 1}, {0, 2}, {10, 4}, {15, 5}, {20, 4}, {32, 5}});
    // The search runs from the end, so it finds the response of the second outage and leaves the
    // first as it was written.
    const qsizetype second = log.lastIndexOf("   Alert sent");
    // lastIndexOf gives -1 when the text is not there; the test stops here instead of replacing at
    // a wrong place.
    ASSERT_GT(second, 0);
    // Both texts are 13 characters long, the new one with two blanks fewer in front, so the entry
    // keeps its length.
    log.replace(second, 13, " Alert failed");
    Write(path("Tavisent.log"), log);
    EventHistory history(path("Tavisent.log"));
    history.Refresh();
    // Both outages are closed before minute 40, so the end given here does not affect their
    // lengths.
    const Timeline t = BuildTimeline(history.Events(), secs(40));
    ASSERT_EQ(t.outages.size(), 2u);
    EXPECT_EQ(t.outages[0].Length(), 5 * 60);
    EXPECT_EQ(t.outages[1].Length(), 12 * 60);
}

TEST_F(LogReading, AfternoonAndMidnightTimesOnTheTwelveHourClock)
{
    // The edges of the twelve-hour clock: 0:00 is written as 12 AM and 12:00 as 12 PM, so adding
    // 12 to each PM hour would make noon 24, and leaving AM hours alone would make midnight 12.
    // The rows rise in time, so samples come out under the same index.
    const struct {
        QTime t;
    } rows[] = {{QTime(0, 0, 0)},  {QTime(0, 59, 59)}, {QTime(11, 59, 59)},
                {QTime(12, 0, 0)}, {QTime(13, 1, 2)},  {QTime(23, 59, 59)}};
    QByteArray log = PageLoadTitle();
    for (const auto& r : rows)
        log += ProbeEntry(QDateTime(QDate(2026, 2, 28), r.t), 250);
    Write(path("p.log"), log);
    PageLoadHistory history(path("p.log"));
    history.Refresh();
    const auto samples = history.Samples();
    ASSERT_EQ(samples.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(samples[i].time, QDateTime(QDate(2026, 2, 28), rows[i].t).toSecsSinceEpoch()) << i;
}

TEST_F(LogReading, LoadTimesOfEveryWidthAndTheFailedLoad)
{
    // 7 ms fills its field with blanks, 12345 fills it, 123456 runs on and moves the address.
    const int loads[] = {7, 12345, 123456, 0, 999};
    std::vector<Probe> probes;
    for (int i = 0; i < 5; ++i)
        probes.push_back({i, loads[i]});
    // The probe with 0 ms is written with the error page as its address, and must come back as a
    // failed load, not as a very fast one.
    Write(path("p.log"), PageLoadLog(probes));
    PageLoadHistory history(path("p.log"));
    history.Refresh();
    const auto samples = history.Samples();
    ASSERT_EQ(samples.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(samples[i].ms, loads[i]);
        EXPECT_EQ(samples[i].time, secs(i));
        EXPECT_EQ(samples[i].Failed(), loads[i] == 0);
    }
}

// Whatever a line that is not an entry holds, it is passed over and the entries around it stand.
TEST_F(LogReading, LinesOfAnyOtherShapeArePassedOver)
{
    // Each row goes into both logs, so event-shaped rows also test the page-load reader and the
    // other way round. The row of raw bytes gives its length, 15, because its first byte is a zero
    // that would otherwise end the text at once.
    const QByteArray rows[] = {
        "",
        "hello",
        QByteArray(46, '*'),
        "   Date          Time             Event             Response",
        "   Date          Time             Event          Response",
        "   Date          Time         LoadTime (ms)               URL",
        "02/30/2026    10:00:00 AM    -WebServer is down    Alert sent", // no such day
        "07/06/2026    13:00:00 PM    -WebServer is down    Alert sent", // no such hour
        "07/06/2026    10:61:00 AM    -WebServer is down    Alert sent",
        "07/06/2026    10:00:00 XM    -WebServer is down    Alert sent",
        "07/06/2026    10:00:00 AM    -WebServer is sideways      OK",
        "07/06/2026    10:00:00 AM-WebServer is down    Alert sent",
        "07/06/2026    10:00",
        "7/6/2026    10:00:00 AM    -WebServer is down    Alert sent",
        "07/06/2026    10:00:00 AM         abc           http://x/",
        "07/06/2026    10:00:00 AM         1234567890           http://x/", // 10 digits
        "07/06/2026    10:00:00 AM         12x           http://x/",
        QByteArray("\0\xff\xfe\x01 07/06/2026", 15),
        "* Create Date:     garbage *",
    };
    for (const QByteArray& garbage : rows) {
        // The line end in front of the garbage closes the entry before it, and the one that begins
        // the next entry closes the garbage. Four events are expected: the header, codes 1 and 2,
        // and the code 4 that follows the garbage.
        Write(path("Tavisent.log"),
              EventLog({Header(0), {0, 1}, {1, 2}}) + "\r\n" + garbage + EventEntry(4, AtMinute(5)));
        EventHistory events(path("Tavisent.log"));
        events.Refresh();
        ASSERT_EQ(events.Events().size(), 4u) << garbage.toStdString();
        EXPECT_EQ(events.Events()[3].code, LogEvent::kServerDown) << garbage.toStdString();

        Write(path("p.log"), PageLoadLog({{0, 100}}) + "\r\n" + garbage + ProbeEntry(AtMinute(1), 200));
        PageLoadHistory probes(path("p.log"));
        probes.Refresh();
        ASSERT_EQ(probes.Samples().size(), 2u) << garbage.toStdString();
        EXPECT_EQ(probes.Samples()[1].ms, 200) << garbage.toStdString();
    }
}

TEST_F(LogReading, LineEndsOfAnEditorAreReadToo)
{
    QByteArray log = PageLoadLog({{0, 100}, {1, 200}, {2, 300}});
    log.replace("\r\n", "\n");
    // The added line end closes the last probe too, so all three arrive as finished lines, and the
    // end of the file must not count as a fourth.
    Write(path("p.log"), log + "\n");
    PageLoadHistory history(path("p.log"));
    history.Refresh();
    ASSERT_EQ(history.Samples().size(), 3u);
    EXPECT_EQ(history.Samples()[2].ms, 300);
}

TEST_F(LogReading, ATitleInTheMiddleAndTheMenuVariantOfTheHeader)
{
    Write(path("Tavisent.log"),
          EventLog({Header(0), {0, 1}, {1, 2}, MenuHeader(30), {40, 4}, Header(60), {60, 1}}));
    EventHistory events(path("Tavisent.log"));
    events.Refresh();
    std::vector<int> codes;
    for (const EventRecord& e : events.Events())
        codes.push_back(e.code);
    // A header in the middle counts as an event with code 0 and does not discard what came before
    // it; the menu variant at index 3 counts like the start-up one.
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 0, 4, 0, 1}));
    EXPECT_EQ(events.Events()[3].time, secs(30));

    // The probe at minute -1 only writes a second title line, so two samples remain, not three.
    Write(path("p.log"), PageLoadLog({{0, 100}, {-1, 0}, {5, 200}}));
    PageLoadHistory probes(path("p.log"));
    probes.Refresh();
    ASSERT_EQ(probes.Samples().size(), 2u);
    EXPECT_EQ(probes.Samples()[1].ms, 200);
}

TEST_F(LogReading, AFreshLogWithOnlyItsTitleLine)
{
    Write(path("p.log"), PageLoadTitle());
    Write(path("Tavisent.log"), HeaderBlock(Base(), EventLogText::TitleVariant::Menu));
    PageLoadHistory probes(path("p.log"));
    EventHistory events(path("Tavisent.log"));
    // True although there are no samples: the result tells that the log was read, not that it held
    // a probe.
    EXPECT_TRUE(probes.Refresh());
    EXPECT_TRUE(probes.Samples().empty());
    events.Refresh();
    ASSERT_EQ(events.Events().size(), 1u);
    EXPECT_EQ(events.Events()[0].code, LogEvent::kLogCreated);
}

TEST_F(LogReading, EntriesWrittenAfterTheClockWasSetBackComeOutInTimeOrder)
{
    // The probe at minute 5 is third in the file but must come out first, so the samples follow
    // their times and not their place in the log.
    Write(path("p.log"), PageLoadLog({{10, 100}, {20, 200}, {5, 50}, {30, 300}}));
    PageLoadHistory history(path("p.log"));
    history.Refresh();
    std::vector<int> ms;
    for (const LoadSample& s : history.Samples())
        ms.push_back(s.ms);
    EXPECT_EQ(ms, (std::vector<int>{50, 100, 200, 300}));
}

TEST_F(LogReading, AMissingLogIsEmptyAndNotAnError)
{
    PageLoadHistory history(path("none.log"));
    // Nothing was held before and nothing is there now, so there is no change to report. A log
    // that disappears after it was read does make Refresh return true, as the "deleted" case
    // further down expects.
    EXPECT_FALSE(history.Refresh());
    EXPECT_TRUE(history.Samples().empty());
    EXPECT_FALSE(history.File().Exists());
    EXPECT_TRUE(history.File().Error().isEmpty());
}

TEST_F(LogReading, AnUnreadableLogSaysWhy)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read permission";
    Write(path("p.log"), PageLoadLog({{0, 100}}));
    // Leaves write permission only, so the file is still found but cannot be opened for reading.
    // Exists and Error have to tell these two states apart.
    QFile::setPermissions(path("p.log"), QFile::WriteOwner);
    PageLoadHistory history(path("p.log"));
    history.Refresh();
    EXPECT_TRUE(history.File().Exists());
    EXPECT_EQ(history.File().Error(), "Permission denied");
    EXPECT_TRUE(history.Samples().empty());
}

TEST_F(LogReading, AFolderInTheLogsPlaceIsNotAFile)
{
    // On Linux a folder can be opened for reading, so a successful open alone does not show that
    // the path is a file.
    QDir().mkpath(path("p.log"));
    PageLoadHistory history(path("p.log"));
    history.Refresh();
    EXPECT_EQ(history.File().Error(), "not a regular file");
}

// Appends are read from where the last read stopped: the lines before are not handed over again,
// and the unterminated last line comes again once it is followed by another.
TEST_F(LogReading, OnlyWhatWasAppendedIsReadAgain)
{
    Write(path("p.log"), PageLoadLog({{0, 100}, {1, 200}}));
    AppendingLog log(path("p.log"));
    RecordingSink sink;
    EXPECT_TRUE(log.Read(sink));
    ASSERT_EQ(sink.lines.size(), 2u); // the title and the first probe; the second has no line end yet
    // The builder's entry begins with CR and LF; mid(2) removes them, as the sink gets a line
    // without its line end.
    EXPECT_EQ(sink.tail, ProbeEntry(AtMinute(1), 200).mid(2));

    // Only the lines are cleared, so that whatever appears afterwards must come from the next
    // Read.
    sink.lines.clear();
    EXPECT_FALSE(log.Read(sink));
    EXPECT_TRUE(sink.lines.empty());

    // The appended entry begins with a line end, which completes the probe at minute 1. That probe
    // now arrives as a line, and the new one takes its place as the tail.
    Append(path("p.log"), ProbeEntry(AtMinute(2), 300));
    EXPECT_TRUE(log.Read(sink));
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0], ProbeEntry(AtMinute(1), 200).mid(2));
    EXPECT_EQ(sink.tail, ProbeEntry(AtMinute(2), 300).mid(2));
    // Counts the first Read as well: starting on a log not read before is no restart.
    EXPECT_EQ(sink.restarts, 0);

    PageLoadHistory history(path("p.log"));
    history.Refresh();
    Append(path("p.log"), ProbeEntry(AtMinute(3), 400));
    EXPECT_TRUE(history.Refresh());
    std::vector<int> ms;
    for (const LoadSample& s : history.Samples())
        ms.push_back(s.ms);
    // The probe with 300 ms was the unterminated last line at the first Refresh and a finished
    // line at the second, and must still count once.
    EXPECT_EQ(ms, (std::vector<int>{100, 200, 300, 400}));
}

// A log deleted, shrunk, rewritten or replaced is read again from its start, and nothing of the
// old file is kept.
TEST_F(LogReading, ALogThatWasReplacedIsReadFromTheStart)
{
    const QByteArray longer = PageLoadLog({{0, 100}, {1, 200}, {2, 300}, {3, 400}});
    // Differs from the first probe on. Written in place with one more probe it is longer than the
    // old file, so growth alone looks like an append, and reading on from the old position would
    // keep the 100 where 900 belongs.
    const QByteArray other = PageLoadLog({{0, 900}, {1, 800}, {2, 700}, {3, 600}});
    const struct {
        const char* name;
        std::function<void(const QString&)> change;
        std::vector<int> after;
    } rows[] = {
        {"shrunk",
         [](const QString& p) {
             Write(p, PageLoadLog({{9, 50}}));
         },
         {50}},
        {"deleted", [](const QString& p) { QFile::remove(p); }, {}},
        {"replaced by a longer file", [&](const QString& p) { Replace(p, longer); }, {100, 200, 300, 400}},
        {"rewritten in place, longer",
         [&](const QString& p) { Write(p, other + ProbeEntry(AtMinute(4), 500)); },
         {900, 800, 700, 600, 500}},
        {"deleted and created anew",
         [&](const QString& p) {
             // The new file is longer than the one removed, and a file system may give it the same
             // inode number, so neither size nor number is certain to show the change.
             QFile::remove(p);
             Write(p, PageLoadLog({{7, 70}, {8, 80}, {9, 90}}));
         },
         {70, 80, 90}},
    };
    for (const auto& r : rows) {
        Write(path("p.log"), PageLoadLog({{0, 100}, {1, 200}}));
        PageLoadHistory history(path("p.log"));
        history.Refresh();
        ASSERT_EQ(history.Samples().size(), 2u);
        r.change(path("p.log"));
        // True for the deleted log as well, because losing the samples it held is a change.
        EXPECT_TRUE(history.Refresh()) << r.name;
        std::vector<int> ms;
        for (const LoadSample& s : history.Samples())
            ms.push_back(s.ms);
        EXPECT_EQ(ms, r.after) << r.name;
        EXPECT_EQ(history.File().Exists(), QFile::exists(path("p.log"))) << r.name;
    }
}

TEST_F(LogReading, AnEndlessLineIsPassedOverWithoutKeepingIt)
{
    QByteArray log = PageLoadLog({{0, 100}});
    // No line end comes until the one that begins the next probe, so the reader has to skip more
    // than one maximum length and then find the start of that probe.
    log += "\r\n" + QByteArray(3 * AppendingLog::kMaxLine, 'x');
    log += ProbeEntry(AtMinute(1), 200);
    Write(path("p.log"), log);
    PageLoadHistory history(path("p.log"));
    history.Refresh();
    ASSERT_EQ(history.Samples().size(), 2u);
    EXPECT_EQ(history.Samples()[1].ms, 200);
}

// An outage across the change to summer time lasts as long as the clock on the wall says minus the
// hour it skipped.
TEST_F(LogReading, TimesAcrossAChangeOfSummerTime)
{
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin")))
        GTEST_SKIP() << "no time-zone data for Europe/Berlin";
    // A null result means that TZ was not set, which is different from set but empty; the
    // restoring below needs to know which it was.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the changed TZ, both here and after the old value is put back.
    tzset();
    // 29 March 2026: at 2:00 the clocks go forward to 3:00.
    const QByteArray log = "03/29/2026    01:30:00 AM    -WebServer is down    Alert sent\r\n"
                           "03/29/2026    03:30:00 AM    -WebServer is up          OK\r\n"
                           "03/30/2026    03:30:00 AM    -WebServer is up          OK";
    Write(path("Tavisent.log"), log);
    EventHistory events(path("Tavisent.log"));
    events.Refresh();
    // The zone is put back before the checks, since a failing ASSERT leaves the function and would
    // otherwise pass the Berlin zone on to later tests in the process.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    ASSERT_EQ(events.Events().size(), 3u);
    EXPECT_EQ(events.Events()[1].time - events.Events()[0].time, 3600);
    EXPECT_EQ(events.Events()[2].time - events.Events()[1].time, 24 * 3600);
}

TEST_F(LogReading, AnAlertThatFailedOrWasPausedIsAnOutageAsOneSent)
{
    const QByteArray header = EventLog({Header(0)});
    const QByteArray lines =
        (EventLogText::AlertEntry(AtMinute(3), AlertOutcome::Sent) + EventLogText::Entry(5, AtMinute(5)) +
         EventLogText::AlertEntry(AtMinute(7), AlertOutcome::Failed) + EventLogText::Entry(5, AtMinute(9)) +
         EventLogText::AlertEntry(AtMinute(11), AlertOutcome::Paused) + EventLogText::Entry(5, AtMinute(14)))
            .toLatin1();
    Write(path("Tavisent.log"), header + lines);

    EventHistory history(path("Tavisent.log"));
    EXPECT_TRUE(history.Refresh());
    const auto events = history.Events();
    // The header and three pairs of down and up, so the down entries are at the odd indexes 1, 3
    // and 5.
    ASSERT_EQ(events.size(), 7u);
    const struct {
        size_t index;
        qint64 minute;
        AlertOutcome alert;
    } downs[] = {{1, 3, AlertOutcome::Sent}, {3, 7, AlertOutcome::Failed}, {5, 11, AlertOutcome::Paused}};
    for (const auto& d : downs) {
        EXPECT_EQ(events[d.index].code, LogEvent::kServerDown) << d.minute;
        EXPECT_EQ(events[d.index].time, secs(d.minute));
        EXPECT_EQ(events[d.index].alert, d.alert) << d.minute;
    }

    // Three outages; the paused one is an outage like the others, whose alert nobody received.
    const Timeline t = BuildTimeline(events, secs(20));
    ASSERT_EQ(t.outages.size(), 3u);
    EXPECT_FALSE(t.outages[0].alertHeld);
    // A failed alert is not a held one: of the three outcomes only Paused sets alertHeld.
    EXPECT_FALSE(t.outages[1].alertHeld);
    EXPECT_TRUE(t.outages[2].alertHeld);
    EXPECT_EQ(t.outages[2].Length(), secs(14) - secs(11));
    // No load samples are passed, as the outage text is drawn from the timeline alone.
    const Figures f = ComputeFigures(t, std::span<const LoadSample>{}, Span{secs(0), secs(20)});
    EXPECT_EQ(TextsOf(f).outages, QStringLiteral("Outages: 3, 1 with the alert paused"));
}
