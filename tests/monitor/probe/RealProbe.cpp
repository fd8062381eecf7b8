/*
 * Runs the page-load probe through its timer handler, waits in Qt's event loop until it is no
 * longer waiting, and reads the result back from the log it wrote. SetUp must come first, because
 * it sets the component folder and creates the probe that the other helpers use. TearDown destroys
 * the probe and then waits for its helper processes to end and be collected.
 */
#include "tests/monitor/probe/RealProbe.h"

#include "monitor/logs/PerformanceLogParser.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IUrlCache.h"
#include "platform/ui/MsgBox.h"
#include "tests/monitor/probe/ProcessTree.h"

#include <QTest>
#include <unistd.h>

void RealProbe::SetUp()
{
    SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
    SetMsgBoxResponder([](const QString&, int, const QString&) { return int(Vb::vbOK); });
    part = std::make_unique<PageLoadProbe>(sb.ProgramFolder() + QStringLiteral("/Tavisent_PageLoad.log"),
                                           settings);
}

void RealProbe::TearDown()
{
    // The probe goes first: the waits below are for helpers that it has let go.
    part.reset();
    // A released helper ends by itself in a moment; the sandbox's folders go only after it has.
    EXPECT_TRUE(ProcessTree::AllGoneWithin(ProcessTree::OwnHelpers(), 10000))
        << "a browser helper still runs";
    EXPECT_TRUE(QTest::qWaitFor([] { return ProcessTree::Unreaped(getpid()).isEmpty(); }, 10000))
        << "an ended browser helper was never collected";
    SetUrlCache(nullptr);
    SetComponentFolder({});
}

void RealProbe::startProbe(const QString& address)
{
    watched = address;
    // Clearing the previous probe's state lets one test start several probes in a row.
    part->ForgetLastProbe();
    part->Timer4_Timer();
}

bool RealProbe::waitForCompletion(int limitMs)
{
    return QTest::qWaitFor([this] { return !part->Waiting(); }, limitMs);
}

QByteArray RealProbe::probe(const QString& address)
{
    startProbe(address);
    EXPECT_TRUE(part->Waiting()) << "no browser was made";
    EXPECT_TRUE(waitForCompletion()) << "no completion";
    return lastEntry();
}

int RealProbe::loadTime(const QByteArray& entry)
{
    LogLines::LocalTimeMapper mapper;
    LogLines::LoadSample s;
    // The parser works on a begin and end pointer, so the entry needs no line break at its end.
    return LogLines::ParseProbeLine(entry.constData(), entry.constData() + entry.size(), mapper, s) ? s.ms
                                                                                                    : -1;
}

QByteArray RealProbe::lastEntry() const
{
    const QByteArray log = Sandbox::ReadAll(part->LogPath());
    // The last entry is what follows the last CRLF, so an entry carries its line break in front; a
    // log ending in CRLF would give an empty result.
    return log.mid(log.lastIndexOf("\r\n") + 2);
}
