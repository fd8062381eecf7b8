#pragma once

#include "monitor/alerts/AlertDispatcher.h"
#include "monitor/job/JobState.h"
#include "monitor/job/MonitorJob.h"
#include "monitor/logs/EventLogText.h"
#include "monitor/window/frmTavisent.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/core/Sound.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/SystemBeep.h"
#include "tests/common/FormDriver.h"
#include "tests/common/JobSettings.h"
#include "tests/common/LoggedCodes.h"
#include "tests/common/ResponderSurface.h"
#include "tests/common/Sandbox.h"
#include "tests/common/ScriptedInet.h"
#include "tests/common/TestClock.h"

#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What a part reported, one line per signal, box or beep, in order; printed line by line when a
// test fails.
using Trace = std::vector<std::string>;

inline void Note(Trace& trace, const QString& line)
{
    trace.push_back(line.toStdString());
}

struct ShownBox {
    QString prompt;
    int style;
    QString title;
};

inline const char* StateName(JobState s)
{
    switch (s) {
    case JobState::Idle:
        return "Idle";
    case JobState::Safe:
        return "Safe";
    case JobState::Alert:
        return "Alert";
    case JobState::NameNotFound:
        return "NameNotFound";
    }
    return "?";
}

inline const char* PictureName(WindowPicture p)
{
    switch (p) {
    case WindowPicture::Normal:
        return "Normal";
    case WindowPicture::Alert:
        return "Alert";
    case WindowPicture::AlternateAlert:
        return "AlternateAlert";
    }
    return "?";
}

// What every check-cycle test runs in: a sandbox, a clock moved by hand, the transfer control
// scripted, message boxes answered and recorded, tones and default beeps counted.
class CheckCycleEnvironment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClock(&clock);
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        // Made before anyone asks for it, so a test can script it before the first check.
        unclaimedInet = std::make_unique<ScriptedInet>();
        inet = unclaimedInet.get();
        InstallComponentFactory(QStringLiteral("InetCtlsObjects.Inet"), [this] {
            if (!unclaimedInet)
                unclaimedInet = std::make_unique<ScriptedInet>();
            this->inet = unclaimedInet.get();
            return std::unique_ptr<ComObject>(std::move(unclaimedInet));
        });
        SetMsgBoxResponder([this](const QString& p, int s, const QString& t) {
            boxes.push_back({p, s, t});
            if (boxSeen)
                boxSeen(boxes.back());
            if (onBox)
                onBox(p);
            return int(Vb::vbOK);
        });
        Sound::SetBeepHandler([this](int f, int ms) {
            tones.emplace_back(f, ms);
            if (onTone)
                onTone();
        });
        SetSystemBeepHook([this] {
            ++defaultBeeps;
            if (beepHeard)
                beepHeard();
        });
    }

    void TearDown() override
    {
        RemoveComponentFactory(QStringLiteral("InetCtlsObjects.Inet"));
        SetMsgBoxResponder({});
        Sound::SetBeepHandler({});
        SetSystemBeepHook({});
        SetComponentFolder({});
        SetClock(nullptr);
    }

    Sandbox sb;
    TestClock clock{QDateTime(QDate(2026, 3, 14), QTime(13, 5, 9))};
    ScriptedInet* inet = nullptr;
    std::unique_ptr<ScriptedInet> unclaimedInet; // the control until someone has asked for it
    std::vector<ShownBox> boxes;
    std::function<void(const QString&)> onBox; // for a test: runs while a box is open
    std::vector<std::pair<int, int>> tones;
    std::function<void()> onTone; // for a test: runs after each tone
    int defaultBeeps = 0;
    // For the fixtures: where boxes and beeps join their trace.
    std::function<void(const ShownBox&)> boxSeen;
    std::function<void()> beepHeard;
};

// The job on its own, reading its three boxes from the test and reporting into one trace, in the
// order its signals come, together with the message boxes it shows.
class Job : public CheckCycleEnvironment
{
protected:
    void SetUp() override
    {
        CheckCycleEnvironment::SetUp();
        job = std::make_unique<MonitorJob>(settings, surface);
        MonitorJob* j = job.get();
        QObject::connect(j, &MonitorJob::stateChanged, [this](JobState s) { note("state ", StateName(s)); });
        QObject::connect(j, &MonitorJob::settingsEnabled, [this](bool on) { note("settings ", on); });
        QObject::connect(j, &MonitorJob::captionChanged,
                         [this](const QString& c) { Note(trace, "caption " + c); });
        QObject::connect(j, &MonitorJob::pictureChanged,
                         [this](WindowPicture p) { note("picture ", PictureName(p)); });
        QObject::connect(j, &MonitorJob::repaintNeeded, [this] { Note(trace, "repaint"); });
        QObject::connect(j, &MonitorJob::logEvent, [this](int16_t code) {
            logged.push_back(code);
            Note(trace, QStringLiteral("log %1").arg(code));
        });
        QObject::connect(j, &MonitorJob::alertNeeded, [this] {
            Note(trace, "alert");
            if (onAlert)
                onAlert();
        });
        QObject::connect(j, &MonitorJob::alarmSwitched, [this](bool on) { note("alarm ", on); });
        QObject::connect(j, &MonitorJob::probeSwitched, [this](bool on) { note("probe ", on); });
        QObject::connect(j, &MonitorJob::probeForgotten, [this] { Note(trace, "probe forgotten"); });
        QObject::connect(j, &MonitorJob::probeTickNeeded, [this] { Note(trace, "probe tick"); });
        QObject::connect(j, &MonitorJob::settingsToSave, [this] { Note(trace, "save"); });
        QObject::connect(j, &MonitorJob::recovered, [this](int64_t seconds) {
            Note(trace, QStringLiteral("recovered %1").arg(seconds));
        });
        boxSeen = [this](const ShownBox& b) { Note(trace, "box " + b.prompt); };
    }
    void TearDown() override
    {
        job.reset();
        CheckCycleEnvironment::TearDown();
    }

    void start() { job->start(); }
    void stop() { job->stop(); }
    void checkNow() { job->checkNow(); }
    // The check tick, as its timer runs it.
    void tick() { job->Timer1_Timer(); }
    QTimer* checkTimer() const { return job->findChild<QTimer*>(QStringLiteral("Timer1")); }
    // What the job reported since the last call.
    Trace take() { return std::exchange(trace, {}); }
    // Starts a job and lets its first check end with the server up.
    void startUp()
    {
        start();
        inet->Report(IInet::icResponseCompleted);
        take();
    }
    // Starts a job and lets its first check find the server down.
    void startDown()
    {
        start();
        inet->Report(IInet::icError, IInet::ErrorCannotConnect);
        take();
    }

    MonitorSettings settings =
        JobSettings(QStringLiteral("http://localhost/"), QStringLiteral("1"), QStringLiteral("1"));
    QString& address = settings.WebSite;
    QString& checkMinutes = settings.CheckMinutes;
    QString& failMinutes = settings.FailMinutes;
    ResponderSurface surface;
    std::unique_ptr<MonitorJob> job;
    Trace trace;
    std::vector<int> logged;
    std::function<void()> onAlert; // for a test: runs while the alert goes out

private:
    void note(const char* what, bool on) { trace.push_back(std::string(what) + (on ? "on" : "off")); }
    void note(const char* what, const char* value) { trace.push_back(std::string(what) + value); }
};

// What the alerts do to the window, as one trace.
class RecordingSurface final : public ResponderSurface
{
public:
    explicit RecordingSurface(Trace& trace) : m_trace(trace) {}
    void SetOnTop(bool onTop) override { m_trace.push_back(onTop ? "on top" : "not on top"); }
    void Flash() override { m_trace.push_back("flash"); }
    void ShowPicture(WindowPicture picture) override
    {
        m_trace.push_back(std::string("picture ") + PictureName(picture));
    }

private:
    Trace& m_trace;
};

// The alerts on their own: the channels' switches and lists come from the test; what they do to
// the window, the boxes, the default beeps and the log lines come in one trace.
class Alerts : public CheckCycleEnvironment
{
protected:
    void SetUp() override
    {
        CheckCycleEnvironment::SetUp();
        settings.WebSite = QStringLiteral("http://localhost/");
        settings.MailServer = QStringLiteral("127.0.0.1");
        settings.MailSender = QStringLiteral("monitor@example.org");
        alerts = std::make_unique<AlertDispatcher>(settings, options, surface);
        QObject::connect(alerts.get(), &AlertDispatcher::alertLogged, [this](const QDateTime&, AlertOutcome) {
            logged.push_back(4);
            Note(trace, QStringLiteral("log %1").arg(4));
        });
        QObject::connect(alerts.get(), &AlertDispatcher::alarmSounding,
                         [this](bool on) { trace.push_back(on ? "sounding on" : "sounding off"); });
        boxSeen = [this](const ShownBox& b) { Note(trace, "box " + b.prompt); };
        beepHeard = [this] { Note(trace, "beep"); };
    }
    void TearDown() override
    {
        alerts.reset();
        CheckCycleEnvironment::TearDown();
    }
    Trace take() { return std::exchange(trace, {}); }

    // The computers' list: `entries` of them shown, and the joined text the alert reads, which need
    // not follow them.
    void computers(int entries, const QString& joined)
    {
        settings.Computers = QStringList(entries, QStringLiteral("computer"));
        settings.NetSendList = joined;
    }

    MonitorSettings settings;
    AlertOptions options;
    Trace trace;
    RecordingSurface surface{trace};
    std::unique_ptr<AlertDispatcher> alerts;
    std::vector<int> logged;
};

// The loaded main window, shown on the offscreen platform and worked through its controls.
class CheckCycleWindow : public CheckCycleEnvironment
{
protected:
    void SetUp() override
    {
        CheckCycleEnvironment::SetUp();
        openWindow();
    }
    // Loads the window from the settings there are, then shows it; `beforeShown` runs in between.
    void openWindow(const std::function<void(frmTavisent&)>& beforeShown = {})
    {
        form = std::make_unique<frmTavisent>();
        ASSERT_TRUE(form->Form_Load());
        if (beforeShown)
            beforeShown(*form);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ui = std::make_unique<FormDriver>(form.get());
    }
    void TearDown() override
    {
        ui.reset();
        form.reset();
        CheckCycleEnvironment::TearDown();
    }

    // The event codes in the log, in order.
    std::vector<int> loggedCodes() const { return LoggedCodes(sb.ProgramFolder() + "/Tavisent.log"); }
    int count(int code) const
    {
        const auto codes = loggedCodes();
        return int(std::count(codes.begin(), codes.end(), code));
    }

    static QImage picture(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }
    static bool sameIcon(const QIcon& a, const QIcon& b) { return picture(a) == picture(b); }

    // Whether every settings box (texts, check boxes, lists, the interval) takes input.
    bool settingsEnabled(bool enabled) const
    {
        for (int i = 0; i < 8; ++i)
            if (ui->text(i)->isEnabled() != enabled)
                return false;
        for (int i = 0; i < 5; ++i)
            if (ui->check(i)->isEnabled() != enabled)
                return false;
        for (int i = 0; i < 2; ++i)
            if (ui->list(i)->isEnabled() != enabled)
                return false;
        return ui->combo()->isEnabled() == enabled;
    }

    // Replaces a box's text as a person does: everything selected, then the new text typed over it.
    void retype(QWidget* box, const QString& text) const
    {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            ui->type(box, text);
    }

    // The colour of the background's top band, where no control covers it, as the window draws it.
    QColor backgroundTop() const
    {
        const QImage shot = form->grab().toImage();
        for (int x = shot.width() - 2; x > 0; --x)
            if (!form->childAt(x, 2))
                return shot.pixelColor(x, 2);
        ADD_FAILURE() << "no free background in the top band";
        return {};
    }

    std::unique_ptr<frmTavisent> form;
    std::unique_ptr<FormDriver> ui;
};
