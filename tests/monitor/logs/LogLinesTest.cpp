/*
 * Lines built by the event log's and the page-load log's own writers go straight into their
 * parsers here, so a change of format on one side alone fails. The first half works in memory:
 * text is turned into bytes, parsed, and compared with the code, moment or load time it was made
 * from. The second half writes real files in a sandbox through LogFileObjects, checking what it
 * still holds afterwards and which names it refuses to open.
 */
#include "monitor/logs/EventLogParser.h"
#include "monitor/logs/EventLogText.h"
#include "monitor/logs/LogFileObjects.h"
#include "monitor/logs/PerformanceLog.h"
#include "monitor/logs/PerformanceLogParser.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/PlatformError.h"
#include "tests/common/Sandbox.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A local time in whole seconds. The logs are read back to seconds, so a moment with milliseconds
// could hide what was lost.
const QDateTime kAt(QDate(2026, 3, 14), QTime(21, 5, 7));

// A line as the writer puts it in the file, without the CR LF that begins it.
QByteArray Bytes(const QString& entry)
{
    // Entries carry their line break in front, so "\r\nabc" becomes "abc", while text without that
    // start passes through whole.
    return (entry.startsWith(QStringLiteral("\r\n")) ? entry.mid(2) : entry).toLatin1();
}

// The record comes back even when parsing failed, so a caller looks at ok before trusting its
// fields.
LogLines::EventRecord ReadEvent(const QByteArray& line, bool* ok)
{
    // A new mapper for each line, so nothing it may keep from one line can help or spoil the next.
    LogLines::LocalTimeMapper mapper;
    LogLines::EventRecord r;
    *ok = LogLines::ParseEventLine(line.constData(), line.constData() + line.size(), mapper, r);
    return r;
}

TEST(EventLogLines, EveryCodeTheWriterWritesReadsBackAsItsCodeAndMoment)
{
    const struct {
        QString entry;
        LogEvent code;
        // Rows that name no outcome expect Sent, including events that have nothing to do with an
        // alert.
        AlertOutcome alert = AlertOutcome::Sent;
    } rows[] = {
        {EventLogText::Entry(kProgramStarts, kAt), kProgramStarts},
        {EventLogText::Entry(kTestingBegins, kAt), kTestingBegins},
        {EventLogText::Entry(kTestingStopped, kAt), kTestingStopped},
        {EventLogText::Entry(kServerDown, kAt), kServerDown, AlertOutcome::Sent},
        {EventLogText::AlertEntry(kAt, AlertOutcome::Sent), kServerDown, AlertOutcome::Sent},
        {EventLogText::AlertEntry(kAt, AlertOutcome::Failed), kServerDown, AlertOutcome::Failed},
        {EventLogText::AlertEntry(kAt, AlertOutcome::Paused), kServerDown, AlertOutcome::Paused},
        {EventLogText::Entry(kServerUp, kAt), kServerUp},
        {EventLogText::Entry(kProgramCloses, kAt), kProgramCloses},
        {EventLogText::Entry(kNameNotResolved, kAt), kNameNotResolved},
        {EventLogText::CreateDateLine(kAt), kLogCreated},
    };
    for (const auto& r : rows) {
        bool ok = false;
        const LogLines::EventRecord read = ReadEvent(Bytes(r.entry), &ok);
        // Stops at the first unreadable line, since the fields compared below mean nothing without
        // a parse.
        ASSERT_TRUE(ok) << r.entry.toStdString();
        EXPECT_EQ(read.code, r.code) << r.entry.toStdString();
        EXPECT_EQ(read.time, kAt.toSecsSinceEpoch()) << r.entry.toStdString();
        EXPECT_EQ(read.alert, r.alert) << r.entry.toStdString();
    }
}

TEST(EventLogLines, TheHeaderAroundTheCreateDateIsNoEvent)
{
    for (const auto variant : {EventLogText::TitleVariant::StartUp, EventLogText::TitleVariant::Menu}) {
        bool ok = true;
        ReadEvent(Bytes(EventLogText::TitleLine(variant)), &ok);
        EXPECT_FALSE(ok);
    }
    bool ok = true;
    ReadEvent(Bytes(EventLogText::AsteriskLine()), &ok);
    EXPECT_FALSE(ok);
}

TEST(PerformanceLogLines, WhatTheProbeWritesReadsBackAsItsMomentAndLoadTime)
{
    // The last row is the odd one: 812 was measured, but the location is an error page, so the
    // time must read back as 0 and not as a fast load.
    const struct {
        QString result;
        QString location;
        qint32 ms;
    } rows[] = {
        {"7", "http://a.example/", 7},
        {"1234", "http://a.example/", 1234},
        {"123456", "http://a.example/", 123456},
        {"812", "res://C:\\ieframe.dll/dnserror.htm", 0}, // the browser's error page: no load
    };
    for (const auto& r : rows) {
        const QByteArray line =
            Bytes(PerformanceLog::Entry(kAt, PerformanceLog::LoadTimeField(r.result, r.location),
                                        PerformanceLog::LoggedAddress(r.location, r.location)));
        LogLines::LocalTimeMapper mapper;
        LogLines::LoadSample s;
        ASSERT_TRUE(LogLines::ParseProbeLine(line.constData(), line.constData() + line.size(), mapper, s))
            << line.toStdString();
        EXPECT_EQ(s.ms, r.ms) << line.toStdString();
        EXPECT_EQ(s.time, kAt.toSecsSinceEpoch());
    }
    // The title line must be refused too, or it would count as a load.
    const QByteArray title = PerformanceLog::TitleLine().toLatin1();
    LogLines::LocalTimeMapper mapper;
    LogLines::LoadSample s;
    EXPECT_FALSE(LogLines::ParseProbeLine(title.constData(), title.constData() + title.size(), mapper, s));
}

class LogFileWrites : public ::testing::Test
{
protected:
    // The component folder is set outside the fixture, so TearDown has to clear it again for the
    // tests that follow.
    void SetUp() override { SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR)); }
    void TearDown() override { SetComponentFolder({}); }
    Sandbox sb;
    // Declared after the sandbox and so destroyed before it.
    LogFileObjects log;
};

TEST_F(LogFileWrites, AppendsAddToTheEndAndHoldNothingAfterwards)
{
    const QString path = sb.ProgramFolder() + "/a.log";
    log.Open().CreateTextFile(path, true, false);
    // Write and Append add no separators: the pieces "one", "\r\ntwo" and "\r\nthree" each bring
    // their own, which gives exactly the text compared below.
    log.Write(path, IFile::ForWriting, {QStringLiteral("one"), QStringLiteral("\r\ntwo")});
    log.Append(path, QStringLiteral("\r\nthree"));
    EXPECT_EQ(Sandbox::ReadAll(path), "one\r\ntwo\r\nthree");
    // File and stream are let go after every write, while the file system object stays for the
    // next one until Drop.
    EXPECT_FALSE(log.LogFile);
    EXPECT_FALSE(log.LogStream);
    EXPECT_TRUE(log.LogFileSystem);
    log.Drop();
    EXPECT_FALSE(log.LogFileSystem);
}

TEST_F(LogFileWrites, AFailedWritePassesTheErrorOnAndHoldsNoFile)
{
    log.Open();
    // The folder "missing" does not exist, so the append fails on its way to the file. The error
    // must reach the caller with file and stream already released.
    EXPECT_THROW(log.Append(sb.ProgramFolder() + "/missing/a.log", QStringLiteral("x")), PlatformError);
    EXPECT_FALSE(log.LogFile);
    EXPECT_FALSE(log.LogStream);
}

struct PlantedLogName {
    const char* name;
    bool fifo; // else a link to a file of the user's elsewhere
    // The expected message, with %1 where the log's path goes.
    const char* said;
};

class LogFileOverAPlantedName : public LogFileWrites, public ::testing::WithParamInterface<PlantedLogName>
{
};

// Both logs append through here: what another user placed at a log's name is refused at once with
// the reason, never waited on and never written through.
TEST_P(LogFileOverAPlantedName, IsRefusedAtOnceWithTheReason)
{
    const PlantedLogName& row = GetParam();
    const QString path = sb.ProgramFolder() + "/Tavisent_PageLoad.log";
    // PlantAt gives the path of the user's file that must stay untouched, or an empty string when
    // planting failed.
    const QString victim = sb.PlantAt(path, row.fifo);
    ASSERT_FALSE(victim.isEmpty());
    QElapsedTimer took;
    took.start();
    log.Open();
    // Caught by hand and not with EXPECT_THROW, because the description is compared word for word.
    try {
        log.Append(path, QStringLiteral("\r\nan entry"));
        ADD_FAILURE() << "written";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.Description().toStdString(), QString(QLatin1String(row.said)).arg(path).toStdString());
    }
    // Opening a FIFO for writing normally waits for a reader, so the refusal has to come before
    // such an open.
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_EQ(Sandbox::ReadAll(victim), "the user's own file\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LogFileOverAPlantedName,
    ::testing::Values(PlantedLogName{"Fifo", true, "Get %1: is a FIFO, not a regular file"},
                      PlantedLogName{"LinkToAnotherFile", false,
                                     "Open %1: is a link, which is not followed"}),
    [](const ::testing::TestParamInfo<PlantedLogName>& info) { return std::string(info.param.name); });

} // namespace
