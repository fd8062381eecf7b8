#include "frmTavisent.h"

#include "AlertText.h"
#include "Clock.h"
#include "CreateObject.h"
#include "DateFormats.h"
#include "IInet.h"
#include "Icons.h"
#include "MsgBox.h"
#include "ProbeSchedule.h"
#include "SettingsStore.h"
#include "TickSchedule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace
{

const QString safeMode = QStringLiteral("Running in safe mode");
const QString alertMode = QStringLiteral("Running in alert mode");
const QString inetError = QStringLiteral("Inet Error");

// Turning on a timer that already runs keeps its rhythm: a state report every few milliseconds must
// not keep pushing its next tick away.
void turnOn(QTimer* timer)
{
    if (!timer->isActive())
        timer->start();
}

} // namespace

void frmTavisent::buildCheckCycle()
{
    // The transfer control is loaded at the first check, not with the window: a monitor that is
    // never started never maps it.
    LastCheckTime = ZeroDate();
    LastPerformanceTime = ZeroDate();
}

void frmTavisent::armCheckTick()
{
    if (!Timer1->isActive())
        return;
    const int64_t minutes = std::max<int64_t>(1, AlertText::MinutesValue(Text1[1]->text()));
    Timer1->start(TickSchedule::ArmMs(TickSchedule::MsUntilDue(
        LastCheckTime, minutes * 60, CurrentClock().Now(), TickSchedule::MsIntoSecond())));
}

void frmTavisent::armProbeTick()
{
    if (!Timer4->isActive())
        return;
    const ProbeSchedule::Interval interval = ProbeSchedule::ProbeInterval(Combo1[0]->currentText());
    const int64_t seconds = ProbeSchedule::IntervalSeconds(interval.minutes);
    // An interval too long for the calendar never falls due; the timer only looks again later.
    const int64_t ms = seconds < 0
                           ? TickSchedule::kLongestArmMs
                           : TickSchedule::MsUntilDue(LastPerformanceTime, seconds, CurrentClock().Now(),
                                                      TickSchedule::MsIntoSecond());
    Timer4->start(TickSchedule::ArmMs(ms));
}

void frmTavisent::Command1_Click(int16_t Index)
{
    switch (Index) {
    case 0: // Start
        DisableControls();
        SetStatusPanelText(2, safeMode);
        WriteLogFile(2);
        Command1[0]->setEnabled(false);
        Command1[1]->setEnabled(true);
        // What was typed since the program started survives a crash or a power cut from here on.
        SaveSettings();
        // The reference address waits for the timers' first ticks, 50 and 500 ms away.
        Timer1->start(50);
        Timer4->start(500);
        if (Text1[0]->text() != QString::fromLatin1(AlertText::ReferenceAddress)) {
            Timer1_Timer();
            Timer4_Timer();
        }
        break;
    case 1: // Stop
        if (StatusPanelText(2) == alertMode) {
            MsgBox(QStringLiteral("You can't stop Tavisent while in alert mode."), Vb::vbCritical,
                   QStringLiteral("Stop Tavisent"));
            break;
        }
        EnableControls();
        WriteLogFile(3);
        Timer1->stop();
        Timer2->stop();
        Timer4->stop();
        Command1[1]->setEnabled(false);
        Command1[0]->setEnabled(true);
        SetStatusPanelText(2, QStringLiteral("Not activated"));
        LastCheckTime = ZeroDate();
        LastPerformanceTime = ZeroDate();
        break;
    case 2:
        singleCheck(true);
        break;
    default:
        break;
    }
}

// One page request. An error raised at once is handled here; the repeated check after error 10 or
// another error is made once, so a failure that repeats at once is reported instead of retried again.
void frmTavisent::singleCheck(bool mayRepeat)
{
    int32_t number = 0;
    QString description;
    try {
        if (!Inet1) {
            Inet1 = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
            Inet1->StateChanged = [this](int16_t State) { Inet1_StateChanged(State); };
        }
        if (Inet1->StillExecuting())
            return;
        Inet1->SetURL(AlertText::TrimBlanks(Text1[0]->text()));
        Inet1->Execute(QString(), QStringLiteral("GET"));
        return;
    } catch (const PlatformError& e) {
        number = e.Number();
        description = e.Description();
    }

    if (number == IInet::icBadUrl) {
        Command1_Click(1);
        setWindowTitle(AlertText::BadUrlCaption());
        MsgBox(QStringLiteral("URL is malformed."), Vb::vbExclamation, inetError);
        return;
    }
    if (mayRepeat)
        singleCheck(false);
    if (number == 10) {
        setWindowTitle(AlertText::ConnectionLostCaption());
        MsgBox(QStringLiteral("The computer has been disconnected from the network."), Vb::vbExclamation,
               inetError);
    } else {
        setWindowTitle(AlertText::ErrorCaption(number));
        MsgBox(description, Vb::vbExclamation, inetError);
    }
}

void frmTavisent::DisableControls()
{
    setSettingsEnabled(false);
}

void frmTavisent::EnableControls()
{
    setSettingsEnabled(true);
}

// The four settings arrays; the buttons, the images, chkMinimizeToTray and the menus are not touched.
void frmTavisent::setSettingsEnabled(bool enabled)
{
    for (QLineEdit* t : Text1)
        t->setEnabled(enabled);
    for (QCheckBox* c : Check1)
        c->setEnabled(enabled);
    for (QListWidget* l : List1)
        l->setEnabled(enabled);
    for (QComboBox* c : Combo1)
        c->setEnabled(enabled);
}

void frmTavisent::Timer1_Timer()
{
    try {
        if (AlertText::MinutesValue(Text1[1]->text()) < 1)
            Text1[1]->setText(QStringLiteral("1"));
        const int64_t minutes = AlertText::MinutesValue(Text1[1]->text());
        // Whole seconds: a check starts at the first tick after N minutes and one second.
        const QDateTime now = CurrentClock().Now();
        if (LastCheckTime.addSecs(minutes * 60) < now) {
            LastCheckTime = now;
            Command1_Click(2);
        }
    } catch (const std::exception&) {
        // The tick comes again when the next check is due.
    }
    armCheckTick();
}

void frmTavisent::Inet1_StateChanged(int16_t State)
{
    // The outcome of a request whose job was stopped meanwhile is of no one's concern: acting on it
    // would raise alerts, sound the alarm and restart the probe with no job running.
    if (!Timer1->isActive())
        return;
    if (!Timer4->isActive()) {
        Timer4->start();
        armProbeTick();
    }

    if (State == IInet::icResponseCompleted) {
        if (ServerDown) {
            ServerDown = false;
            WriteLogFile(5);
        }
        update();
        setWindowTitle(AlertText::UpCaption(Text1[0]->text()));
        SetStatusPanelText(2, safeMode);
        setWindowIcon(Icons::Normal());
        if (Timer2->isActive()) {
            Timer2->stop();
            if (isMinimized()) {
                RemoveIcon();
                ShowIcon();
            }
        }
        return;
    }
    if (State != IInet::icError)
        return;

    Timer4->stop();
    const int32_t code = Inet1->ResponseCode();
    if (code == IInet::ErrorCannotConnect) {
        if (!ServerDown)
            SendAlert();
        ServerDown = true;
        LastCheckTime = CurrentClock().Now().addSecs(AlertText::MinutesValue(Text1[2]->text()) * 60);
        armCheckTick();
        setWindowTitle(AlertText::DownCaption(Text1[0]->text()));
        SetStatusPanelText(2, alertMode);
        setWindowIcon(Icons::Alert());
        turnOn(Timer2);
        update();
    } else if (code == IInet::ErrorNameNotResolved) {
        WriteLogFile(7);
        Timer1->stop();
        Timer2->stop();
        Command1[1]->setEnabled(false);
        Command1[0]->setEnabled(true);
        SetStatusPanelText(2, QStringLiteral("Web Server not found"));
        LastCheckTime = ZeroDate();
        LastPerformanceTime = ZeroDate();
        setWindowTitle(AlertText::NameNotResolvedCaption());
        setWindowIcon(Icons::AlternateAlert());
        EnableControls();
    }
    // Any other error: the job goes on as it is, and the next check comes at its normal time.
}

void frmTavisent::Timer3_Timer()
{
    SetStatusPanelText(4, FormatTime12(CurrentClock().Now()));
    // Once a second, just after the second turns, so the panel never shows a stale second.
    if (Timer3->isActive())
        Timer3->start(TickSchedule::MsUntilNextSecond(TickSchedule::MsIntoSecond()));
}
