#include "tests/scenarios/extras/ExtrasFixture.h"

#include "monitor/job/JobState.h"
#include "monitor/window/Icons.h"
#include "platform/interfaces/IInet.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>

namespace
{

// One sweep of the alarm: 500 Hz to 2500 Hz in steps of 50.
constexpr size_t kTonesPerSweep = 41;
const QString kCaptionDown = QStringLiteral("localhost/  is down");
const QString kCaptionUp = QStringLiteral("localhost/  is up");

// The window watching http://localhost/ through a scripted transfer control, so the test says when
// the server is down and when it answers again.
class SilenceAlarm : public ExtrasWindow
{
protected:
    QAction* silence() const { return action("mnuSilence"); }
    QByteArray eventLog() const { return Sandbox::ReadAll(sb.ProgramFolder() + "/Tavisent.log"); }
    void withSound(bool on) const { ui->check(FormIndex::PlaySound)->setChecked(on); }

    // Start, and the first check finds the server up.
    void startUp()
    {
        ui->start();
        ASSERT_NE(inet, nullptr) << "Start made no check";
        inet->Report(IInet::icResponseCompleted);
        ASSERT_EQ(ui->state(), StatusText(JobState::Safe));
    }
    // The next check, due now, finds the server refusing connections.
    void nextCheckFindsItDown(int64_t seconds)
    {
        advanceClock(seconds);
        ASSERT_TRUE(inet->executing) << "no check was due";
        inet->Report(IInet::icError, IInet::ErrorCannotConnect);
        ASSERT_EQ(ui->state(), StatusText(JobState::Alert));
    }
    void nextCheckFindsItUp(int64_t seconds)
    {
        advanceClock(seconds);
        ASSERT_TRUE(inet->executing) << "no check was due";
        inet->Report(IInet::icResponseCompleted);
        ASSERT_EQ(ui->state(), StatusText(JobState::Safe));
    }
    // The alarm has ticked: the window showed the alarm's other picture (and played its sweep).
    bool alarmHeard(bool sound)
    {
        const size_t before = tones.size();
        return QTest::qWaitFor(
            [&] {
                return sameIcon(form->windowIcon(), Icons::AlternateAlert()) &&
                       (!sound || tones.size() >= before + kTonesPerSweep);
            },
            3000);
    }
    // Chooses "Silence Alarm" from the menu of the window's free surface, as a person does.
    void chooseSilenceFromTheWindowsMenu()
    {
        const QPoint at = freeSurface();
        QContextMenuEvent right(QContextMenuEvent::Mouse, at, form->mapToGlobal(at));
        QApplication::sendEvent(form.get(), &right);
        QMenu* menu = contextMenu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000)) << "no menu came";
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(silence()).center());
        EXPECT_FALSE(menu->isVisible());
    }
    // The alarm of an outage, with its sweep, sounds and is silenced from the tray icon's menu.
    void silencedOutage()
    {
        withSound(true);
        ASSERT_NO_FATAL_FAILURE(startUp());
        ASSERT_NO_FATAL_FAILURE(nextCheckFindsItDown(61));
        ASSERT_TRUE(alarmHeard(true));
        ui->trayAction(QStringLiteral("Silence Alarm"))->trigger();
        staysQuiet(600);
    }
    // For `ms`, sampled every 50 ms: the window's icon stays the still alert picture and no tone
    // sounds.
    void staysQuiet(int ms)
    {
        const size_t before = tones.size();
        QElapsedTimer t;
        t.start();
        int stillSamples = 0, samples = 0;
        while (t.elapsed() < ms) {
            QTest::qWait(50);
            ++samples;
            // The tray icon, while it stands for the window, shows the same.
            if (sameIcon(form->windowIcon(), Icons::Alert()) &&
                (!ui->tray()->isVisible() || sameIcon(ui->tray()->icon(), Icons::Alert())))
                ++stillSamples;
        }
        EXPECT_EQ(stillSamples, samples) << "the icon blinked on after the alarm was silenced";
        EXPECT_EQ(tones.size(), before) << "tones sounded after the alarm was silenced";
    }
};

class SilenceAlarmSound : public SilenceAlarm, public ::testing::WithParamInterface<bool>
{
};

} // namespace

TEST_P(SilenceAlarmSound, StopsTheSweepAndTheBlinkingAndLeavesTheOutageAsItIs)
{
    withSound(GetParam());
    EXPECT_FALSE(silence()->isEnabled()) << "greyed before any job";
    ASSERT_NO_FATAL_FAILURE(startUp());
    EXPECT_FALSE(silence()->isEnabled()) << "greyed while the server is up";

    ASSERT_NO_FATAL_FAILURE(nextCheckFindsItDown(61));
    ASSERT_TRUE(alarmHeard(GetParam()));
    EXPECT_TRUE(silence()->isEnabled());
    const QString caption = form->windowTitle();
    ASSERT_EQ(caption, kCaptionDown);
    const QByteArray log = eventLog();
    ASSERT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4}));

    chooseSilenceFromTheWindowsMenu();
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::Alert())) << "the still alert picture at once";
    staysQuiet(1600); // three ticks of the alarm and more
    EXPECT_FALSE(silence()->isEnabled()) << "greyed once silenced";

    // Everything else is the outage's as before.
    const QColor top = backgroundTop();
    EXPECT_GT(top.red(), 200);
    EXPECT_EQ(top.blue(), 0);
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(ui->state(), StatusText(JobState::Alert));
    EXPECT_EQ(eventLog(), log);
    ASSERT_TRUE(boxes.empty());
    ui->stop();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, QStringLiteral("You can't stop Tavisent while in alert mode."));
    EXPECT_EQ(boxes[0].style, int(Vb::vbCritical));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Stop Tavisent"));
    EXPECT_EQ(ui->state(), StatusText(JobState::Alert));
    EXPECT_TRUE(ui->job()->Running());
}

INSTANTIATE_TEST_SUITE_P(PlaySound, SilenceAlarmSound, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

TEST_F(SilenceAlarm, AFurtherFailedCheckOfTheSameOutageStaysSilent)
{
    ASSERT_NO_FATAL_FAILURE(silencedOutage());

    // The fail interval later the server still refuses: the same outage, still silenced.
    ASSERT_NO_FATAL_FAILURE(nextCheckFindsItDown(2 * 60 + 1));
    staysQuiet(1600);
    EXPECT_FALSE(silence()->isEnabled());
    EXPECT_EQ(form->windowTitle(), kCaptionDown);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4})) << "no second alert";
}

TEST_F(SilenceAlarm, TheNextOutageAfterARecoverySoundsAgain)
{
    ASSERT_NO_FATAL_FAILURE(silencedOutage());

    ASSERT_NO_FATAL_FAILURE(nextCheckFindsItUp(2 * 60 + 1));
    EXPECT_EQ(form->windowTitle(), kCaptionUp);
    EXPECT_TRUE(sameIcon(form->windowIcon(), Icons::Normal()));
    EXPECT_EQ(backgroundTop().red(), 0) << "blue again";
    EXPECT_FALSE(silence()->isEnabled());

    ASSERT_NO_FATAL_FAILURE(nextCheckFindsItDown(61));
    EXPECT_TRUE(silence()->isEnabled()) << "the new outage's alarm sounds";
    ASSERT_TRUE(alarmHeard(true));
    ASSERT_TRUE(alarmHeard(true)) << "and goes on sounding";
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4, 5, 4}));
}

TEST_F(SilenceAlarm, WhileTheWindowIsInTheTrayItsIconStopsBlinkingToo)
{
    form->SetTrayAvailability([] { return true; });
    ASSERT_NO_FATAL_FAILURE(startUp());
    form->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui->tray()->isVisible() && !form->isVisible(); }, 2000));

    ASSERT_NO_FATAL_FAILURE(nextCheckFindsItDown(61));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sameIcon(ui->tray()->icon(), Icons::AlternateAlert()); }, 3000))
        << "the tray icon never blinked";
    ui->trayAction(QStringLiteral("Silence Alarm"))->trigger();
    staysQuiet(1600);
    EXPECT_TRUE(ui->tray()->isVisible());
    EXPECT_FALSE(form->isVisible()) << "silencing leaves the window in the tray";
}

// The person chooses Silence Alarm while a sweep sounds: the sweep ends at the tone that plays.
TEST_F(SilenceAlarm, ChosenDuringASweepTheRestOfTheSweepIsNotPlayed)
{
    withSound(true);
    ASSERT_NO_FATAL_FAILURE(startUp());
    constexpr size_t kChosenAtTone = 10;
    onTone = [&] {
        // The choice reaches the window between two tones, when the sweep lets events in.
        if (tones.size() == kChosenAtTone)
            QTimer::singleShot(0, silence(), &QAction::trigger);
    };
    ASSERT_NO_FATAL_FAILURE(nextCheckFindsItDown(61));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tones.size() >= kChosenAtTone; }, 3000));
    staysQuiet(1600);
    EXPECT_EQ(tones.size(), kChosenAtTone);
    EXPECT_FALSE(silence()->isEnabled());
    EXPECT_EQ(ui->state(), StatusText(JobState::Alert));
}
