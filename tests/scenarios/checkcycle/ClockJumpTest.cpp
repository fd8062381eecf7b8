// A wall clock set while the job waits, or a machine resumed from suspend: the check that fell due
// meanwhile starts at once, and the panels show the new time and date at once. The test clock's
// jump wakes the timers as the kernel wakes them.

#include "monitor/window/FormIndex.h"
#include "tests/scenarios/checkcycle/CheckCycleFixture.h"

#include <QSignalSpy>
#include <QTimer>

TEST_F(Job, AClockSetPastTheDueMomentStartsTheCheckWithinASecond)
{
    startUp(); // the check at Start, 13:05:09; the next one due at 13:06:10
    ASSERT_EQ(inet->requested.size(), 1);
    clock.Jump(clock.Now().addSecs(2 * 60));
    EXPECT_TRUE(QTest::qWaitFor([&] { return inet->requested.size() == 2; }, 1000));

    // Set back before the last check: nothing is due, and the next check waits its interval.
    clock.Jump(clock.Now().addSecs(-10 * 60));
    QTest::qWait(100);
    EXPECT_EQ(inet->requested.size(), 2);
}

TEST_F(Job, AStoppedJobIsNotWokenByAClockSet)
{
    startUp();
    stop();
    clock.Jump(clock.Now().addSecs(2 * 60));
    QTest::qWait(100);
    EXPECT_EQ(inet->requested.size(), 1);
}

TEST_F(CheckCycleWindow, AClockSetShowsTheNewTimeAndDateAtOnce)
{
    ASSERT_EQ(ui->panel(3)->text(), "03/14/2026");
    // Far enough from the clock's next second that its own tick cannot be what shows it.
    clock.Jump(QDateTime(QDate(2026, 3, 15), QTime(0, 0, 30)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui->panel(3)->text() == "03/15/2026"; }, 300));
    EXPECT_EQ(ui->panel(4)->text(), "12:00:30 AM");
}

// A change of time zone moves the local date without setting the clock, so no timer is woken: the
// clock's next tick brings the date along.
TEST_F(CheckCycleWindow, ADateMovedWithoutAClockSetIsShownAtTheNextSecond)
{
    ASSERT_EQ(ui->panel(3)->text(), "03/14/2026");
    clock.Set(QDateTime(QDate(2026, 3, 15), QTime(0, 30, 0)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui->panel(3)->text() == "03/15/2026"; }, 1500))
        << ui->panel(3)->text().toStdString();
}

TEST_F(CheckCycleWindow, InTheTrayTheClockSleepsAndShowsTheTimeTheMomentItIsBack)
{
    form->SetTrayAvailability([] { return true; });
    QTimer* timer = ui->timer("Timer3");
    ASSERT_TRUE(timer->isActive());
    form->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 2000));
    EXPECT_FALSE(timer->isActive());
    QSignalSpy ticks(timer, &QTimer::timeout);
    clock.Set(QDateTime(QDate(2026, 3, 16), QTime(18, 30, 5)));
    EXPECT_FALSE(ticks.wait(1200)); // no wake-up while hidden

    // Restore, as the tray menu's first entry does.
    QMenu* tray = form->findChild<QMenu*>(QStringLiteral("mnuFile"));
    ASSERT_NE(tray, nullptr);
    tray->actions().at(0)->trigger();
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(ui->panel(4)->text(), "06:30:05 PM");
    EXPECT_EQ(ui->panel(3)->text(), "03/16/2026");
    EXPECT_TRUE(timer->isActive());
}
