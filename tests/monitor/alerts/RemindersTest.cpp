/*
 * Checks the reminders that follow an outage's alert in the running window: their cadence and
 * count, what leaves them running, and what ends or changes them. The tests bring the site up,
 * take it down and move the clock with later(), which ticks the reminder timer's work directly
 * instead of waiting for it. They then compare the subjects of the boxes shown since the last
 * look.
 */
#include "tests/monitor/alerts/OutageFixture.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>

namespace
{

class Reminders : public OutageWindow
{
};

class NoReminders : public OutageWindow
{
protected:
    // The base SetUp() calls this while it writes the settings file, before the window's own
    // set-up runs, so the window starts with RemindMinutes=0 already stored.
    int remindMinutes() const override { return 0; }
};

} // namespace

TEST_F(Reminders, ComeEveryNMinutesWithTheirCountUntilTheSiteAnswers)
{
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_NO_FATAL_FAILURE(goesDown());
    EXPECT_EQ(subjects(), QStringList{kAlert});
    const QTimer* timer = ui->find<QTimer>(QStringLiteral("ReminderTimer"));
    EXPECT_TRUE(timer->isActive()) << "the next reminder is waited for";
    EXPECT_LE(timer->interval(), 60000);

    later(599);
    EXPECT_EQ(subjects(), QStringList{});
    later(1);
    EXPECT_EQ(subjects(), QStringList{reminder(1)});
    later(600);
    EXPECT_EQ(subjects(), QStringList{reminder(2)});
    // The failed checks in between change nothing: the cadence is the outage's.
    ASSERT_NO_FATAL_FAILURE(goesDown());
    // goesDown() itself used 61 s, so 61 + 539 = 600 s since reminder 2. Had the repeated failure
    // restarted the cadence, nothing would be due yet.
    later(539);
    EXPECT_EQ(subjects(), QStringList{reminder(3)});
    EXPECT_EQ(count(4), 1) << "the log has one outage, however many reminders";

    ASSERT_NO_FATAL_FAILURE(comesUp());
    EXPECT_FALSE(timer->isActive());
    later(3600);
    EXPECT_EQ(subjects(), QStringList{}) << "the outage is over";

    // The next outage counts from one again.
    ASSERT_NO_FATAL_FAILURE(goesDown());
    EXPECT_EQ(subjects(), QStringList{kAlert});
    later(600);
    EXPECT_EQ(subjects(), QStringList{reminder(1)});
}

TEST_F(Reminders, GoOnWhenTheAlarmIsSilenced)
{
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_NO_FATAL_FAILURE(goesDown());
    // The alarm is waited for in real time, as the hand-moved clock does not drive it; Silence can
    // be chosen only once it is enabled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return action("mnuSilence")->isEnabled(); }, 3000));
    action("mnuSilence")->trigger();
    ASSERT_FALSE(ui->alerts()->AlarmSounding());
    later(600);
    EXPECT_EQ(subjects(), (QStringList{kAlert, reminder(1)}));
}

// The local message comes once the window is in alert mode, so a Stop clicked while it waits is
// refused as any Stop in alert mode is, and the outage goes on being reminded of.
TEST_F(Reminders, GoOnAfterAStopRefusedWhileTheLocalMessageWaits)
{
    ASSERT_NO_FATAL_FAILURE(startUp());
    // Must be set before the outage, as the box may come at any turn of the event loop after it.
    // The refusal that stop() shows has a different prompt, so it does not call stop() again.
    onBox = [this](const QString& prompt) {
        if (prompt.startsWith(kAlert))
            ui->stop();
    };
    ASSERT_NO_FATAL_FAILURE(goesDown());
    EXPECT_EQ(subjects(), QStringList{kAlert});
    // A reminder's subject also begins with the text of kAlert, so a handler left in place would
    // try to stop again at reminder 1.
    onBox = {};
    EXPECT_TRUE(ui->job()->Running());
    // subjects() passes over boxes that carry no message subject, so the refusal has to be looked
    // for among the boxes themselves.
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const auto& box) {
        return box.prompt == QStringLiteral("You can't stop Tavisent while in alert mode.");
    }));
    later(600);
    EXPECT_EQ(subjects(), QStringList{reminder(1)});
    EXPECT_TRUE(reminders()->NextDue().isValid());
}

TEST_F(Reminders, ChangedInAlertOptionsApplyToTheOutageInProgress)
{
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_NO_FATAL_FAILURE(goesDown());
    // Queued before the action is triggered, so that it runs from the event loop while the options
    // are open and can fill them in and press OK.
    QTimer::singleShot(0, form.get(), [this] {
        auto* minutes = ui->find<QSpinBox>(QStringLiteral("remindMinutes"));
        EXPECT_EQ(minutes->value(), 10);
        minutes->setValue(3);
        ui->find<QPushButton>(QStringLiteral("okButton"))->click();
    });
    action("mnuOptions")->trigger();
    EXPECT_TRUE(Sandbox::ReadAll(sb.SettingsFile()).contains("\nRemindMinutes=3\n"));
    // Three minutes after the alert the new interval has a reminder due; under the old one it
    // would come only at 600 s.
    later(180);
    EXPECT_EQ(subjects(), (QStringList{kAlert, reminder(1)}));
}

TEST_F(NoReminders, WithNoMinutesTheOutageAlertsOnce)
{
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_NO_FATAL_FAILURE(goesDown());
    // An hour in six steps, enough for six reminders at the usual 10 minutes.
    for (int i = 0; i < 6; ++i)
        later(600);
    EXPECT_EQ(subjects(), QStringList{kAlert});
    EXPECT_FALSE(ui->find<QTimer>(QStringLiteral("ReminderTimer"))->isActive());
}
