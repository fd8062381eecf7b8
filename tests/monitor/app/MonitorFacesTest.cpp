/*
 * Runs a Monitor without any window, on a scripted transfer control and a hand-moved clock, and
 * checks what its signals and getters tell whoever shows it. SetUp() connects a recorder to the
 * signals, which appends "name=value" entries to one shared list; the tests act on the monitor,
 * report the outcome of a check through the control and search that list. Clearing the list
 * between phases ties an entry to the phase that produced it.
 */
#include "monitor/app/Monitor.h"
#include "monitor/job/MonitorJob.h"
#include "tests/common/JobSettings.h"
#include "tests/common/ResponderSurface.h"
#include "tests/common/Sandbox.h"
#include "tests/common/ScriptedInet.h"
#include "tests/common/ScriptedJob.h"
#include "tests/common/TestClock.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// A face of the monitor as the window and the headless face are: it sees only what the Monitor
// signals and answers, never a part. Each signal is written down with its argument.
class MonitorFace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the Monitor is made, so the monitor never meets the real clock or control;
        // inet, null until then, is handed over here to be filled in.
        ScriptTheJobsWorld(clock, inet);
        monitor = std::make_unique<Monitor>(surface);
        // The "0" is deliberately out of range: start() corrects it to one minute and says so,
        // which the outage test sees as "minutes=1".
        monitor->Settings() =
            JobSettings(QStringLiteral("http://a.example/"), QStringLiteral("0"), QStringLiteral("2"));
        Monitor* m = monitor.get();
        // Writes the bare name when there is no value, so "picture" and "repaint" stand alone
        // while a state reads "state=" and its text.
        const auto seen = [this](const char* name, const QString& value = QString()) {
            shown << (value.isEmpty() ? QLatin1String(name) : QLatin1String(name) + QLatin1Char('=') + value);
        };
        QObject::connect(m, &Monitor::stateChanged, [=](JobState s) { seen("state", StatusText(s)); });
        QObject::connect(m, &Monitor::runningChanged, [=](bool on) {
            seen("running", on ? QStringLiteral("yes") : QStringLiteral("no"));
        });
        QObject::connect(m, &Monitor::settingsEnabled, [=](bool on) {
            seen("editable", on ? QStringLiteral("yes") : QStringLiteral("no"));
        });
        QObject::connect(m, &Monitor::captionChanged, [=](const QString& c) { seen("caption", c); });
        // Only the fact of a change is kept; which picture it was is not recorded.
        QObject::connect(m, &Monitor::pictureChanged, [=](WindowPicture) { seen("picture"); });
        QObject::connect(m, &Monitor::repaintNeeded, [=] { seen("repaint"); });
        QObject::connect(m, &Monitor::checkMinutesCorrected, [=](const QString& t) { seen("minutes", t); });
        QObject::connect(m, &Monitor::pauseChanged,
                         [=](bool on) { seen("paused", on ? QStringLiteral("yes") : QStringLiteral("no")); });
        // What the face reads back when it redraws the tip.
        QObject::connect(m, &Monitor::tipChanged, [=] { seen("tip", StatusText(m->state())); });
    }
    void TearDown() override
    {
        // The monitor goes first, while the scripted world still stands. It must not be left to
        // the fixture's destructor either: shown is declared after monitor and would be destroyed
        // before it, leaving the recorder a dead list to write to.
        monitor.reset();
        UnscriptTheJobsWorld();
    }
    // The next timed check, ended as the control reports it.
    void nextCheck(int16_t state, int32_t code = 0)
    {
        // Ten minutes is well past the corrected interval of one minute, so a check is due. Moving
        // the clock fires no timer, hence the direct call that follows.
        clock.AdvanceSeconds(10 * 60);
        monitor->findChild<MonitorJob*>(QStringLiteral("MonitorJob"))->Timer1_Timer();
        ASSERT_TRUE(inet->executing);
        inet->Report(state, code);
    }
    // Matches a whole entry, unlike shown.filter(), which finds a part of one and is used where
    // the value does not matter.
    bool saw(const QString& entry) const { return shown.contains(entry); }

    // Declared first, so it is in place before the other members are made and outlasts them.
    Sandbox sb;
    TestClock clock{QDateTime(QDate(2026, 3, 14), QTime(13, 5, 9))};
    ResponderSurface surface;
    ScriptedInet* inet = nullptr;
    std::unique_ptr<Monitor> monitor;
    QStringList shown;
};

TEST_F(MonitorFace, SeesTheJobRunThroughAnOutageAndStop)
{
    monitor->start();
    EXPECT_TRUE(saw(QStringLiteral("minutes=1"))) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(saw(QStringLiteral("running=yes")));
    EXPECT_TRUE(saw(QStringLiteral("editable=no")));
    inet->Report(IInet::icResponseCompleted);
    EXPECT_EQ(monitor->state(), JobState::Safe);
    EXPECT_TRUE(saw(QStringLiteral("state=") + StatusText(JobState::Safe)));

    shown.clear();
    nextCheck(IInet::icError, IInet::ErrorCannotConnect);
    EXPECT_EQ(monitor->state(), JobState::Alert);
    EXPECT_TRUE(monitor->serverDown());
    EXPECT_TRUE(monitor->downSince().isValid());
    // The entries are looked for in any order; the order of the signals is not part of what is
    // checked.
    for (const QString& entry :
         {QStringLiteral("state=") + StatusText(JobState::Alert), QStringLiteral("picture"),
          QStringLiteral("repaint"), QStringLiteral("tip=") + StatusText(JobState::Alert)})
        EXPECT_TRUE(saw(entry)) << entry.toStdString() << " among\n"
                                << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(shown.filter(QStringLiteral("caption=")).size(), 0);

    // Without this the "state=" entry from the first good check would still be listed and would
    // satisfy the search below, even if the recovery signalled nothing.
    shown.clear();
    nextCheck(IInet::icResponseCompleted);
    EXPECT_FALSE(monitor->serverDown());
    EXPECT_TRUE(saw(QStringLiteral("state=") + StatusText(JobState::Safe)));

    // Comes after the recovery because a stop is refused while the monitor is in alert mode.
    monitor->stop();
    EXPECT_TRUE(saw(QStringLiteral("running=no")));
    EXPECT_TRUE(saw(QStringLiteral("editable=yes")));
}

TEST_F(MonitorFace, SeesAlertsPausedAndResumed)
{
    EXPECT_FALSE(monitor->paused());
    monitor->pause(30);
    EXPECT_TRUE(monitor->paused());
    EXPECT_TRUE(monitor->pausedUntil().startsWith(QStringLiteral("until ")))
        << monitor->pausedUntil().toStdString();
    EXPECT_TRUE(saw(QStringLiteral("paused=yes")));
    // The list has not been cleared since SetUp(), so the one entry shows both that the pause
    // signalled the tip once and that nothing did so before it.
    EXPECT_EQ(shown.filter(QStringLiteral("tip")).size(), 1);

    // Zero minutes means a pause with no end. It replaces the 30-minute one directly, with no
    // resume() between them.
    monitor->pause(0);
    EXPECT_EQ(monitor->pausedUntil(), QStringLiteral("until resumed"));
    shown.clear();
    monitor->resume();
    EXPECT_FALSE(monitor->paused());
    EXPECT_TRUE(monitor->pausedUntil().isEmpty());
    EXPECT_TRUE(saw(QStringLiteral("paused=no")));
}

} // namespace
