/*
 * Drives a loaded main window through its check cycle with a scripted transfer control, a clock
 * moved by hand, and recorded message boxes and tones. start() or tick() leads the window to call
 * Execute() on the control; the test then gives the outcome to Report(), whose callback makes the
 * window react before it returns, so panel, caption, icon, timers and log can be read straight
 * after. ServerDown links the steps: it decides whether a failure sends an alert and whether a
 * completed response counts as a recovery. tick() moves no time itself, so a test advances the
 * clock first.
 */
#include "AlertText.h"
#include "CheckCycleFixture.h"
#include "Icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace
{

const QString kSafe = QStringLiteral("Running in safe mode");
const QString kAlert = QStringLiteral("Running in alert mode");

// True only if all these fields are in the wanted state. A half-locked form gives false for both
// values of enabled, so neither the locked nor the unlocked check can pass on it.
bool settingsEnabled(const frmTavisent& f, bool enabled)
{
    for (auto* t : f.Text1)
        if (t->isEnabled() != enabled)
            return false;
    for (auto* c : f.Check1)
        if (c->isEnabled() != enabled)
            return false;
    for (auto* l : f.List1)
        if (l->isEnabled() != enabled)
            return false;
    return f.Combo1[0]->isEnabled() == enabled;
}

} // namespace

TEST_F(CheckCycleTest, StartRunsAJobAndChecksAtOnce)
{
    // The blanks around the address must be gone by the time it reaches the control: the request
    // below is compared with the bare address.
    form->Text1[0]->setText(QStringLiteral("  http://localhost/  "));
    const QString caption = form->windowTitle();
    start();

    EXPECT_EQ(panel(), kSafe);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(form->Command1[0]->isEnabled());
    EXPECT_TRUE(form->Command1[1]->isEnabled());
    EXPECT_TRUE(settingsEnabled(*form, false));
    // The tray option is left out of settingsEnabled() because it stays usable while a job runs.
    EXPECT_TRUE(form->chkMinimizeToTray->isEnabled());
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->Timer4->isActive());
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_EQ(inet->requested, QStringList{QStringLiteral("http://localhost/")});
    EXPECT_EQ(inet->operations, QStringList{QStringLiteral("GET")});
    // The two times can be compared exactly because the test clock stands still between start()
    // and this line.
    EXPECT_EQ(form->LastCheckTime, clock.Now());
    // The request has been sent but no outcome reported, so the caption must still be the one from
    // before the start.
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_FALSE(form->ServerDown);
}

TEST_F(CheckCycleTest, TheTransferControlIsLoadedAtTheFirstCheckNotWithTheWindow)
{
    // The fixture's factory moves this pointer out when the window asks for the control, so a
    // non-null value proves that loading the window did not ask.
    EXPECT_NE(unclaimedInet, nullptr) << "asked for before any job ran";
    start();
    // Ownership has gone to the window. The raw pointer inet still names the same control and is
    // valid only while the window keeps it.
    EXPECT_EQ(unclaimedInet, nullptr);
    EXPECT_EQ(inet->requested.size(), 1);
}

TEST_F(CheckCycleTest, StopEndsTheJobAndForgetsTheCheckTimes)
{
    start();
    // A finished check gives the caption an outcome to show, so that the comparison after stop()
    // proves the caption is kept and not merely never set.
    inet->Report(IInet::icResponseCompleted);
    const QString caption = form->windowTitle();
    stop();

    EXPECT_EQ(panel(), QStringLiteral("Not activated"));
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(form->Command1[0]->isEnabled());
    EXPECT_FALSE(form->Command1[1]->isEnabled());
    EXPECT_TRUE(settingsEnabled(*form, true));
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_FALSE(form->Timer4->isActive());
    // Both times go back to the zero date, so a later job cannot measure its first interval from a
    // check of this one.
    EXPECT_EQ(form->LastCheckTime, ZeroDate());
    EXPECT_EQ(form->LastPerformanceTime, ZeroDate());
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CheckCycleTest, CompletedResponseShowsTheServerUp)
{
    start();
    // Report() ends the request only for icResponseCompleted and icError, so after this
    // intermediate state the control still counts as executing.
    inet->Report(IInet::icHostResolvingHost);
    inet->Report(IInet::icResponseCompleted);

    // The caption is the address without its scheme, then two blanks and the state.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("localhost/  is up"));
    EXPECT_EQ(panel(), kSafe);
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::Normal()));
    // Code 5 belongs to the end of an outage. A completed response with no failure before it must
    // not log one.
    EXPECT_EQ(count(5), 0);
    EXPECT_TRUE(form->Timer4->isActive());
}

TEST_F(CheckCycleTest, FirstUnreachableReportAlertsOnceAndLaterOnesDoNot)
{
    form->Check1[0]->setChecked(true); // the local message
    // N is 2 minutes between checks and F is 3 minutes of extra delay after a failure; the times
    // further down are built from both.
    form->Text1[1]->setText(QStringLiteral("2"));
    form->Text1[2]->setText(QStringLiteral("3"));
    start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].prompt.startsWith(QStringLiteral("Message Subject:   Web Alert\r\n\r\n\r\n")));
    EXPECT_EQ(boxes[0].style, Vb::vbOKOnly);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Tavisent"));
    EXPECT_EQ(defaultBeeps, 2);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(form->ServerDown);
    EXPECT_EQ(panel(), kAlert);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("localhost/  is down"));
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::Alert()));
    EXPECT_TRUE(form->Timer2->isActive());
    EXPECT_FALSE(form->Timer4->isActive());
    // The fail interval is applied by dating the last check ahead: a failure at 13:05:09 with F =
    // 3 sets 13:08:09, from which the usual N minutes and one second are counted.
    EXPECT_EQ(form->LastCheckTime, clock.Now().addSecs(3 * 60));

    // The next check comes N + F minutes and one second after the failure.
    clock.AdvanceSeconds((2 + 3) * 60);
    // The clock reads 13:10:09, exactly N minutes after the stored 13:08:09, and that is still one
    // second too early.
    tick();
    EXPECT_EQ(inet->requested.size(), 1);
    clock.AdvanceSeconds(1);
    tick();
    ASSERT_EQ(inet->requested.size(), 2);
    // ServerDown is already set, so this failure adds neither a box nor a log line, but it does
    // put the next check off by F again, from 13:10:10 to a stored 13:13:10.
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);

    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(count(4), 1);
    EXPECT_EQ(panel(), kAlert);
    EXPECT_EQ(form->LastCheckTime, clock.Now().addSecs(3 * 60));
}

TEST_F(CheckCycleTest, StopIsRefusedInAlertMode)
{
    start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    stop();

    // One box in all: the local message is not switched on here, so the alert shows none and the
    // only box is the refusal.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, QStringLiteral("You can't stop Tavisent while in alert mode."));
    EXPECT_EQ(boxes[0].style, Vb::vbCritical);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Stop Tavisent"));
    EXPECT_EQ(panel(), kAlert);
    // A refused stop must leave the job whole. With Timer1 stopped no further check would come,
    // and the outage could never be seen to end.
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->Timer2->isActive());
    EXPECT_TRUE(form->Command1[1]->isEnabled());
    EXPECT_EQ(count(3), 0);
}

TEST_F(CheckCycleTest, RecoveryEndsTheOutageOnceAndTheNextFailureAlertsAgain)
{
    start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    // Without this tick the icon would never have left the plain alert picture. With it, the check
    // for the normal icon below also covers the swapped one.
    form->Timer2_Timer(); // the alarm has swapped the icon
    inet->Report(IInet::icResponseCompleted);

    EXPECT_FALSE(form->ServerDown);
    EXPECT_EQ(count(5), 1);
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_EQ(panel(), kSafe);
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::Normal()));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("localhost/  is up"));

    // The outage is over, so a second completed response has nothing left to end and code 5 stays
    // at one.
    inet->Report(IInet::icResponseCompleted);
    EXPECT_EQ(count(5), 1);

    // The recovery cleared ServerDown, which makes this failure the first of a new outage and lets
    // the alert go out again.
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    EXPECT_EQ(count(4), 2);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4, 5, 4}));
}

TEST_F(CheckCycleTest, UnresolvedNameEndsTheJobAndServerDownSurvivesIt)
{
    start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    // The unresolved name comes in the middle of an outage, so this one report has to end the job
    // and the alarm together, although the user's own stop would be refused in this state.
    inet->Report(IInet::icError, IInet::ErrorNameNotResolved);

    EXPECT_EQ(panel(), QStringLiteral("Web Server not found"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral(" Server name not resolved"));
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::AlternateAlert()));
    // A job ended by an unresolved name logs 7 and not the 3 of an ordinary stop.
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4, 7}));
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_FALSE(form->Timer4->isActive());
    EXPECT_TRUE(form->Command1[0]->isEnabled());
    EXPECT_FALSE(form->Command1[1]->isEnabled());
    EXPECT_TRUE(settingsEnabled(*form, true));
    EXPECT_EQ(form->LastCheckTime, ZeroDate());
    EXPECT_EQ(form->LastPerformanceTime, ZeroDate());
    EXPECT_TRUE(form->ServerDown);

    // A new job: the outage is still the same one, so no second alert goes out.
    start();
    // The panel starts in safe mode although ServerDown is still true: the panel follows the job,
    // the flag follows the outage.
    EXPECT_EQ(panel(), kSafe);
    EXPECT_TRUE(form->ServerDown);
    ASSERT_EQ(inet->requested.size(), 2);
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    // The kept flag holds back the second alert, yet the panel still turns to alert mode. Sending
    // the alert and showing the mode are separate effects of a failure.
    EXPECT_EQ(count(4), 1);
    EXPECT_EQ(panel(), kAlert);
}

TEST_F(CheckCycleTest, OtherTransferErrorsChangeNothingVisible)
{
    // The casts give the list one element type, which the loop needs to deduce it. Each pass runs
    // a full job, from start() to stop(), on the same window.
    for (const int32_t code : {int32_t(IInet::ErrorTimeout), int32_t(IInet::ErrorConnectionReset),
                               int32_t(IInet::ErrorSecureChannel)}) {
        SCOPED_TRACE(code);
        start();
        // A good response first sets a known caption, icon and check time, so any change made by
        // the error would show.
        inet->Report(IInet::icResponseCompleted);
        const QString caption = form->windowTitle();
        const QDateTime last = form->LastCheckTime;
        inet->Report(IInet::icError, code);

        EXPECT_EQ(form->windowTitle(), caption);
        EXPECT_EQ(panel(), kSafe);
        EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::Normal()));
        // Unlike a failed connection, these errors do not put the next check off by the fail
        // interval.
        EXPECT_EQ(form->LastCheckTime, last);
        EXPECT_FALSE(form->Timer2->isActive());
        EXPECT_FALSE(form->ServerDown);
        EXPECT_EQ(count(4), 0);
        // The probe waits for the control's next state report.
        EXPECT_FALSE(form->Timer4->isActive());
        inet->Report(IInet::icHostResolvingHost);
        EXPECT_TRUE(form->Timer4->isActive());
        // The job must end here, so that the next error code begins with a new start() and its own
        // check.
        stop();
    }
}

TEST_F(CheckCycleTest, MalformedAddressStopsTheJob)
{
    // Execute() throws the queued error before it marks itself as executing or records the
    // address, so this attempt appears in operations but not in requested.
    inet->failures.push_back(PlatformError(IInet::icBadUrl, QStringLiteral("bad")));
    start();

    EXPECT_EQ(panel(), QStringLiteral("Not activated"));
    // The caption is kept although the job has ended, since stopping leaves the caption alone.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Bad URL"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, QStringLiteral("URL is malformed."));
    EXPECT_EQ(boxes[0].style, Vb::vbExclamation);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Inet Error"));
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_TRUE(form->Command1[0]->isEnabled());
}

TEST_F(CheckCycleTest, MalformedAddressInAlertModeKeepsTheJob)
{
    start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    inet->failures.push_back(PlatformError(IInet::icBadUrl, QStringLiteral("bad")));
    // Index 2 asks for a single check, where 0 starts the job and 1 stops it.
    form->Command1_Click(2);

    // The order of the boxes shows the order of the steps: the window first tries to stop the job,
    // is refused because of alert mode, and then reports the address.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].prompt, QStringLiteral("You can't stop Tavisent while in alert mode."));
    EXPECT_EQ(boxes[1].prompt, QStringLiteral("URL is malformed."));
    EXPECT_EQ(panel(), kAlert);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Bad URL"));
    EXPECT_TRUE(form->Timer1->isActive());
}

// An error raised at once is followed by one repeated check; a repeat that fails again is reported too
// and not repeated further.
TEST_F(CheckCycleTest, ImmediateErrorsRepeatTheCheckOnceAndReport)
{
    // One case: the error raised, how often it is raised, and what must be left afterwards.
    // attempts counts calls to Execute(), failed ones included; running tells whether the last
    // attempt got through.
    struct Row {
        int32_t number;
        int failures; // how many attempts in a row fail
        QString caption;
        QString prompt;
        int attempts;
        size_t boxes;
        bool running;
    };
    // With one failure, attempt 1 throws and shows a box, and attempt 2 goes through: 2 attempts,
    // 1 box, running. With five, both attempts throw: 2 attempts, 2 boxes, not running. Error 10
    // has a fixed prompt, while 429 shows the error's own description.
    const Row rows[] = {
        {10, 1, "Connection Lost", "The computer has been disconnected from the network.", 2, 1, true},
        {10, 5, "Connection Lost", "The computer has been disconnected from the network.", 2, 2, false},
        {429, 1, "Error 429", "no component", 2, 1, true},
        {429, 5, "Error 429", "no component", 2, 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE((r.caption + QString::number(r.failures)).toStdString());
        inet->operations.clear();
        inet->requested.clear();
        // A row that ended with a running request would make the window ignore the next row's
        // check, so the control is set idle again.
        inet->executing = false;
        boxes.clear();
        for (int i = 0; i < r.failures; ++i)
            inet->failures.push_back(PlatformError(r.number, QStringLiteral("no component")));
        form->Command1_Click(2);
        // In the rows with five failures three are still queued, and they would otherwise be
        // thrown in the next row.
        inet->failures.clear();

        EXPECT_EQ(inet->operations.size(), r.attempts);
        EXPECT_EQ(inet->executing, r.running);
        // The error's caption stays even when the repeated check got through, because no outcome
        // has been reported for it yet.
        EXPECT_EQ(form->windowTitle(), r.caption);
        ASSERT_EQ(boxes.size(), r.boxes);
        for (const ShownBox& b : boxes) {
            EXPECT_EQ(b.prompt, r.prompt);
            EXPECT_EQ(b.style, Vb::vbExclamation);
            EXPECT_EQ(b.title, QStringLiteral("Inet Error"));
        }
    }
}

TEST_F(CheckCycleTest, SingleCheckDoesNothingWhileARequestRuns)
{
    start();
    form->Command1_Click(2);
    EXPECT_EQ(inet->requested.size(), 1);
    // operations is filled before Execute() can throw, so a count of one shows that no second
    // attempt was made, not even a failed one.
    EXPECT_EQ(inet->operations.size(), 1);
}

TEST_F(CheckCycleTest, ReferenceAddressWaitsForTheFirstTick)
{
    form->Text1[0]->setText(QString::fromLatin1(AlertText::ReferenceAddress));
    start();
    EXPECT_TRUE(inet->requested.isEmpty());
    // Waiting runs the event loop, which lets the window's own timer fire in real time. Right
    // after start() the request list had to be empty.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !inet->requested.isEmpty(); }, 2000));
    EXPECT_EQ(inet->requested, QStringList{QString::fromLatin1(AlertText::ReferenceAddress)});
}

TEST_F(CheckCycleTest, CheckMinutesBelowOneBecomeOne)
{
    // Zero, an empty field and a zero of two digits must all end as 1.
    for (const char* text : {"0", "", "00"}) {
        SCOPED_TRACE(text);
        form->Text1[1]->setText(QString::fromLatin1(text));
        start();
        // The corrected value is written back into the field, so the user sees the interval in
        // use.
        EXPECT_EQ(form->Text1[1]->text(), QStringLiteral("1"));
        inet->Report(IInet::icResponseCompleted);
        stop();
    }
}

TEST_F(CheckCycleTest, ChecksComeEveryNMinutesAndOneSecond)
{
    form->Text1[1]->setText(QStringLiteral("5"));
    start();
    inet->Report(IInet::icResponseCompleted);
    // Started at 13:05:09 with N = 5, the job has no check due at 13:10:09; the one at 13:10:10 is
    // the first.
    clock.AdvanceSeconds(5 * 60);
    tick();
    EXPECT_EQ(inet->requested.size(), 1);
    clock.AdvanceSeconds(1);
    tick();
    EXPECT_EQ(inet->requested.size(), 2);

    // A check that falls due while the request still runs does nothing, but moves the next one on.
    clock.AdvanceSeconds(5 * 60 + 1);
    tick();
    EXPECT_EQ(inet->requested.size(), 2);
    // The last check time moves even though no request went out. Otherwise each later tick would
    // find the check overdue while the request runs.
    EXPECT_EQ(form->LastCheckTime, clock.Now());
}

TEST_F(CheckCycleTest, TheCheckTimerIsArmedForTheMomentTheNextCheckFallsDue)
{
    // 13:05:09.000: the check at Start makes the next one due when the clock reads 13:06:10.
    form->Text1[1]->setText(QStringLiteral("1"));
    start();
    inet->Report(IInet::icResponseCompleted);
    EXPECT_EQ(form->Timer1->interval(), 60'000); // further than a minute away: looked at again
    // Qt lets a coarse timer miss its interval by up to 5 percent, which would spoil an interval
    // worked out to the millisecond.
    EXPECT_EQ(form->Timer1->timerType(), Qt::PreciseTimer);

    clock.AdvanceMs(57'400); // 13:06:06.400
    tick();
    EXPECT_EQ(inet->requested.size(), 1);
    // From 13:06:06.400 to 13:06:10 are 3600 ms. The 3 ms on top make the timer fire just after
    // the due moment and not just before it.
    EXPECT_EQ(form->Timer1->interval(), 3'600 + 3);
    clock.AdvanceMs(3'600); // 13:06:10.000, where that timer lands
    tick();
    EXPECT_EQ(inet->requested.size(), 2);

    // A failure puts the next check off by the fail interval; the timer follows it.
    form->Text1[2]->setText(QStringLiteral("1"));
    // The failure at 13:06:10 stores 13:07:10 as the last check; one minute and one second later
    // makes 13:08:11 the next one due.
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    clock.AdvanceSeconds(2 * 60); // 13:08:10, one second before F + N minutes and a second
    tick();
    EXPECT_EQ(inet->requested.size(), 2);
    EXPECT_EQ(form->Timer1->interval(), 1'000 + 3);
}

TEST_F(CheckCycleTest, TheClockPanelWakesOnceASecondJustAfterItTurns)
{
    clock.AdvanceMs(250);
    form->Timer3_Timer();
    // A quarter of a second has passed since the clock last turned, so 750 ms remain, plus 3 ms to
    // land after the turn.
    EXPECT_EQ(form->Timer3->interval(), 750 + 3);
    EXPECT_TRUE(form->Timer3->isActive());
}

TEST_F(CheckCycleTest, WhatWasTypedIsInTheSettingsFileOnceAJobStarts)
{
    form->Text1[0]->setText(QStringLiteral("http://typed.example/"));
    form->Text1[1]->setText(QStringLiteral("7"));
    // Both values were only put into the fields; starting the job is what has to write them to the
    // file.
    start();
    // Read as another program would, while this one still runs (a crash from here on loses nothing).
    QSettings stored(sb.SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Settings/WebSite").toString(), "http://typed.example/");
    EXPECT_EQ(stored.value("Settings/CheckMinutes").toString(), "7");
}

TEST_F(CheckCycleTest, ReportsOfAStoppedJobAreDropped)
{
    start();
    stop();
    // The request sent by start() was still open at stop(), so its outcome can arrive late. If it
    // set ServerDown, the next job's first real failure would send no alert.
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);

    EXPECT_EQ(panel(), QStringLiteral("Not activated"));
    EXPECT_FALSE(form->ServerDown);
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_FALSE(form->Timer4->isActive());
    EXPECT_EQ(count(4), 0);
}

TEST_F(CheckCycleTest, ClockShowsTwelveHourTime)
{
    form->Timer3_Timer();
    EXPECT_EQ(form->StatusPanelText(4), QStringLiteral("01:05:09 PM"));
    clock.Set(QDateTime(QDate(2026, 3, 15), QTime(0, 0, 0)));
    // Midnight must read 12 and not 00. The panel is not updated by hand here: the timer armed by
    // the call above does it while the event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->StatusPanelText(4) == "12:00:00 AM"; }, 2000));
}

// ---- the alarm tick ----

TEST_F(CheckCycleTest, AlarmTickSweepsFlashesAndSwapsTheIcon)
{
    form->Check1[3]->setChecked(true);
    start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    // Stopping and starting makes Timer2 count its interval from the beginning while leaving it
    // active.
    form->Timer2->stop(); // the test runs the ticks itself
    form->Timer2->start();

    form->Timer2_Timer();
    ASSERT_EQ(tones.size(), 41u);
    for (size_t i = 0; i < tones.size(); ++i) {
        // The sweep climbs in steps of 50 from 500 at i = 0 to 2500 at i = 40, which makes 41
        // tones.
        EXPECT_EQ(tones[i].first, 500 + 50 * int(i));
        EXPECT_EQ(tones[i].second, 20);
    }
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::AlternateAlert()));
    EXPECT_TRUE(form->AlarmIconToggle);

    form->Timer2_Timer();
    EXPECT_EQ(tones.size(), 82u);
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::Alert()));
    EXPECT_FALSE(form->AlarmIconToggle);

    // This box governs the tones alone; the icon goes on swapping without it.
    form->Check1[3]->setChecked(false);
    form->Timer2_Timer();
    EXPECT_EQ(tones.size(), 82u);
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::AlternateAlert()));
}

TEST_F(CheckCycleTest, AlarmTicksNeverNest)
{
    form->Check1[3]->setChecked(true);
    start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    // A tick that falls due in the middle of the sweep is dropped.
    onTone = [this] {
        // The count equals 10 only once, so a single nested call is made. If it were not dropped,
        // there would be 82 tones and the toggle would have flipped twice, back to false.
        if (tones.size() == 10)
            form->Timer2_Timer();
    };
    form->Timer2_Timer();
    EXPECT_EQ(tones.size(), 41u);
    EXPECT_TRUE(form->AlarmIconToggle);
}

TEST_F(CheckCycleTest, RecoveryDuringTheSweepKeepsTheNormalIcon)
{
    form->Check1[3]->setChecked(true);
    start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    onTone = [this] {
        // The recovery arrives from inside the tick. The sweep still plays to its end, but the
        // tick must then leave out its icon swap, or an alarm picture would stay on a server that
        // is up.
        if (tones.size() == 20)
            inet->Report(IInet::icResponseCompleted);
    };
    form->Timer2_Timer();
    EXPECT_EQ(tones.size(), 41u);
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::Normal()));
    EXPECT_EQ(panel(), kSafe);
}

TEST_F(CheckCycleTest, AlarmIconToggleSurvivesTheEndOfAnEpisode)
{
    start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    form->Timer2_Timer();
    inet->Report(IInet::icResponseCompleted);
    EXPECT_TRUE(form->AlarmIconToggle);
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    form->Timer2_Timer();
    // The toggle was left true by the first outage, so the first tick of the second one shows the
    // plain alert icon and not the alternate one.
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::Alert()));
}

// ---- SendAlert ----

TEST_F(CheckCycleTest, SendAlertWithEveryChannelOffStillLogsAndStartsTheAlarm)
{
    form->Check1[0]->setChecked(false);
    form->Check1[1]->setChecked(false);
    form->Check1[2]->setChecked(false);
    start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(count(4), 1);
    EXPECT_TRUE(form->Timer2->isActive());
}

TEST_F(CheckCycleTest, LocalMessageIsTheSubjectAndTheBody)
{
    form->Check1[0]->setChecked(true);
    form->Text1[0]->setText(QStringLiteral("  http://www.example.org/shop  "));
    // SendAlert() is called directly, with no job running, and still writes its log line.
    form->SendAlert();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, QStringLiteral("Message Subject:   Web Alert\r\n\r\n\r\nAttention! Web Site "
                                              "http://www.example.org/shop is down.\r\n\r\n\r\ndetected by "
                                              "Tavisent at\r\n01:05:09 PM\r\n03/14/2026"));
    EXPECT_EQ(count(4), 1);
}

TEST_F(CheckCycleTest, GreyedCheckBoxCountsAsOff)
{
    form->Check1[0]->setTristate(true);
    // In Qt a partially checked box also answers true to isChecked(), so the window has to look
    // for the fully checked state.
    form->Check1[0]->setCheckState(Qt::PartiallyChecked);
    form->SendAlert();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(count(4), 1);
}

// An alert raised while an earlier one's message box is still open goes out again, and each writes its
// own log line.
TEST_F(CheckCycleTest, AlertEnteredAgainWhileItsMessageIsOpen)
{
    form->Check1[0]->setChecked(true);
    start();
    onBox = [this](const QString&) {
        // Each box is recorded before onBox runs, so the size is 1 only during the first one.
        // Without this test every box would raise another alert, without end.
        if (boxes.size() == 1) {
            inet->executing = true;
            inet->Report(IInet::icError, IInet::ErrorCannotConnect);
        }
    };
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(count(4), 2);
    EXPECT_EQ(panel(), kAlert);
}

// A messenger that cannot be started is skipped without a word; the alert goes on.
TEST_F(CheckCycleTest, AMessengerThatCannotStartIsSkipped)
{
    const QByteArray path = qgetenv("PATH");
    // PATH now names a single folder in the sandbox, so no messenger program can be found through
    // it.
    qputenv("PATH", (sb.Root() + "/empty").toLocal8Bit());
    form->Check1[0]->setChecked(true);
    form->Check1[1]->setChecked(true);
    form->List1[0]->addItem(QStringLiteral("alpha"));
    form->NetSendList = QStringLiteral("alpha,,beta");
    form->SendAlert();
    // Runs the event loop while PATH is still cut down, so that a late report of a failed start
    // would show up before the checks.
    QTest::qWait(50);
    qputenv("PATH", path);
    ASSERT_EQ(boxes.size(), 1u); // only the local message
    EXPECT_TRUE(boxes[0].prompt.startsWith(QStringLiteral("Message Subject:   Web Alert")));
    EXPECT_EQ(count(4), 1);
}

// While the window is minimised the tray icon follows each swap of the window icon, and the
// recovery's normal icon.
TEST_F(CheckCycleTest, TheTrayIconFollowsTheAlarmWhileMinimised)
{
    // Replaces the window's own test for a system tray, so the tray code runs whatever the
    // platform offers.
    form->TrayAvailable = [] { return true; };
    start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    form->showMinimized();
    ASSERT_TRUE(form->isMinimized());

    // Two ticks cover both pictures of the swap.
    for (int tick = 0; tick < 2; ++tick) {
        form->Timer2_Timer();
        EXPECT_TRUE(form->TrayIconShown);
        // Copies of one QIcon share a cache key, so this asks for the very icon the window shows
        // and not just one that looks like it.
        EXPECT_EQ(form->TrayIconData.hIcon, form->windowIcon().cacheKey());
    }
    inet->Report(IInet::icResponseCompleted);
    EXPECT_TRUE(form->TrayIconShown);
    EXPECT_EQ(form->TrayIconData.hIcon, form->windowIcon().cacheKey());
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::Normal()));
}
