/*
 * Drives the form's page probe with a test clock, scripted browsers and a scripted cache, so that
 * load times and log lines can be compared exactly. A call to Timer4_Timer starts a probe if one
 * is due, the test moves the clock, and Complete on the scripted browser makes the form write its
 * log entry, drop the browser and clean the cache. Setting LastPerformanceTime to ZeroDate() makes
 * the next tick due without waiting out the interval.
 */
#include "Clock.h"
#include "CreateObject.h"
#include "IUrlCache.h"
#include "MsgBox.h"
#include "Sandbox.h"
#include "ScriptedBrowser.h"
#include "ScriptedUrlCache.h"
#include "frmTavisent.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Written once, when the log is created. Entries bring their line break in front of them, so a log
// with one entry holds one "\r\n" and does not end with one.
const QByteArray kTitle = "   Date          Time         LoadTime (ms)               URL";

class Probe : public ::testing::Test
{
protected:
    // The clock, browser factory and cache are in place before Form_Load, so the form meets the
    // scripted ones from its first step on.
    void SetUp() override
    {
        SetClock(&clock);
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        SetMsgBoxResponder([](const QString&, int, const QString&) { return int(Vb::vbOK); });
        InstallComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"),
                                [this] { return browsers.Create(); });
        // One entry to begin with: if it is gone after a probe, the cleaning ran.
        cache.entries = {{"http://a.example/cached"}};
        SetUrlCache(&cache);
        form = std::make_unique<frmTavisent>();
        ASSERT_TRUE(form->Form_Load());
        form->Text1[0]->setText("http://a.example/page");
    }
    // The form goes first, while the cache and the browsers it may still hold are in place.
    void TearDown() override
    {
        form.reset();
        SetUrlCache(nullptr);
        RemoveComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"));
        SetComponentFolder({});
    }

    QByteArray log() const { return Sandbox::ReadAll(form->PageLoadLogPath); }
    // Starts a probe now and lets its page complete `ms` later at `location`.
    void probe(int64_t ms, const QString& location)
    {
        // The number made so far is also the index of the next browser. The probe must be due when
        // this is called, or the count check below fails.
        const size_t before = browsers.made.size();
        form->Timer4_Timer();
        ASSERT_EQ(browsers.made.size(), before + 1);
        ScriptedBrowser* b = browsers.Live(before);
        b->location = location;
        clock.AdvanceMs(ms);
        b->Complete();
    }

    Sandbox sb;
    TestClock clock{QDateTime(QDate(2026, 3, 14), QTime(21, 5, 7))};
    ScriptedBrowsers browsers;
    ScriptedUrlCache cache;
    std::unique_ptr<frmTavisent> form;
};

} // namespace

TEST_F(Probe, FirstTickProbesAtOnceWithTheAddressAsTyped)
{
    form->Text1[0]->setText("  a.example/page ");
    form->Timer4_Timer();
    ASSERT_EQ(browsers.made.size(), 1u);
    EXPECT_EQ(browsers.made[0]->navigations, QStringList{"  a.example/page "});
    EXPECT_EQ(form->LastPerformanceTime, clock.Now());
    EXPECT_EQ(form->PageLoadStart, clock.InstantMs());
    EXPECT_FALSE(QFile::exists(form->PageLoadLogPath));
}

TEST_F(Probe, NextProbeComesWhenTheIntervalAndOneSecondHavePassed)
{
    // Ten minutes are 600 s: at exactly 600 s the tick does nothing, at 601 s it probes.
    form->Combo1[0]->setCurrentText("10");
    form->Timer4_Timer();
    clock.AdvanceSeconds(600);
    form->Timer4_Timer();
    EXPECT_EQ(browsers.made.size(), 1u);
    clock.AdvanceSeconds(1);
    form->Timer4_Timer();
    EXPECT_EQ(browsers.made.size(), 2u);
}

TEST_F(Probe, IntervalBelowOneBecomesThirty)
{
    // Zero, empty, not a number and negative all end as 30 in the box itself. The next probe then
    // comes after 1801 s, not after 1800 s.
    for (const char* text : {"0", "", "soon", "-5"}) {
        SCOPED_TRACE(text);
        form->LastPerformanceTime = ZeroDate();
        form->Combo1[0]->setCurrentText(text);
        const size_t before = browsers.made.size();
        form->Timer4_Timer();
        EXPECT_EQ(form->Combo1[0]->currentText(), "30");
        clock.AdvanceSeconds(30 * 60);
        form->Timer4_Timer();
        EXPECT_EQ(browsers.made.size(), before + 1);
        clock.AdvanceSeconds(1);
        form->Timer4_Timer();
        EXPECT_EQ(browsers.made.size(), before + 2);
    }
}

TEST_F(Probe, CompletionWritesTheTitleAndOneEntryThenReleasesAndCleans)
{
    probe(812, "http://a.example/page");
    EXPECT_EQ(log(), kTitle + "\r\n03/14/2026    09:05:07 PM           812           http://a.example/page");
    EXPECT_EQ(form->PageLoadResult, "812");
    EXPECT_EQ(form->PageLoadEnd - form->PageLoadStart, 812);
    EXPECT_FALSE(form->mIE);
    EXPECT_TRUE(browsers.made[0]->released);
    EXPECT_TRUE(cache.entries.empty()); // CleanCache ran
}

TEST_F(Probe, AFrameCompletingFirstWritesNothing)
{
    form->Timer4_Timer();
    ScriptedBrowser* b = browsers.Live(0);
    b->location = "http://a.example/page";
    // A completion that names an object other than the browser stands for a frame inside the page.
    // The form must compare the two, or the log would show 100 ms instead of the full 100 + 150 =
    // 250 ms.
    ScriptedBrowser frame(std::make_shared<ScriptedBrowser::Record>());
    clock.AdvanceMs(100);
    b->Complete(&frame);
    EXPECT_FALSE(QFile::exists(form->PageLoadLogPath));
    EXPECT_TRUE(form->mIE);
    EXPECT_EQ(cache.entries.size(), 1u);
    clock.AdvanceMs(150);
    b->Complete();
    EXPECT_TRUE(log().endsWith("   250           http://a.example/page"));
    EXPECT_EQ(log().count("\r\n"), 1);
}

TEST_F(Probe, ADueTickReplacesABrowserStillWaiting)
{
    form->Combo1[0]->setCurrentText("10");
    form->Timer4_Timer();
    // 21:05:07 plus 601 s is 21:15:08, the time in the entry expected below. The replaced browser
    // leaves no entry of its own.
    clock.AdvanceSeconds(601);
    form->Timer4_Timer();
    ASSERT_EQ(browsers.made.size(), 2u);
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
    form->Timer4_Timer();
    ScriptedBrowser* b = browsers.Live(0);
    b->location = "http://a.example/page";
    clock.AdvanceMs(230); // the browser starting up
    // Started moves the start of the measurement to this moment, so 37 ms are logged and not 230 +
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
        form->LastPerformanceTime = ZeroDate();
        // The 3000 ms that pass here must not show up: an address on an error page turns the load
        // time into 0.
        probe(3000, location);
        EXPECT_TRUE(log().endsWith("    0           " + location.toLatin1())) << log().constData();
    }
}

TEST_F(Probe, LoadTimeFieldForShortFiveAndSixDigitTimes)
{
    // The time is right-aligned in five places from column 34 and the address follows at column
    // 50. 123456 needs six places, so it is not cut but pushes the address to column 51.
    const std::pair<int64_t, const char*> rows[] = {
        {7, "    7           http://a.example/page"},
        {12345, "12345           http://a.example/page"},
        {123456, "123456           http://a.example/page"},
    };
    for (const auto& [ms, tail] : rows) {
        form->LastPerformanceTime = ZeroDate();
        probe(ms, "http://a.example/page");
        const QByteArray last = log().mid(log().lastIndexOf("\r\n") + 2);
        EXPECT_EQ(last.mid(34), tail) << ms;
        EXPECT_EQ(last.indexOf("http"), ms >= 100000 ? 51 : 50) << ms;
    }
    EXPECT_EQ(log().count(kTitle), 1);
}

TEST_F(Probe, ALogDeletedWhileAProbeWaitsIsCreatedAgain)
{
    probe(10, "http://a.example/page");
    form->LastPerformanceTime = ZeroDate();
    form->Timer4_Timer();
    // Removed between the tick and the completion, so the title has to be decided when the entry
    // is written, not when the probe starts.
    ASSERT_TRUE(QFile::remove(form->PageLoadLogPath));
    browsers.Live(1)->location = "http://a.example/page";
    clock.AdvanceMs(20);
    browsers.Live(1)->Complete();
    EXPECT_EQ(log(), kTitle + "\r\n03/14/2026    09:05:07 PM            20           http://a.example/page");
}

TEST_F(Probe, ACompletionAfterTheTimerStoppedIsStillLogged)
{
    form->Timer4->start();
    form->Timer4_Timer();
    // Neither the stopped timer nor the cleared LastPerformanceTime matters to a probe under way;
    // its completion comes from the browser.
    form->Timer4->stop();
    form->LastPerformanceTime = ZeroDate();
    browsers.Live(0)->location = "http://a.example/page";
    clock.AdvanceMs(5);
    browsers.Live(0)->Complete();
    EXPECT_TRUE(log().endsWith("    5           http://a.example/page"));
}

TEST_F(Probe, ABrowserThatCannotBeMadeOrRefusesTheAddressWritesNothing)
{
    browsers.failCreation = true;
    form->Timer4_Timer();
    // A failed attempt counts as the last probe too, so the form does not try again on each tick
    // but waits for the interval.
    EXPECT_EQ(form->LastPerformanceTime, clock.Now());
    EXPECT_FALSE(form->mIE);
    browsers.failCreation = false;
    browsers.refuseNavigate = true;
    form->LastPerformanceTime = ZeroDate();
    form->Timer4_Timer();
    // The one browser is from the second attempt, where Navigate refused; the first made none.
    EXPECT_EQ(browsers.made.size(), 1u);
    EXPECT_FALSE(QFile::exists(form->PageLoadLogPath));
}

TEST_F(Probe, AnUnwritableLogStillReleasesAndCleans)
{
    QFile::remove(form->PageLoadLogPath);
    // The file cannot be opened for writing while a folder has its name. Releasing the browser and
    // cleaning must not depend on the write.
    QDir().mkpath(form->PageLoadLogPath); // a folder where the file should be
    probe(10, "http://a.example/page");
    EXPECT_FALSE(form->mIE);
    EXPECT_TRUE(browsers.made[0]->released);
    EXPECT_TRUE(cache.entries.empty());
}
