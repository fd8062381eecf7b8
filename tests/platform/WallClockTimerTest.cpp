// The timers that sleep until a moment of the wall clock, on the kernel's real-time clock: they
// wake at the moment, and at once when the clock is set or the machine resumes.
//
// Setting the clock needs CAP_SYS_TIME, and the real-time clock is the machine's own (no namespace
// holds a clock of its own for it), so the tests that set it set it to the time it reads: the
// kernel counts that as a change and cancels the timers, while the time itself moves by well
// under a microsecond. They run one at a time and are skipped where the capability is missing.

#include "platform/core/WallClockTimer.h"
#include "platform/core/Clock.h"
#include "platform/core/DueTimer.h"
#include "platform/resume/ResumeWatch.h"
#include "tests/common/LoginManagerPeer.h"
#include "tests/common/TestClock.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <ctime>
#include <gtest/gtest.h>

namespace
{

int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

int64_t toNs(const timespec& t)
{
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Sets the real-time clock to what it reads, the time between reading and setting counted on the
// monotonic clock. errno of a refusal, 0 on success.
int setClockToItself()
{
    timespec real{}, before{}, after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_MONOTONIC, &after);
    const int64_t set = toNs(real) + (toNs(after) - toNs(before));
    const timespec to{time_t(set / 1'000'000'000), long(set % 1'000'000'000)};
    return clock_settime(CLOCK_REALTIME, &to) == 0 ? 0 : errno;
}

#define SET_CLOCK_OR_SKIP()                                                                                  \
    do {                                                                                                     \
        const int refused = setClockToItself();                                                              \
        if (refused == EPERM)                                                                                \
            GTEST_SKIP() << "setting the real-time clock needs CAP_SYS_TIME, which this process lacks";      \
        ASSERT_EQ(refused, 0) << strerror(refused);                                                          \
    } while (false)

} // namespace

TEST(WallClockTimer, WakesWhenTheWallClockReachesTheMoment)
{
    WallClockTimer timer;
    ASSERT_TRUE(timer.Usable());
    QSignalSpy fired(&timer, &WallClockTimer::fired);
    const int64_t due = nowMs() + 150;
    ASSERT_TRUE(timer.ArmAt(due));
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_GE(nowMs(), due);
    EXPECT_FALSE(fired.at(0).at(0).toBool());
    EXPECT_FALSE(timer.Armed());
}

TEST(WallClockTimer, AMomentAlreadyPastWakesAtOnceAndADisarmedOneNever)
{
    WallClockTimer past;
    QSignalSpy pastFired(&past, &WallClockTimer::fired);
    ASSERT_TRUE(past.ArmAt(nowMs() - 5'000));
    EXPECT_TRUE(pastFired.wait(500));

    WallClockTimer disarmed;
    QSignalSpy disarmedFired(&disarmed, &WallClockTimer::fired);
    ASSERT_TRUE(disarmed.ArmAt(nowMs() + 50));
    disarmed.Disarm();
    EXPECT_FALSE(disarmedFired.wait(300));
}

TEST(WallClockTimer, SettingTheClockWakesATimerArmedForLater)
{
    WallClockTimer timer;
    QSignalSpy fired(&timer, &WallClockTimer::fired);
    ASSERT_TRUE(timer.ArmAt(nowMs() + 10 * 60'000));
    SET_CLOCK_OR_SKIP();
    ASSERT_TRUE(fired.wait(1000));
    EXPECT_TRUE(fired.at(0).at(0).toBool());
}

// The parts' timer under the system clock: a check or a probe due meanwhile starts at once.
TEST(DueTimer, UnderTheSystemClockASetClockWakesItAndItStaysArmed)
{
    SetClock(nullptr);
    DueTimer timer(QStringLiteral("due"), nullptr);
    QSignalSpy woke(&timer, &DueTimer::timeout);
    timer.Start(10 * 60'000);
    // Nothing runs on the plain timer a test clock would read.
    EXPECT_FALSE(timer.findChild<QTimer*>(QStringLiteral("due"))->isActive());
    SET_CLOCK_OR_SKIP();
    ASSERT_TRUE(woke.wait(1000));
    // Its owner did not arm it again: it wakes again after the same wait, as a repeating timer does.
    EXPECT_TRUE(timer.IsActive());
    timer.Stop();
    EXPECT_FALSE(woke.wait(200));
}

TEST(DueTimer, ANoticeOfAResumeWakesEveryRunningTimerAndNoStoppedOne)
{
    for (Clock* clock : {static_cast<Clock*>(nullptr), static_cast<Clock*>(new TestClock())}) {
        SCOPED_TRACE(clock ? "test clock" : "system clock");
        SetClock(clock);
        DueTimer running(QStringLiteral("running"), nullptr);
        DueTimer stopped(QStringLiteral("stopped"), nullptr);
        QSignalSpy runningWoke(&running, &DueTimer::timeout);
        QSignalSpy stoppedWoke(&stopped, &DueTimer::timeout);
        running.Start(10 * 60'000);
        stopped.Start(10 * 60'000);
        stopped.Stop();
        NoticeClockSet();
        EXPECT_TRUE(runningWoke.wait(500));
        QTest::qWait(50);
        EXPECT_EQ(stoppedWoke.count(), 0);
        SetClock(nullptr);
        delete clock;
    }
}

// The login manager on a private bus standing in for the system bus: its word that the machine
// woke up wakes the timers; its word that it goes to sleep does not.
TEST(ResumeWatch, TheLoginManagersWakeUpWakesTheTimers)
{
    LoginManagerPeer login;
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(login.Start()) << login.Diagnostics().toStdString();
    // The watch asks for the system bus the first time here, in this test's own process.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", login.Address().toUtf8());
    WatchForResume();

    SetClock(nullptr);
    DueTimer timer(QStringLiteral("due"), nullptr);
    QSignalSpy woke(&timer, &DueTimer::timeout);
    timer.Start(10 * 60'000);
    ASSERT_TRUE(login.AnnounceWakeUpUntilHeard([&] { return woke.wait(250); }));
    woke.clear();
    ASSERT_TRUE(login.Announce(true));
    EXPECT_FALSE(woke.wait(500));
}
