#include "monitor/job/MonitorJob.h"

#include "monitor/job/CheckRules.h"
#include "monitor/logs/LogEvent.h"
#include "monitor/rules/AlertText.h"
#include "monitor/rules/OutageRules.h"
#include "monitor/rules/TickSchedule.h"
#include "platform/core/Clock.h"
#include "platform/core/ComponentCall.h"
#include "platform/core/CreateObject.h"
#include "platform/core/DueTimer.h"
#include "platform/interfaces/Diagnostics.h"
#include "platform/interfaces/IInet.h"

#include <algorithm>

namespace
{
const QString inetError = QStringLiteral("Inet Error");
} // namespace

MonitorJob::MonitorJob(MonitorSettings& settings, MonitorSurface& surface, QObject* parent)
    : QObject(parent), m_settings(settings), m_surface(surface), LastCheckTime(ZeroDate())
{
    setObjectName(QStringLiteral("MonitorJob"));
    // Armed for the moment the next check falls due rather than polling twenty times a second, on
    // the wall clock: a clock set forward or a resumed machine finds a due check started at once.
    Timer1 = new DueTimer(QStringLiteral("Timer1"), this);
    connect(Timer1, &DueTimer::timeout, this, &MonitorJob::Timer1_Timer);
    // The transfer control is loaded at the first check: a monitor never started never maps it.
}

MonitorJob::~MonitorJob() = default;

bool MonitorJob::Running() const
{
    return Timer1->IsActive();
}

void MonitorJob::setState(JobState state)
{
    m_state = state;
    emit stateChanged(state);
}

void MonitorJob::start()
{
    emit settingsEnabled(false);
    setState(JobState::Safe);
    emit logEvent(kTestingBegins);
    emit runningChanged(true);
    // What was typed since the program started survives a crash or a power cut from here on.
    emit settingsToSave();
    m_failuresInARow = 0;
    // The reference address waits for the timers' first ticks, 50 and 500 ms away.
    Timer1->Start(50);
    emit probeSwitched(true);
    if (m_settings.WebSite != QString::fromLatin1(AlertText::ReferenceAddress)) {
        Timer1_Timer();
        emit probeTickNeeded();
    }
}

void MonitorJob::stop()
{
    if (m_state == JobState::Alert) {
        m_surface.ModalMessage(QStringLiteral("You can't stop Tavisent while in alert mode."), Vb::vbCritical,
                               QStringLiteral("Stop Tavisent"));
        return;
    }
    emit settingsEnabled(true);
    emit logEvent(kTestingStopped);
    Timer1->Stop();
    emit alarmSwitched(false);
    emit probeSwitched(false);
    emit runningChanged(false);
    setState(JobState::Idle);
    // A stopped job knows nothing of the site any more: the caption no longer says it is up.
    emit captionChanged(AlertText::IdleCaption());
    LastCheckTime = ZeroDate();
    emit probeForgotten();
}

void MonitorJob::checkNow()
{
    singleCheck(true);
}

void MonitorJob::loadTransferControl()
{
    if (Inet1)
        return;
    Inet1 = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
    Inet1->StateChanged = [this](int16_t State) { Inet1_StateChanged(State); };
}

// Loads the control if need be and sends the page request; the request then runs on the event loop.
Result<void> MonitorJob::startRequest()
{
    try {
        return ComponentCall([this] {
            loadTransferControl();
            if (Inet1->StillExecuting())
                return;
            Inet1->SetURL(AlertText::TrimBlanks(m_settings.WebSite));
            m_pageChecks.Begin(*Inet1);
            m_checkClock.start();
            Inet1->Execute(QString(), QStringLiteral("GET"));
        });
    } catch (const std::exception& e) {
        return Failure{QString::fromLocal8Bit(e.what())};
    }
}

// One page request. An error raised at once is handled here; the repeated check after error 10 or
// another error is made once, so a failure that repeats at once is reported instead of retried again.
void MonitorJob::singleCheck(bool mayRepeat)
{
    const Result<void> started = startRequest();
    if (started)
        return;
    // Not the control's refusal: nothing the person could act on. The next check comes when due.
    if (!started.number()) {
        Diagnostic(QStringLiteral("check of %1 not made: %2")
                       .arg(AlertText::TrimBlanks(m_settings.WebSite), started.why()));
        return;
    }
    const int32_t number = *started.number();
    const QString description = started.why();

    if (number == IInet::icBadUrl) {
        stop();
        emit captionChanged(AlertText::BadUrlCaption());
        m_surface.ModalMessage(QStringLiteral("URL is malformed."), Vb::vbExclamation, inetError);
        return;
    }
    if (mayRepeat)
        singleCheck(false);
    if (number == 10) {
        emit captionChanged(AlertText::ConnectionLostCaption());
        m_surface.ModalMessage(QStringLiteral("The computer has been disconnected from the network."),
                               Vb::vbExclamation, inetError);
    } else {
        emit captionChanged(AlertText::ErrorCaption(number));
        m_surface.ModalMessage(description, Vb::vbExclamation, inetError);
    }
}

void MonitorJob::Timer1_Timer()
{
    if (AlertText::MinutesValue(m_settings.CheckMinutes) < 1) {
        m_settings.CheckMinutes = QStringLiteral("1");
        emit checkMinutesCorrected(m_settings.CheckMinutes);
    }
    const int64_t minutes = AlertText::MinutesValue(m_settings.CheckMinutes);
    // Whole seconds: a check starts at the first tick after N minutes and one second. A check that
    // cannot be made is reported where it failed; the tick comes again when the next check is due.
    const QDateTime now = CurrentClock().Now();
    if (LastCheckTime.addSecs(minutes * 60) < now) {
        LastCheckTime = now;
        checkNow();
    }
    armCheckTick();
}

void MonitorJob::armCheckTick()
{
    if (!Timer1->IsActive())
        return;
    const int64_t minutes = std::max<int64_t>(1, AlertText::MinutesValue(m_settings.CheckMinutes));
    const TickSchedule::Instant at = TickSchedule::ReadInstant();
    Timer1->Start(TickSchedule::MsUntilDue(LastCheckTime, minutes * 60, at.now, at.msIntoSecond));
}

void MonitorJob::Inet1_StateChanged(int16_t State)
{
    // The outcome of a request whose job was stopped meanwhile is of no one's concern: acting on it
    // would raise alerts, sound the alarm and restart the probe with no job running.
    if (!Running())
        return;
    emit probeSwitched(true);
    m_pageChecks.StateReported(*Inet1, State);
    if (State != IInet::icResponseCompleted && State != IInet::icError)
        return;
    if (State == IInet::icError)
        emit probeSwitched(false);

    const PageVerdict page = m_pageChecks.Finish(
        *Inet1, State, Inet1->URL().trimmed().startsWith(QStringLiteral("https://"), Qt::CaseInsensitive));
    // How the request ended, read once: the reason, the verdict and the heartbeat all tell the same.
    const CheckJudgement judged =
        JudgeCheck(State, Inet1->ResponseCode(), Inet1->ResponseInfo(), page.failed, page.reason, m_rules);
    m_lastEnd = judged.end;
    const CheckOutcome outcome = judged.outcome;
    // The heartbeat tells the check's verdict under the outage rules: a check that changes nothing (a
    // time-out that is not counted as down) is no failure; a failure says why, as the alert would.
    const bool failed = outcome == CheckOutcome::Down || outcome == CheckOutcome::NameNotFound;
    emit checkEnded(!failed, m_checkClock.isValid() ? m_checkClock.elapsed() : 0,
                    failed ? AlertReason::Text(m_lastEnd) : m_lastEnd.info);
    switch (outcome) {
    case CheckOutcome::Up:
        m_failuresInARow = 0;
        serverAnswered();
        break;
    case CheckOutcome::Down:
        if (++m_failuresInARow == 1)
            m_firstFailure = CurrentClock().Now();
        // The failures before the outage is declared change nothing visible, as a time-out does.
        if (DeclaresOutage(m_failuresInARow, m_serverDown, m_rules))
            serverUnreachable();
        break;
    case CheckOutcome::NameNotFound:
        nameNotResolved();
        break;
    case CheckOutcome::NoChange:
        // The job goes on as it is, and the next check comes at its normal time.
        break;
    }
    // Last, once the window shows the check's outcome: a warning's mail waits inside.
    if (page.shown != m_pageNote) {
        m_pageNote = page.shown;
        emit pageNoteChanged(m_pageNote, page.brief);
    }
    for (const QString& warning : page.warnings)
        emit warningNeeded(warning);
}

QDateTime MonitorJob::StampOf(int16_t code) const
{
    if (code == kServerDown) // only the outage's own alert: the job's is under way or its outage is
        return m_alertsUnderWay > 0 || m_serverDown ? m_downSince : QDateTime();
    if (code == kServerUp)
        return m_answeredAt;
    return {};
}

void MonitorJob::serverAnswered()
{
    const bool outageEnded = m_serverDown;
    if (m_serverDown) {
        m_serverDown = false;
        m_answeredAt = CurrentClock().Now();
        emit logEvent(kServerUp);
    }
    emit repaintNeeded();
    emit captionChanged(AlertText::UpCaption(m_settings.WebSite));
    setState(JobState::Safe);
    emit pictureChanged(WindowPicture::Normal);
    emit alarmSwitched(false);
    // Last, once the window shows the site up: the recovery mail's session waits inside, and a check
    // that fails meanwhile must find the outage over, not be undone by the rest of this answer.
    if (outageEnded)
        emit recovered(OutageRules::OutageSeconds(m_downSince, m_answeredAt));
}

void MonitorJob::serverUnreachable()
{
    if (!m_serverDown) {
        m_downSince = m_firstFailure.isValid() ? m_firstFailure : CurrentClock().Now();
        ++m_alertsUnderWay;
        emit alertNeeded();
        --m_alertsUnderWay;
    }
    m_serverDown = true;
    LastCheckTime = CurrentClock().Now().addSecs(AlertText::MinutesValue(m_settings.FailMinutes) * 60);
    armCheckTick();
    emit captionChanged(AlertText::DownCaption(m_settings.WebSite));
    setState(JobState::Alert);
    emit pictureChanged(WindowPicture::Alert);
    emit alarmSwitched(true);
    emit repaintNeeded();
}

void MonitorJob::nameNotResolved()
{
    emit logEvent(kNameNotResolved);
    Timer1->Stop();
    emit alarmSwitched(false);
    emit runningChanged(false);
    setState(JobState::NameNotFound);
    LastCheckTime = ZeroDate();
    emit probeForgotten();
    emit captionChanged(AlertText::NameNotResolvedCaption());
    emit pictureChanged(WindowPicture::AlternateAlert);
    emit settingsEnabled(true);
}
