/*
 * Holds a pause of the alerts, timed or open-ended, in three fields that are set together and
 * cleared together. Starting a timed pause arms a single-shot timer, whose tick either ends the
 * pause or arms again. HoldBack answers from the clock and the fields, not from the timer.
 */
#include "monitor/alerts/AlertPause.h"

#include "monitor/rules/DateFormats.h"
#include "monitor/rules/TickSchedule.h"
#include "platform/core/Clock.h"
#include "platform/interfaces/Diagnostics.h"

#include <QTimer>

AlertPause::AlertPause(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("AlertPause"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("PauseTimer"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &AlertPause::Tick);
}

void AlertPause::PauseFor(int minutes)
{
    // Widened before multiplying, so a large count of minutes cannot overflow int; 90 minutes give
    // 5400 seconds.
    begin(CurrentClock().Now().addSecs(int64_t(minutes) * 60), false);
}

void AlertPause::PauseUntilResumed()
{
    begin({}, true);
}

void AlertPause::begin(const QDateTime& until, bool untilResumed)
{
    m_paused = true;
    m_untilResumed = untilResumed;
    m_until = until;
    Diagnostic(QStringLiteral("alerts paused %1: the checks, the window and the logs go on; no alert is sent "
                              "and no alarm sounds")
                   .arg(UntilText()));
    arm();
    emit changed();
}

void AlertPause::Resume()
{
    if (m_paused)
        end(QStringLiteral("alerts resumed"));
}

bool AlertPause::Paused() const
{
    // A timed pause stops holding alerts at m_until itself, even if the timer has yet to fire.
    return m_paused && (m_untilResumed || CurrentClock().Now() < m_until);
}

QDateTime AlertPause::Until() const
{
    return m_paused && !m_untilResumed ? m_until : QDateTime();
}

QString AlertPause::UntilText() const
{
    if (!m_paused)
        return {};
    if (m_untilResumed)
        return QStringLiteral("until resumed");
    return QStringLiteral("until ") + FormatTime12(m_until);
}

bool AlertPause::HoldBack(const QString& what) const
{
    if (!Paused())
        return false;
    Diagnostic(QStringLiteral("alerts paused %1: %2 was not sent").arg(UntilText(), what));
    return true;
}

void AlertPause::Tick()
{
    if (!m_paused)
        return;
    if (!Paused()) {
        end(QStringLiteral("the pause of alerts is over"));
        return;
    }
    // The timer fired before the end by the program's clock, so it waits again for what is left.
    arm();
}

void AlertPause::arm()
{
    // Stopped first, so a pause replaced by an open-ended one leaves no old timer running.
    m_timer->stop();
    if (!m_paused || m_untilResumed)
        return;
    const TickSchedule::Instant at = TickSchedule::ReadInstant();
    // Due at the first second that is not before the end; MsUntilDue counts to the second after it.
    m_timer->start(TickSchedule::ArmMs(TickSchedule::MsUntilDue(m_until, -1, at.now, at.msIntoSecond)));
}

void AlertPause::end(const QString& why)
{
    // Cleared before the signals, so a slot that asks Paused() already finds the pause over.
    m_paused = false;
    m_untilResumed = false;
    m_until = {};
    m_timer->stop();
    Diagnostic(why);
    emit changed();
    emit ended();
}
