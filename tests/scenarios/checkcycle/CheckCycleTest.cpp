#include "monitor/probe/PageLoadProbe.h"
#include "monitor/rules/AlertText.h"
#include "monitor/window/Icons.h"
#include "tests/common/Peers.h"
#include "tests/common/StderrCapture.h"
#include "tests/scenarios/checkcycle/CheckCycleFixture.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>

using namespace FormIndex;

namespace
{

const std::string kUp = "caption localhost/  is up";
const std::string kDown = "caption localhost/  is down";

// What the job reports when an answer comes, by outcome.
const Trace kCompleted = {"probe on", "repaint", kUp, "state Safe", "picture Normal", "alarm off"};
const Trace kFirstFailure = {"probe on",    "probe off",     "alert",    kDown,
                             "state Alert", "picture Alert", "alarm on", "repaint"};
const Trace kLaterFailure = {"probe on",      "probe off", kDown,    "state Alert",
                             "picture Alert", "alarm on",  "repaint"};

} // namespace

// ---- the job: Start, Stop, the checks and the states ----

TEST_F(Job, StartRunsAJobAndChecksAtOnce)
{
    address = QStringLiteral("  http://localhost/  ");
    start();

    // The settings are locked and saved before the first check goes out; the probe runs at once too.
    EXPECT_EQ(take(), (Trace{"settings off", "state Safe", "log 2", "save", "probe on", "probe tick"}));
    EXPECT_EQ(job->State(), JobState::Safe);
    EXPECT_TRUE(job->Running());
    EXPECT_EQ(inet->requested, QStringList{QStringLiteral("http://localhost/")});
    EXPECT_EQ(inet->operations, QStringList{QStringLiteral("GET")});
    EXPECT_EQ(job->LastCheck(), clock.Now());
    EXPECT_FALSE(job->ServerDown());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Job, TheTransferControlIsLoadedAtTheFirstCheck)
{
    EXPECT_EQ(job->TransferControl(), nullptr);
    EXPECT_NE(unclaimedInet, nullptr);
    start();
    EXPECT_EQ(unclaimedInet, nullptr);
    EXPECT_EQ(job->TransferControl(), inet);
    EXPECT_EQ(inet->requested.size(), 1);
}

TEST_F(Job, StopEndsTheJobAndForgetsTheCheckTime)
{
    startUp();
    stop();

    EXPECT_EQ(take(), (Trace{"settings on", "log 3", "alarm off", "probe off", "state Idle",
                             "caption  Tavisent", "probe forgotten"}));
    EXPECT_EQ(job->State(), JobState::Idle);
    EXPECT_FALSE(job->Running());
    EXPECT_EQ(job->LastCheck(), ZeroDate());
    EXPECT_EQ(logged, (std::vector<int>{2, 3}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Job, CompletedResponseShowsTheServerUp)
{
    start();
    take();
    inet->Report(IInet::icHostResolvingHost);
    EXPECT_EQ(take(), Trace{"probe on"});
    inet->Report(IInet::icResponseCompleted);

    EXPECT_EQ(take(), kCompleted);
    EXPECT_EQ(job->State(), JobState::Safe);
    EXPECT_FALSE(job->ServerDown());
}

TEST_F(Job, FirstUnreachableReportAlertsOnceAndLaterOnesDoNot)
{
    checkMinutes = QStringLiteral("2");
    failMinutes = QStringLiteral("3");
    start();
    take();
    // The alert goes out before the window shows anything of the outage.
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);

    EXPECT_EQ(take(), kFirstFailure);
    EXPECT_TRUE(job->ServerDown());
    EXPECT_EQ(job->State(), JobState::Alert);
    EXPECT_TRUE(job->Running());
    EXPECT_EQ(job->LastCheck(), clock.Now().addSecs(3 * 60));

    // The next check comes N + F minutes and one second after the failure.
    clock.AdvanceSeconds((2 + 3) * 60);
    tick();
    EXPECT_EQ(inet->requested.size(), 1);
    clock.AdvanceSeconds(1);
    tick();
    ASSERT_EQ(inet->requested.size(), 2);
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);

    EXPECT_EQ(take(), kLaterFailure);
    EXPECT_EQ(job->State(), JobState::Alert);
    EXPECT_EQ(job->LastCheck(), clock.Now().addSecs(3 * 60));
    EXPECT_EQ(logged, (std::vector<int>{2}));
}

// A failure reported while the first failure's alert is still going out (its message box open)
// alerts again: the outage is only known once the first alert has gone.
TEST_F(Job, AFailureReportedWhileTheAlertGoesOutAlertsAgain)
{
    start();
    take();
    int alerts = 0;
    onAlert = [&] {
        if (++alerts == 1) {
            inet->executing = true;
            inet->Report(IInet::icError, IInet::ErrorCannotConnect);
        }
    };
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    EXPECT_EQ(alerts, 2);
    EXPECT_EQ(job->State(), JobState::Alert);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "alert"), 2);
}

TEST_F(Job, StopIsRefusedInAlertMode)
{
    startDown();
    stop();

    EXPECT_EQ(take(), Trace{"box You can't stop Tavisent while in alert mode."});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, Vb::vbCritical);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Stop Tavisent"));
    EXPECT_EQ(job->State(), JobState::Alert);
    EXPECT_TRUE(job->Running());
    EXPECT_EQ(logged, (std::vector<int>{2}));
}

TEST_F(Job, RecoveryEndsTheOutageOnceAndTheNextFailureAlertsAgain)
{
    startDown();
    clock.AdvanceSeconds(90);
    inet->Report(IInet::icResponseCompleted);

    // The outage's length goes with its end, once the window shows the site up: from the failure to
    // the answer.
    Trace recovered = kCompleted;
    recovered.insert(recovered.begin() + 1, "log 5");
    recovered.push_back("recovered 90");
    EXPECT_EQ(take(), recovered);
    EXPECT_FALSE(job->ServerDown());
    EXPECT_EQ(job->State(), JobState::Safe);

    inet->Report(IInet::icResponseCompleted);
    EXPECT_EQ(take(), kCompleted);

    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    EXPECT_EQ(take(), kFirstFailure);
    EXPECT_EQ(logged, (std::vector<int>{2, 5}));
}

TEST_F(Job, UnresolvedNameEndsTheJobAndServerDownSurvivesIt)
{
    startDown();
    inet->Report(IInet::icError, IInet::ErrorNameNotResolved);

    EXPECT_EQ(take(),
              (Trace{"probe on", "probe off", "log 7", "alarm off", "state NameNotFound", "probe forgotten",
                     "caption  Server name not resolved", "picture AlternateAlert", "settings on"}));
    EXPECT_EQ(job->State(), JobState::NameNotFound);
    EXPECT_FALSE(job->Running());
    EXPECT_EQ(job->LastCheck(), ZeroDate());
    EXPECT_TRUE(job->ServerDown());

    // A new job: the outage is still the same one, so no second alert goes out.
    start();
    EXPECT_EQ(job->State(), JobState::Safe);
    EXPECT_TRUE(job->ServerDown());
    ASSERT_EQ(inet->requested.size(), 2);
    take();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    EXPECT_EQ(take(), kLaterFailure);
    EXPECT_EQ(job->State(), JobState::Alert);
}

TEST_F(Job, OtherTransferErrorsOnlyPauseTheProbe)
{
    for (const int32_t code : {int32_t(IInet::ErrorTimeout), int32_t(IInet::ErrorConnectionReset),
                               int32_t(IInet::ErrorSecureChannel)}) {
        SCOPED_TRACE(code);
        startUp();
        const QDateTime last = job->LastCheck();
        inet->Report(IInet::icError, code);

        // No caption, picture, state, alarm or alert: only the probe waits for the next report.
        EXPECT_EQ(take(), (Trace{"probe on", "probe off"}));
        EXPECT_EQ(job->State(), JobState::Safe);
        EXPECT_EQ(job->LastCheck(), last);
        EXPECT_FALSE(job->ServerDown());
        inet->Report(IInet::icHostResolvingHost);
        EXPECT_EQ(take(), Trace{"probe on"});
        stop();
        take();
    }
}

TEST_F(Job, MalformedAddressStopsTheJob)
{
    inet->failures.push_back(PlatformError(IInet::icBadUrl, QStringLiteral("bad")));
    start();

    // Stopped first, then the caption, then the box.
    EXPECT_EQ(take(), (Trace{"settings off", "state Safe", "log 2", "save", "probe on", "settings on",
                             "log 3", "alarm off", "probe off", "state Idle", "caption  Tavisent",
                             "probe forgotten", "caption Bad URL", "box URL is malformed.", "probe tick"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, Vb::vbExclamation);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Inet Error"));
    EXPECT_EQ(job->State(), JobState::Idle);
    EXPECT_FALSE(job->Running());
    EXPECT_EQ(logged, (std::vector<int>{2, 3}));
}

TEST_F(Job, MalformedAddressInAlertModeKeepsTheJob)
{
    startDown();
    inet->failures.push_back(PlatformError(IInet::icBadUrl, QStringLiteral("bad")));
    checkNow();

    EXPECT_EQ(take(), (Trace{"box You can't stop Tavisent while in alert mode.", "caption Bad URL",
                             "box URL is malformed."}));
    EXPECT_EQ(job->State(), JobState::Alert);
    EXPECT_TRUE(job->Running());
}

// An error raised at once is followed by one repeated check; a repeat that fails again is reported too
// and not repeated further.
TEST_F(Job, ImmediateErrorsRepeatTheCheckOnceAndReport)
{
    struct Row {
        int32_t number;
        int failures; // how many attempts in a row fail
        QString caption;
        QString prompt;
        int attempts;
        size_t boxes;
        bool running;
    };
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
        inet->executing = false;
        boxes.clear();
        take();
        for (int i = 0; i < r.failures; ++i)
            inet->failures.push_back(PlatformError(r.number, QStringLiteral("no component")));
        checkNow();
        inet->failures.clear();

        EXPECT_EQ(inet->operations.size(), r.attempts);
        EXPECT_EQ(inet->executing, r.running);
        Trace expected;
        for (size_t i = 0; i < r.boxes; ++i)
            expected.insert(expected.end(),
                            {"caption " + r.caption.toStdString(), "box " + r.prompt.toStdString()});
        EXPECT_EQ(take(), expected);
        for (const ShownBox& b : boxes) {
            EXPECT_EQ(b.style, Vb::vbExclamation);
            EXPECT_EQ(b.title, QStringLiteral("Inet Error"));
        }
    }
}

// A request that fails below the control, not refused in the control's words, is nothing the person
// could act on: no box, one line on the terminal, and the next check comes when it is due.
TEST_F(Job, AFailureBelowTheControlIsSaidOnTheTerminalAndTheChecksGoOn)
{
    inet->brokenBelow = QStringLiteral("no more file handles");
    StderrCapture err(sb.Root() + "/stderr");
    start();
    const QByteArray said = err.Text();
    inet->brokenBelow.clear();

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(said.toStdString(), "Tavisent: check of http://localhost/ not made: no more file handles\n");
    EXPECT_EQ(inet->operations.size(), 1) << "not repeated at once";
    EXPECT_EQ(job->State(), JobState::Safe);
    ASSERT_TRUE(checkTimer()->isActive());
    clock.AdvanceSeconds(61);
    tick();
    EXPECT_EQ(inet->requested.size(), 1);
}

TEST_F(Job, SingleCheckDoesNothingWhileARequestRuns)
{
    start();
    take();
    checkNow();
    EXPECT_EQ(inet->requested.size(), 1);
    EXPECT_EQ(inet->operations.size(), 1);
    EXPECT_EQ(take(), Trace{});
}

TEST_F(Job, ReferenceAddressWaitsForTheFirstTick)
{
    address = QString::fromLatin1(AlertText::ReferenceAddress);
    start();
    EXPECT_TRUE(inet->requested.isEmpty());
    const Trace started = take();
    EXPECT_EQ(std::count(started.begin(), started.end(), "probe tick"), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !inet->requested.isEmpty(); }, 2000));
    EXPECT_EQ(inet->requested, QStringList{QString::fromLatin1(AlertText::ReferenceAddress)});
}

TEST_F(Job, CheckMinutesBelowOneBecomeOne)
{
    for (const char* text : {"0", "", "00"}) {
        SCOPED_TRACE(text);
        checkMinutes = QString::fromLatin1(text);
        start();
        EXPECT_EQ(checkMinutes, QStringLiteral("1"));
        inet->Report(IInet::icResponseCompleted);
        stop();
    }
}

TEST_F(Job, ChecksComeEveryNMinutesAndOneSecond)
{
    checkMinutes = QStringLiteral("5");
    startUp();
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
    EXPECT_EQ(job->LastCheck(), clock.Now());
}

TEST_F(Job, TheCheckTimerIsArmedForTheMomentTheNextCheckFallsDue)
{
    // 13:05:09.000: the check at Start makes the next one due when the clock reads 13:06:10.
    startUp();
    QTimer* timer = checkTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 60'000); // further than a minute away: looked at again
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);

    clock.AdvanceMs(57'400); // 13:06:06.400
    tick();
    EXPECT_EQ(inet->requested.size(), 1);
    EXPECT_EQ(timer->interval(), 3'600 + 3);
    clock.AdvanceMs(3'600); // 13:06:10.000, where that timer lands
    tick();
    EXPECT_EQ(inet->requested.size(), 2);

    // A failure puts the next check off by the fail interval; the timer follows it.
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    clock.AdvanceSeconds(2 * 60); // 13:08:10, one second before F + N minutes and a second
    tick();
    EXPECT_EQ(inet->requested.size(), 2);
    EXPECT_EQ(timer->interval(), 1'000 + 3);
}

TEST_F(Job, ReportsOfAStoppedJobAreDropped)
{
    start();
    stop();
    take();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);

    EXPECT_EQ(take(), Trace{});
    EXPECT_EQ(job->State(), JobState::Idle);
    EXPECT_FALSE(job->ServerDown());
}

// ---- the alerts: the alarm tick ----

TEST_F(Alerts, AlarmTickSweepsFlashesAndSwapsThePicture)
{
    settings.PlaySound = Qt::Checked;
    alerts->SetAlarm(true);
    EXPECT_TRUE(alerts->AlarmSounding());
    EXPECT_EQ(take(), Trace{"sounding on"});

    alerts->Timer2_Timer();
    ASSERT_EQ(tones.size(), 41u);
    for (size_t i = 0; i < tones.size(); ++i) {
        EXPECT_EQ(tones[i].first, 500 + 50 * int(i));
        EXPECT_EQ(tones[i].second, 20);
    }
    EXPECT_EQ(take(), (Trace{"flash", "picture AlternateAlert"}));

    alerts->Timer2_Timer();
    EXPECT_EQ(tones.size(), 82u);
    EXPECT_EQ(take(), (Trace{"flash", "picture Alert"}));

    settings.PlaySound = Qt::Unchecked;
    alerts->Timer2_Timer();
    EXPECT_EQ(tones.size(), 82u);
    EXPECT_EQ(take(), (Trace{"flash", "picture AlternateAlert"}));
    EXPECT_TRUE(logged.empty());
}

TEST_F(Alerts, AlarmTicksNeverNest)
{
    settings.PlaySound = Qt::Checked;
    alerts->SetAlarm(true);
    take();
    // A tick that falls due in the middle of the sweep is dropped.
    onTone = [this] {
        if (tones.size() == 10)
            alerts->Timer2_Timer();
    };
    alerts->Timer2_Timer();
    EXPECT_EQ(tones.size(), 41u);
    EXPECT_EQ(take(), (Trace{"flash", "picture AlternateAlert"}));
}

// The server answered while the sweep sounded: the window keeps the picture its recovery set.
TEST_F(Alerts, AlarmSwitchedOffDuringTheSweepLeavesThePicture)
{
    settings.PlaySound = Qt::Checked;
    alerts->SetAlarm(true);
    take();
    onTone = [this] {
        if (tones.size() == 20)
            alerts->SetAlarm(false);
    };
    alerts->Timer2_Timer();
    EXPECT_EQ(tones.size(), 41u);
    EXPECT_EQ(take(), Trace{"sounding off"});
    EXPECT_FALSE(alerts->AlarmSounding());
}

TEST_F(Alerts, ThePictureTurnSurvivesTheEndOfAnOutage)
{
    alerts->SetAlarm(true);
    alerts->Timer2_Timer();
    alerts->SetAlarm(false);
    EXPECT_FALSE(alerts->AlarmSounding());
    alerts->SetAlarm(true);
    alerts->Timer2_Timer();
    EXPECT_EQ(take(), (Trace{"sounding on", "flash", "picture AlternateAlert", "sounding off", "sounding on",
                             "flash", "picture Alert"}));
}

TEST_F(Alerts, TheAlarmTicksEveryHalfSecondWhileOn)
{
    alerts->SetAlarm(true);
    take();
    QTimer* timer = alerts->findChild<QTimer*>(QStringLiteral("Timer2"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return trace.size() >= 4; }, 3000));
    EXPECT_EQ(Trace(trace.begin(), trace.begin() + std::min<size_t>(4, trace.size())),
              (Trace{"flash", "picture AlternateAlert", "flash", "picture Alert"}));
    alerts->SetAlarm(false);
    EXPECT_EQ(take().back(), "sounding off");
    QTest::qWait(700);
    EXPECT_EQ(take(), Trace{});
}

// ---- the alerts: SendAlert's channels ----

TEST_F(Alerts, SendAlertWithEveryChannelOffStillLogs)
{
    computers(1, QStringLiteral("alpha"));
    settings.Addresses = QStringList{QStringLiteral("ops@example.org")};
    settings.EmailList = QStringLiteral("ops@example.org");
    alerts->SendAlert();
    EXPECT_EQ(take(), Trace{"log 4"});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Alerts, LocalMessageIsTheSubjectAndTheBody)
{
    settings.DisplayMessage = Qt::Checked;
    settings.WebSite = QStringLiteral("  http://www.example.org/shop  ");
    alerts->SendAlert();
    EXPECT_TRUE(boxes.empty()) << "the message is shown from the event loop, once the caller is done";
    QCoreApplication::sendPostedEvents();

    const QString prompt = QStringLiteral("Message Subject:   Web Alert\r\n\r\n\r\nAttention! Web Site "
                                          "http://www.example.org/shop is down.\r\n\r\n\r\ndetected by "
                                          "Tavisent at\r\n01:05:09 PM\r\n03/14/2026");
    // On top while the message is open, announced by two beeps; the log line once it is closed.
    EXPECT_EQ(take(),
              (Trace{"on top", "beep", "beep", "box " + prompt.toStdString(), "not on top", "log 4"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, Vb::vbOKOnly);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Tavisent"));
}

// An alert raised while an earlier one's message box is still open goes out again, and each writes its
// own log line.
TEST_F(Alerts, AlertEnteredAgainWhileItsMessageIsOpen)
{
    settings.DisplayMessage = Qt::Checked;
    onBox = [this](const QString&) {
        if (boxes.size() == 1)
            alerts->SendAlert();
    };
    alerts->SendAlert();
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 2 && logged.size() == 2; }, 1000));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(logged, (std::vector<int>{4, 4}));
}

// A messenger that cannot be started is skipped without a word; the alert goes on.
TEST_F(Alerts, AMessengerThatCannotStartIsSkipped)
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", (sb.Root() + "/empty").toLocal8Bit());
    settings.DisplayMessage = Qt::Checked;
    settings.NetSend = Qt::Checked;
    computers(1, QStringLiteral("alpha,,beta"));
    alerts->SendAlert();
    QTest::qWait(50);
    qputenv("PATH", path);
    ASSERT_EQ(boxes.size(), 1u); // only the local message
    EXPECT_TRUE(boxes[0].prompt.startsWith(QStringLiteral("Message Subject:   Web Alert")));
    EXPECT_EQ(logged, (std::vector<int>{4}));
}

// Network messages go out when they are switched on and a computer is listed: one to every piece of
// the stored list, as the messenger stand-in on the path records them.
TEST_F(Alerts, NetworkMessagesGoToEveryListedNameWhenSwitchedOn)
{
    struct Row {
        bool on;
        int computers;
        const char* list;
        std::vector<std::string> names;
    };
    const Row rows[] = {
        {true, 2, "alpha,,beta", {"", "alpha", "beta"}},
        {true, 1, "alpha", {"alpha"}},
        {true, 0, "alpha", {}},
        {false, 1, "alpha", {}},
    };
    const QByteArray message = "Message Subject:   Web Alert\r\n\r\nAttention! Web Site http://localhost/ is "
                               "down.\r\n\r\n\r\ndetected by Tavisent at\r\n01:05:09 PM\r\n03/14/2026";
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", PeersFolder().toLocal8Bit() + ":" + path);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.list) + (r.on ? " on, " : " off, ") + std::to_string(r.computers));
        const QString inbox = sb.Root() + QStringLiteral("/inbox%1%2").arg(r.on).arg(r.computers);
        QDir().mkpath(inbox);
        qputenv("TAVISENT_MESSENGER_INBOX", inbox.toLocal8Bit());
        settings.NetSend = r.on ? Qt::Checked : Qt::Unchecked;
        computers(r.computers, QString::fromLatin1(r.list));
        alerts->SendAlert();

        const auto calls = [&] { return QDir(inbox).entryInfoList({"*.done"}, QDir::Files); };
        EXPECT_TRUE(QTest::qWaitFor([&] { return size_t(calls().size()) >= r.names.size(); }, 10000));
        QTest::qWait(200); // room for a message that should not have gone
        std::vector<std::string> names;
        for (const QFileInfo& f : calls()) {
            const QString stem = f.absoluteFilePath().chopped(5);
            // One argument a line: -M NAME -N.
            const QStringList args = QString::fromLocal8Bit(Sandbox::ReadAll(stem + ".args")).split('\n');
            EXPECT_EQ(args.size(), 4) << args.join('|').toStdString();
            if (args.size() == 4) {
                EXPECT_EQ(args[0], "-M");
                EXPECT_EQ(args[2], "-N");
                names.push_back(args[1].toStdString());
            }
            EXPECT_EQ(Sandbox::ReadAll(stem + ".stdin").toStdString(), message.toStdString());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, r.names);
        EXPECT_EQ(take().back(), "log 4");
    }
    qputenv("PATH", path);
    qunsetenv("TAVISENT_MESSENGER_INBOX");
}

// ---- through the window: what a person sees ----

TEST_F(CheckCycleWindow, StartLocksTheSettingsAndShowsSafeMode)
{
    retype(ui->text(WebSite), QStringLiteral("  http://localhost/  "));
    const QString caption = form->windowTitle();
    ui->start();

    EXPECT_EQ(ui->state(), QStringLiteral("Running in safe mode"));
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(ui->button(Start)->isEnabled());
    EXPECT_TRUE(ui->button(Stop)->isEnabled());
    EXPECT_TRUE(settingsEnabled(false));
    EXPECT_TRUE(ui->minimizeToTray()->isEnabled());
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(inet->requested, QStringList{QStringLiteral("http://localhost/")});
    EXPECT_TRUE(ui->probe()->Ticking());
    EXPECT_FALSE(ui->alerts()->AlarmSounding());
}

TEST_F(CheckCycleWindow, TheTransferControlIsLoadedAtTheFirstCheckNotWithTheWindow)
{
    EXPECT_NE(unclaimedInet, nullptr) << "asked for before any job ran";
    EXPECT_EQ(ui->job()->TransferControl(), nullptr);
    ui->start();
    EXPECT_EQ(unclaimedInet, nullptr);
    EXPECT_EQ(inet->requested.size(), 1);
}

TEST_F(CheckCycleWindow, StopUnlocksTheSettingsAndShowsNotActivated)
{
    ui->start();
    inet->Report(IInet::icResponseCompleted);
    ASSERT_EQ(form->windowTitle(), QStringLiteral("localhost/  is up"));
    ui->stop();

    EXPECT_EQ(ui->state(), QStringLiteral("Not activated"));
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(ui->button(Start)->isEnabled());
    EXPECT_FALSE(ui->button(Stop)->isEnabled());
    EXPECT_TRUE(settingsEnabled(true));
    EXPECT_EQ(form->windowTitle(), QStringLiteral(" Tavisent")) << "nothing is known of the site any more";
    EXPECT_FALSE(ui->probe()->Ticking());
    EXPECT_EQ(ui->probe()->LastProbeTime(), ZeroDate());
    EXPECT_FALSE(ui->alerts()->AlarmSounding());
    EXPECT_TRUE(boxes.empty());
}

// What the window shows of each outcome: caption, status panel, icon, the background's colour (red
// while the server is down, through an unresolved name too) and the buttons.
struct Outcome {
    const char* name;
    std::vector<std::pair<int16_t, int32_t>> reports;
    const char* caption;
    const char* panel;
    QIcon (*icon)();
    bool red;
    bool runs;
};

void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << o.name;
}

class WindowOutcome : public CheckCycleWindow, public ::testing::WithParamInterface<Outcome>
{
};

TEST_P(WindowOutcome, CaptionPanelIconAndBackground)
{
    const Outcome& o = GetParam();
    ui->start();
    for (const auto& [state, code] : o.reports)
        inet->Report(state, code);

    EXPECT_EQ(form->windowTitle(), QString::fromLatin1(o.caption));
    EXPECT_EQ(ui->state(), QString::fromLatin1(o.panel));
    EXPECT_TRUE(sameIcon(form->windowIcon(), o.icon()));
    const QColor top = backgroundTop();
    if (o.red) {
        EXPECT_GT(top.red(), 200);
        EXPECT_EQ(top.blue(), 0);
    } else {
        EXPECT_GT(top.blue(), 200);
        EXPECT_EQ(top.red(), 0);
    }
    EXPECT_EQ(top.green(), 0);
    EXPECT_EQ(ui->button(Start)->isEnabled(), !o.runs);
    EXPECT_EQ(ui->button(Stop)->isEnabled(), o.runs);
    EXPECT_EQ(settingsEnabled(!o.runs), true);
    EXPECT_EQ(ui->alerts()->AlarmSounding(), o.red && o.runs);
}

constexpr std::pair<int16_t, int32_t> kAnswered{IInet::icResponseCompleted, 0};
constexpr std::pair<int16_t, int32_t> kUnreachable{IInet::icError, IInet::ErrorCannotConnect};
constexpr std::pair<int16_t, int32_t> kNoName{IInet::icError, IInet::ErrorNameNotResolved};

INSTANTIATE_TEST_SUITE_P(
    CheckCycleWindow, WindowOutcome,
    ::testing::Values(
        Outcome{"Up", {kAnswered}, "localhost/  is up", "Running in safe mode", Icons::Normal, false, true},
        Outcome{
            "Down", {kUnreachable}, "localhost/  is down", "Running in alert mode", Icons::Alert, true, true},
        Outcome{"Recovered",
                {kUnreachable, kAnswered},
                "localhost/  is up",
                "Running in safe mode",
                Icons::Normal,
                false,
                true},
        Outcome{"NameNotFound",
                {kNoName},
                " Server name not resolved",
                "Web Server not found",
                Icons::AlternateAlert,
                false,
                false},
        Outcome{"NameNotFoundInAnOutage",
                {kUnreachable, kNoName},
                " Server name not resolved",
                "Web Server not found",
                Icons::AlternateAlert,
                true,
                false}),
    [](const ::testing::TestParamInfo<Outcome>& info) { return std::string(info.param.name); });

TEST_F(CheckCycleWindow, StopClickedInAlertModeIsRefused)
{
    ui->start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    ASSERT_TRUE(ui->button(Stop)->isEnabled());
    ui->stop();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, QStringLiteral("You can't stop Tavisent while in alert mode."));
    EXPECT_EQ(boxes[0].style, Vb::vbCritical);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Stop Tavisent"));
    EXPECT_EQ(ui->state(), QStringLiteral("Running in alert mode"));
    EXPECT_TRUE(ui->button(Stop)->isEnabled());
    EXPECT_TRUE(settingsEnabled(false));
    EXPECT_TRUE(ui->alerts()->AlarmSounding());
    EXPECT_EQ(count(3), 0);
}

// Stop pressed while the alert's local message is still open: the job ends, the window then shows
// the outage it had found, and Start is there to begin again.
// The local message comes once the window is in alert mode: a Stop clicked while it waits is refused
// as in any alert mode, and the job runs on.
TEST_F(CheckCycleWindow, AStopClickedWhileTheLocalMessageWaitsIsRefused)
{
    ui->check(DisplayMessage)->setChecked(true);
    QString stateAtTheBox;
    onBox = [&](const QString& prompt) {
        if (!prompt.startsWith(QStringLiteral("Message Subject:   Web Alert")))
            return;
        stateAtTheBox = ui->state();
        ui->stop();
    };
    ui->start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    onBox = {};

    EXPECT_EQ(stateAtTheBox, QStringLiteral("Running in alert mode"));
    EXPECT_EQ(count(3), 0) << "the Stop was refused";
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const auto& box) {
        return box.prompt == QStringLiteral("You can't stop Tavisent while in alert mode.");
    }));
    EXPECT_EQ(ui->state(), QStringLiteral("Running in alert mode"));
    EXPECT_FALSE(ui->button(Start)->isEnabled());
    EXPECT_TRUE(ui->button(Stop)->isEnabled());
}

TEST_F(CheckCycleWindow, CheckMinutesBelowOneShowOneOnceStarted)
{
    retype(ui->text(CheckMinutes), QStringLiteral("0"));
    ASSERT_EQ(ui->text(CheckMinutes)->text(), QStringLiteral("0"));
    ui->start();
    EXPECT_EQ(ui->text(CheckMinutes)->text(), QStringLiteral("1"));
}

TEST_F(CheckCycleWindow, WhatWasTypedIsInTheSettingsFileOnceAJobStarts)
{
    retype(ui->text(WebSite), QStringLiteral("http://typed.example/"));
    retype(ui->text(CheckMinutes), QStringLiteral("7"));
    ui->start();
    // Read as another program would, while this one still runs (a crash from here on loses nothing).
    QSettings stored(sb.SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Settings/WebSite").toString(), "http://typed.example/");
    EXPECT_EQ(stored.value("Settings/CheckMinutes").toString(), "7");
}

TEST_F(CheckCycleWindow, ClockShowsTwelveHourTime)
{
    EXPECT_EQ(ui->panel(4)->text(), QStringLiteral("01:05:09 PM"));
    clock.Set(QDateTime(QDate(2026, 3, 15), QTime(0, 0, 0)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui->panel(4)->text() == "12:00:00 AM"; }, 2000));
}

TEST_F(CheckCycleWindow, TheClockPanelWakesOnceASecondJustAfterItTurns)
{
    QTimer* timer = ui->timer("Timer3");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    clock.AdvanceMs(250);
    QSignalSpy woke(timer, &QTimer::timeout);
    ASSERT_TRUE(woke.wait(2000));
    EXPECT_EQ(timer->interval(), 750 + 3);
    EXPECT_TRUE(timer->isActive());
}

// The local message goes out only for a ticked box: a greyed one counts as off.
TEST_F(CheckCycleWindow, OnlyATickedMessageBoxShowsTheLocalMessage)
{
    const std::pair<Qt::CheckState, size_t> rows[] = {
        {Qt::Checked, 1}, {Qt::PartiallyChecked, 0}, {Qt::Unchecked, 0}};
    int outages = 0;
    for (const auto& [state, shown] : rows) {
        SCOPED_TRACE(int(state));
        boxes.clear();
        QCheckBox* message = ui->check(DisplayMessage);
        message->setTristate(state == Qt::PartiallyChecked);
        message->setCheckState(state);
        ui->start();
        inet->Report(IInet::icError, IInet::ErrorCannotConnect);
        ++outages;
        ASSERT_EQ(boxes.size(), shown);
        if (shown) {
            EXPECT_TRUE(
                boxes[0].prompt.startsWith(QStringLiteral("Message Subject:   Web Alert\r\n\r\n\r\n")));
        }
        EXPECT_EQ(count(4), outages);
        // The outage ends, and with it the job.
        inet->Report(IInet::icResponseCompleted);
        ui->stop();
    }
}

// The server answers while the alarm's sweep sounds: the window keeps the normal icon.
TEST_F(CheckCycleWindow, RecoveryDuringTheSweepKeepsTheNormalIcon)
{
    ui->click(ui->check(PlaySound));
    ASSERT_TRUE(ui->check(PlaySound)->isChecked());
    ui->start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    onTone = [this] {
        if (tones.size() == 20)
            inet->Report(IInet::icResponseCompleted);
    };
    ui->alerts()->Timer2_Timer();
    EXPECT_EQ(tones.size(), 41u);
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::Normal()));
    EXPECT_EQ(ui->state(), QStringLiteral("Running in safe mode"));
}

// While the window is minimised its tray icon stays shown and takes each picture of the alarm, and
// the recovery's normal one.
TEST_F(CheckCycleWindow, TheTrayIconFollowsTheAlarmWhileMinimised)
{
    form->SetTrayAvailability([] { return true; });
    ui->start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    form->showMinimized();
    ASSERT_TRUE(form->isMinimized());
    QSystemTrayIcon* tray = ui->tray();
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(tray->isVisible());
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Tavisent: localhost is DOWN since 01:05:09 PM"));
    EXPECT_TRUE(sameIcon(tray->icon(), Icons::Alert()));

    QIcon (*const pictures[])() = {Icons::AlternateAlert, Icons::Alert, Icons::AlternateAlert};
    for (auto* expected : pictures) {
        ui->alerts()->Timer2_Timer();
        EXPECT_TRUE(tray->isVisible());
        EXPECT_TRUE(sameIcon(tray->icon(), expected()));
        EXPECT_TRUE(sameIcon(form->windowIcon(), expected()));
    }
    inet->Report(IInet::icResponseCompleted);
    EXPECT_TRUE(tray->isVisible());
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Tavisent: localhost is up"));
    EXPECT_TRUE(sameIcon(tray->icon(), Icons::Normal()));
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::Normal()));
}
