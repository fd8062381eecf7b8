/*
 * Drives PageLoadProbe through whole probes without a real browser, network or cache. A tick of
 * Timer4_Timer makes a scripted browser through the component factory and navigates it; the test
 * then moves the test clock, sets the location and fires the completion, upon which the probe
 * writes its log entry, releases the browser and cleans the cache. The settings are shared with
 * the probe, so a test changes the address or interval simply by assigning to them. A second probe
 * in the same test needs either the interval to pass or a call of ForgetLastProbe.
 */
#include "monitor/probe/PageLoadProbe.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IUrlCache.h"
#include "platform/ui/MsgBox.h"
#include "tests/common/Sandbox.h"
#include "tests/common/StderrCapture.h"
#include "tests/common/TestClock.h"
#include "tests/monitor/probe/ScriptedBrowser.h"
#include "tests/monitor/probe/ScriptedUrlCache.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

const QByteArray kTitle = "   Date          Time         LoadTime (ms)               URL";

// The probe on its own, as the window gives it the address box and the interval box.
class Probe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClock(&clock);
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        // Any message box is answered with OK at once, so that no test stands waiting for a
        // person.
        SetMsgBoxResponder([](const QString&, int, const QString&) { return int(Vb::vbOK); });
        InstallComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"),
                                [this] { return browsers.Create(); });
        // One entry is put in as a marker: an empty list later means the cache was cleaned, a
        // remaining entry means it was not.
        cache.entries = {{"http://a.example/cached"}};
        SetUrlCache(&cache);
        make();
    }
    void TearDown() override
    {
        // The probe goes first, while the cache and the browser factory it was set up with are
        // still in place.
        probe.reset();
        SetUrlCache(nullptr);
        RemoveComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"));
        SetComponentFolder({});
    }
    // Replaces the current probe by a new one on the same log file and settings; only the time
    // limit differs.
    void make(int limitMs = PageLoadProbe::kProbeLimitMs)
    {
        probe = std::make_unique<PageLoadProbe>(sb.ProgramFolder() + "/Tavisent_PageLoad.log", settings,
                                                nullptr, limitMs);
    }

    QString logPath() const { return probe->LogPath(); }
    QByteArray log() const { return Sandbox::ReadAll(logPath()); }
    // Starts a probe now and lets its page complete `ms` later at `location`.
    void probeFor(int64_t ms, const QString& location)
    {
        // The new browser's index is the count before the tick. If the tick was not due, no
        // browser is added and the assertion ends this helper, though not the test that called it.
        const size_t before = browsers.made.size();
        probe->Timer4_Timer();
        ASSERT_EQ(browsers.made.size(), before + 1);
        ScriptedBrowser* b = browsers.Live(before);
        // The location has to be in place before the completion, because the entry is written
        // while Complete runs.
        b->location = location;
        clock.AdvanceMs(ms);
        b->Complete();
    }

    Sandbox sb;
    TestClock clock{QDateTime(QDate(2026, 3, 14), QTime(21, 5, 7))};
    ScriptedBrowsers browsers;
    ScriptedUrlCache cache;
    MonitorSettings settings = [] {
        MonitorSettings s;
        s.WebSite = QStringLiteral("http://a.example/page");
        s.CheckPerformance = QStringLiteral("10");
        return s;
    }();
    // These refer into settings and therefore have to be declared after it. Writing to them
    // changes what the probe reads at its next tick, and a correction made by the probe shows up
    // here.
    QString& address = settings.WebSite;
    QString& interval = settings.CheckPerformance;
    std::unique_ptr<PageLoadProbe> probe;
};

} // namespace

TEST_F(Probe, FirstTickProbesAtOnceWithTheAddressAsTyped)
{
    address = ("  a.example/page ");
    probe->Timer4_Timer();
    ASSERT_EQ(browsers.made.size(), 1u);
    // The blanks are still there: the address goes to the browser untrimmed.
    EXPECT_EQ(browsers.made[0]->navigations, QStringList{"  a.example/page "});
    EXPECT_EQ(probe->LastProbeTime(), clock.Now());
    EXPECT_EQ(probe->StartInstant(), clock.InstantMs());
    // Starting a probe leaves the disk alone; even the title waits for the first completion.
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(Probe, NextProbeComesWhenTheIntervalAndOneSecondHavePassed)
{
    interval = ("10");
    probe->Timer4_Timer();
    // 600 seconds is exactly the 10 minutes and not yet enough; the one second added below makes
    // it due.
    clock.AdvanceSeconds(600);
    probe->Timer4_Timer();
    EXPECT_EQ(browsers.made.size(), 1u);
    clock.AdvanceSeconds(1);
    probe->Timer4_Timer();
    EXPECT_EQ(browsers.made.size(), 2u);
}

TEST_F(Probe, IntervalBelowOneBecomesThirty)
{
    for (const char* text : {"0", "", "soon", "-5"}) {
        SCOPED_TRACE(text);
        // Without this the rounds after the first would find the last probe only just started and
        // no tick would be due.
        probe->ForgetLastProbe();
        interval = (text);
        const size_t before = browsers.made.size();
        probe->Timer4_Timer();
        EXPECT_EQ(interval, "30");
        // The corrected interval is in force at once: 1800 seconds are not enough, 1801 are.
        clock.AdvanceSeconds(30 * 60);
        probe->Timer4_Timer();
        EXPECT_EQ(browsers.made.size(), before + 1);
        clock.AdvanceSeconds(1);
        probe->Timer4_Timer();
        EXPECT_EQ(browsers.made.size(), before + 2);
    }
}

TEST_F(Probe, CompletionWritesTheTitleAndOneEntryThenReleasesAndCleans)
{
    probeFor(812, "http://a.example/page");
    // The entry has the line break in front of it, so the file ends without one and the number of
    // breaks equals the number of entries.
    EXPECT_EQ(log(), kTitle + "\r\n03/14/2026    09:05:07 PM           812           http://a.example/page");
    EXPECT_FALSE(probe->Waiting());
    EXPECT_TRUE(browsers.made[0]->released);
    EXPECT_TRUE(cache.entries.empty()); // CleanCache ran
}

TEST_F(Probe, AFrameCompletingFirstWritesNothing)
{
    probe->Timer4_Timer();
    ScriptedBrowser* b = browsers.Live(0);
    b->location = "http://a.example/page";
    // A second browser object plays the frame; the probe can tell it from the page only by the
    // object passed with the completion.
    ScriptedBrowser frame(std::make_shared<ScriptedBrowser::Record>());
    clock.AdvanceMs(100);
    b->Complete(&frame);
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_TRUE(probe->Waiting());
    EXPECT_EQ(cache.entries.size(), 1u);
    clock.AdvanceMs(150);
    b->Complete();
    // 100 + 150 ms: the frame's completion neither ended the measurement nor restarted it.
    EXPECT_TRUE(log().endsWith("   250           http://a.example/page"));
    EXPECT_EQ(log().count("\r\n"), 1);
}

TEST_F(Probe, ADueTickReplacesABrowserStillWaiting)
{
    interval = ("10");
    probe->Timer4_Timer();
    clock.AdvanceSeconds(601);
    probe->Timer4_Timer();
    ASSERT_EQ(browsers.made.size(), 2u);
    // The first browser is let go without an entry, so the log below holds the second load alone,
    // stamped 601 seconds after 21:05:07.
    EXPECT_TRUE(browsers.made[0]->released);
    EXPECT_FALSE(browsers.made[1]->released);
    ScriptedBrowser* second = browsers.Live(1);
    second->location = "http://a.example/page";
    clock.AdvanceMs(42);
    second->Complete();
    EXPECT_EQ(log(), kTitle + "\r\n03/14/2026    09:15:08 PM            42           http://a.example/page");
}

TEST_F(Probe, TheLoadTimeCountsFromTheNavigationNotFromTheBrowsersStart)
{
    probe->Timer4_Timer();
    ScriptedBrowser* b = browsers.Live(0);
    b->location = "http://a.example/page";
    clock.AdvanceMs(230); // the browser starting up
    // The start of navigation sets the measurement back to zero, so 37 ms are logged and not 230 +
    // 37 = 267.
    b->Started();
    clock.AdvanceMs(37);
    b->Complete();
    EXPECT_TRUE(log().endsWith("   37           http://a.example/page")) << log().constData();
}

TEST_F(Probe, ErrorPageIsLoggedWithLoadTimeZero)
{
    const QString ours =
        QLatin1String(WebBrowserErrorPagePrefix) + "neterror.htm?error=-105#http://x.invalid/";
    for (const QString& location :
         {QStringLiteral("res://C:\\WINDOWS\\system32\\shdoclc.dll/dnserror.htm"), ours}) {
        probe->ForgetLastProbe();
        // Three seconds are measured, yet the field must read 0, since the time taken to reach an
        // error page is no load time.
        probeFor(3000, location);
        EXPECT_TRUE(log().endsWith("    0           " + location.toLatin1())) << log().constData();
    }
}

TEST_F(Probe, LoadTimeFieldForShortFiveAndSixDigitTimes)
{
    const std::pair<int64_t, const char*> rows[] = {
        {7, "    7           http://a.example/page"},
        {12345, "12345           http://a.example/page"},
        {123456, "123456           http://a.example/page"},
    };
    for (const auto& [ms, tail] : rows) {
        probe->ForgetLastProbe();
        probeFor(ms, "http://a.example/page");
        // The last entry is cut out after its line break, which makes the column numbers count
        // from the date.
        const QByteArray last = log().mid(log().lastIndexOf("\r\n") + 2);
        EXPECT_EQ(last.mid(34), tail) << ms;
        EXPECT_EQ(last.indexOf("http"), ms >= 100000 ? 51 : 50) << ms;
    }
    // Three probes, one title: it is written when the file is created and not again for later
    // entries.
    EXPECT_EQ(log().count(kTitle), 1);
}

TEST_F(Probe, ALogDeletedWhileAProbeWaitsIsCreatedAgain)
{
    probeFor(10, "http://a.example/page");
    probe->ForgetLastProbe();
    probe->Timer4_Timer();
    // The probe may not rely on a file it saw earlier. At completion it has to find the log
    // missing and begin it again with the title, without the entry that was deleted.
    ASSERT_TRUE(QFile::remove(logPath()));
    browsers.Live(1)->location = "http://a.example/page";
    clock.AdvanceMs(20);
    browsers.Live(1)->Complete();
    EXPECT_EQ(log(), kTitle + "\r\n03/14/2026    09:05:07 PM            20           http://a.example/page");
}

TEST_F(Probe, ACompletionAfterTheTimerStoppedIsStillLogged)
{
    probe->SetTicking(true);
    probe->Timer4_Timer();
    probe->SetTicking(false);
    // Neither stopping the timer nor forgetting the last probe lets go of the browser already
    // loading.
    probe->ForgetLastProbe();
    browsers.Live(0)->location = "http://a.example/page";
    clock.AdvanceMs(5);
    browsers.Live(0)->Complete();
    EXPECT_TRUE(log().endsWith("    5           http://a.example/page"));
}

TEST_F(Probe, ABrowserThatCannotBeMadeOrRefusesTheAddressWritesNothing)
{
    browsers.failCreation = true;
    probe->Timer4_Timer();
    // A failed attempt still counts as the last probe, so the next try waits for the whole
    // interval instead of coming with each tick.
    EXPECT_EQ(probe->LastProbeTime(), clock.Now());
    EXPECT_FALSE(probe->Waiting());
    browsers.failCreation = false;
    browsers.refuseNavigate = true;
    probe->ForgetLastProbe();
    probe->Timer4_Timer();
    // Only the second attempt got as far as a browser object; the failed creation left no record.
    EXPECT_EQ(browsers.made.size(), 1u);
    EXPECT_FALSE(QFile::exists(logPath()));
}

// Each probe that cannot be made is said once on the terminal, with the address and the reason.
TEST_F(Probe, AProbeThatCannotBeMadeIsSaidOnTheTerminalOnce)
{
    StderrCapture err(sb.Root() + "/stderr");
    browsers.failCreation = true;
    probe->Timer4_Timer();
    probe->Timer4_Timer(); // not due again: nothing more to say
    browsers.failCreation = false;
    browsers.refuseNavigate = true;
    probe->ForgetLastProbe();
    probe->Timer4_Timer();
    EXPECT_EQ(err.Text().toStdString(),
              "Tavisent: page-load probe of http://a.example/page not made: ActiveX component can't create "
              "object\n"
              "Tavisent: page-load probe of http://a.example/page not made: Method 'Navigate' failed\n");
}

TEST_F(Probe, AnUnwritableLogStillReleasesAndCleans)
{
    QFile::remove(logPath());
    // A folder in the log's place makes opening fail even for the superuser, whom file permissions
    // would not stop.
    QDir().mkpath(logPath()); // a folder where the file should be
    probeFor(10, "http://a.example/page");
    EXPECT_FALSE(probe->Waiting());
    EXPECT_TRUE(browsers.made[0]->released);
    EXPECT_TRUE(cache.entries.empty());
}

TEST_F(Probe, AProbeThatNeverCompletesIsEndedAtTheLimitUnlogged)
{
    // The limit runs in real time on the event loop, not on the test clock, so it is made short
    // enough to wait for.
    make(50);
    probe->Timer4_Timer();
    ASSERT_EQ(browsers.made.size(), 1u);
    EXPECT_TRUE(probe->Waiting());
    EXPECT_TRUE(QTest::qWaitFor([&] { return browsers.made[0]->released; }, 5000));
    EXPECT_FALSE(probe->Waiting());
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_EQ(cache.entries.size(), 1u) << "nothing measured, nothing cleaned";
}

// A wall clock set past the next probe's moment (or a machine resumed): the probe starts at once,
// not when its timer would have looked again.
TEST_F(Probe, AClockSetPastTheDueMomentStartsTheProbeAtOnce)
{
    probe->SetTicking(true);
    probe->Timer4_Timer(); // the first probe, 21:05:07; the next one due at 21:15:08
    ASSERT_EQ(browsers.made.size(), 1u);
    // 21:16:07 is past the due moment. The test calls no tick after this, so the second browser
    // can only come from the probe itself.
    clock.Jump(clock.Now().addSecs(11 * 60));
    EXPECT_TRUE(QTest::qWaitFor([&] { return browsers.made.size() == 2u; }, 1000));
    probe->SetTicking(false);
}
