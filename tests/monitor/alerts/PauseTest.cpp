/*
 * Drives the window through outages that meet a pause of alerts and reads back what a person would
 * notice: message boxes, the tray tip, the log, the window's colour and the tones. Apart from the
 * menu test, the tests bring the site up first, choose a pause through its menu action and then
 * move the clock by hand with goesDown(), comesUp() and later(). subjects() hands over only the
 * alerts shown since its last call, so an empty list speaks for the stretch since then and not for
 * the whole test.
 */
#include "tests/monitor/alerts/OutageFixture.h"

#include "monitor/rules/DateFormats.h"

#include <QMenu>
#include <QTimer>

namespace
{

class PauseAlerts : public OutageWindow
{
protected:
    QString tip() const { return ui->tray()->toolTip(); }
    // Counts from the hand-moved clock's present moment, so a test must take the text before it
    // moves the clock on.
    QString at(int64_t secondsFromNow) const { return FormatTime12(clock.Now().addSecs(secondsFromNow)); }
};

} // namespace

TEST_F(PauseAlerts, AnOutageThatBeginsInThePauseAlertsOnceAtItsEnd)
{
    // An ASSERT inside a helper leaves only the helper. This wrapper ends the test as well, so it
    // does not run on with a check that was never made.
    ASSERT_NO_FATAL_FAILURE(startUp());
    const QString until = at(1800);
    testing::internal::CaptureStderr();
    action("mnuPause30")->trigger();
    EXPECT_TRUE(action("mnuResume")->isEnabled());
    EXPECT_EQ(tip(), "Tavisent: localhost is up, paused until " + until);
    const QTimer* timer = ui->find<QTimer>(QStringLiteral("PauseTimer"));
    EXPECT_TRUE(timer->isActive()) << "the pause's end is waited for";
    // The end is 1,800 s away but one wait is at most 60 s, so the timer has to fire repeatedly
    // and compare the clock before the pause can end.
    EXPECT_LE(timer->interval(), 60000);

    // Taken before goesDown(), which moves the clock 61 s to the first failed check; taken
    // afterwards it would name a moment 61 s too late.
    const QString since = at(61);
    ASSERT_NO_FATAL_FAILURE(goesDown());
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(said.contains("Tavisent: alerts paused until " + until)) << said.toStdString();
    EXPECT_TRUE(said.contains("the alert for http://localhost/ was not sent")) << said.toStdString();
    EXPECT_EQ(subjects(), QStringList{}) << "no channel sends";
    EXPECT_EQ(defaultBeeps, 0);
    EXPECT_EQ(count(4), 1) << "the log goes on";
    const QString log = QString::fromLatin1(Sandbox::ReadAll(sb.ProgramFolder() + "/Tavisent.log"));
    // A log entry begins with its line break, so the text from the last one on is the newest
    // entry.
    const QString outageLine = log.mid(log.lastIndexOf(QStringLiteral("\r\n")));
    EXPECT_TRUE(outageLine.contains(QStringLiteral("-WebServer is down"))) << outageLine.toStdString();
    EXPECT_TRUE(outageLine.endsWith(QStringLiteral("-WebServer is down  Alert paused")))
        << "nothing was sent: " << outageLine.toStdString();
    EXPECT_TRUE(outageLine.contains(since)) << "the outage's first failed check";
    EXPECT_EQ(tip(), "Tavisent: localhost is DOWN since " + since + ", paused until " + until);
    EXPECT_GT(SurfaceColour(form.get()).red(), SurfaceColour(form.get()).blue()) << "the window is red";
    // The helper waits in real time until the window's picture changes, so zero tones means an
    // alarm that ticks silently, not one that has stopped.
    EXPECT_EQ(tonesOfOneTick(), 0u) << "the alarm makes no sound";

    // Reminders fall due in the pause: none goes out.
    later(600);
    later(600);
    EXPECT_EQ(subjects(), QStringList{});

    testing::internal::CaptureStderr();
    // 61 s in goesDown() and 600 + 600 + 539 s here make 1,800 s, the exact end of the pause.
    later(539); // 30 min after the pause began
    const QString ended = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(ended.contains("Tavisent: the pause of alerts is over")) << ended.toStdString();
    EXPECT_EQ(subjects(), QStringList{kAlert}) << "the outage alerts once";
    EXPECT_EQ(count(4), 1) << "the outage is in the log once";
    EXPECT_FALSE(action("mnuResume")->isEnabled());
    EXPECT_EQ(tip(), "Tavisent: localhost is DOWN since " + since);
    EXPECT_EQ(tonesOfOneTick(), 41u) << "the alarm sounds again";

    later(600);
    EXPECT_EQ(subjects(), QStringList{reminder(1)}) << "reminders count from the alert at the pause's end";
}

TEST_F(PauseAlerts, APauseDuringAnOutageHoldsItsRemindersAndEndsWithOne)
{
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_NO_FATAL_FAILURE(goesDown());
    later(600);
    EXPECT_EQ(subjects(), (QStringList{kAlert, reminder(1)}));
    later(60);
    action("mnuPause60")->trigger();
    for (int i = 0; i < 5; ++i)
        later(600);
    // By now 3,000 s of the 3,600 s pause have gone by, and the reminders due in them were neither
    // shown nor saved up.
    EXPECT_EQ(subjects(), QStringList{});
    later(600); // an hour after the pause began
    // The count goes on from the last reminder sent, not from those held: 2 follows 1 although
    // several fell due in the hour.
    EXPECT_EQ(subjects(), QStringList{reminder(2)});
    later(600);
    EXPECT_EQ(subjects(), QStringList{reminder(3)});
}

TEST_F(PauseAlerts, UntilResumedLastsUntilResumeIsChosen)
{
    ASSERT_NO_FATAL_FAILURE(startUp());
    EXPECT_FALSE(action("mnuResume")->isEnabled()) << "nothing to resume";
    action("mnuPauseUntilResumed")->trigger();
    EXPECT_EQ(tip(), QStringLiteral("Tavisent: localhost is up, paused until resumed"));
    EXPECT_FALSE(ui->find<QTimer>(QStringLiteral("PauseTimer"))->isActive()) << "no end to wait for";
    ASSERT_NO_FATAL_FAILURE(goesDown());
    // A whole day passes with the outage still on; without an end time, no amount of waiting lifts
    // the pause.
    later(86400);
    EXPECT_EQ(subjects(), QStringList{});
    EXPECT_TRUE(pause()->Paused());

    action("mnuResume")->trigger();
    EXPECT_FALSE(pause()->Paused());
    // Resuming sends the owed alert by itself: the clock has not moved and no timer was ticked
    // since the action.
    EXPECT_EQ(subjects(), QStringList{kAlert});
    EXPECT_EQ(count(4), 1);
}

TEST_F(PauseAlerts, AnOutageOverBeforeThePauseEndsOwesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startUp());
    action("mnuPause240")->trigger();
    ASSERT_NO_FATAL_FAILURE(goesDown());
    ASSERT_NO_FATAL_FAILURE(comesUp());
    // The outage took 61 s to begin and 121 s more to end, so these 14,400 s carry the clock past
    // the end of the 4-hour pause with the site already up.
    later(4 * 3600);
    EXPECT_FALSE(pause()->Paused());
    EXPECT_EQ(subjects(), QStringList{});
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4, 5}));
}

TEST_F(PauseAlerts, IsOfferedInTheTrayMenuAndTheWindowsMenu)
{
    const QStringList wanted{"30 Minutes", "1 Hour", "4 Hours", "Until Resumed", "", "Resume Alerts"};
    for (QMenu* menu : {ui->trayMenu(), contextMenu()}) {
        QMenu* pauseMenu = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Pause Alerts"))
                pauseMenu = a->menu();
        // Stays null when the menu has no such entry, and the test must stop here because the loop
        // below goes through the submenu.
        ASSERT_NE(pauseMenu, nullptr) << menu->objectName().toStdString();
        QStringList entries;
        for (QAction* a : pauseMenu->actions())
            entries << a->text();
        EXPECT_EQ(entries, wanted);
    }
}

// A pause that is chosen again is replaced, and its end comes once.
TEST_F(PauseAlerts, ChosenAgainItIsReplaced)
{
    ASSERT_NO_FATAL_FAILURE(startUp());
    action("mnuPause240")->trigger();
    later(60);
    // Taken after the 60 s have passed, so it is the end of the second pause, counted from its own
    // choosing.
    const QString until = at(1800);
    action("mnuPause30")->trigger();
    EXPECT_EQ(pause()->UntilText(), "until " + until);
    ASSERT_NO_FATAL_FAILURE(goesDown());
    later(1800);
    EXPECT_EQ(subjects(), QStringList{kAlert});
    later(3 * 3600);
    // Three hours span 18 periods of 10 minutes, yet one look at the clock sends one reminder, not
    // one for every period missed.
    EXPECT_EQ(subjects(), (QStringList{reminder(1)}));
}
