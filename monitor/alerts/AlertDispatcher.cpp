#include "monitor/alerts/AlertDispatcher.h"

#include "monitor/alerts/AlertPause.h"
#include "monitor/alerts/AlertWording.h"
#include "monitor/alerts/MailChannel.h"
#include "monitor/alerts/NetMessageChannel.h"
#include "monitor/alerts/NotificationChannel.h"
#include "monitor/job/OutageFacts.h"
#include "monitor/logs/LogEvent.h"
#include "monitor/rules/AlertText.h"
#include "platform/core/Clock.h"
#include "platform/core/Sound.h"
#include "platform/interfaces/Diagnostics.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

AlertDispatcher::AlertDispatcher(const MonitorSettings& settings, const AlertOptions& options,
                                 MonitorSurface& surface, QObject* parent)
    : QObject(parent), m_settings(settings), m_options(options), m_surface(surface)
{
    setObjectName(QStringLiteral("AlertDispatcher"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, &AlertDispatcher::Timer2_Timer);

    // The order the channels go out in: the network messages, the notification, then the mail,
    // whose password may take the secret store a moment. The network messages and the mail are
    // switched in the settings, the notification in the options the alert goes out under.
    auto netMessage = std::make_unique<NetMessageChannel>(m_settings);
    m_netMessage = netMessage.get();
    m_channels.push_back({std::move(netMessage), [this](const AlertOptions&) {
                              return SwitchedOn(m_settings.NetSend) && !m_settings.Computers.isEmpty();
                          }});
    m_channels.push_back({std::make_unique<NotificationChannel>([this] { m_surface.BringForward(); }),
                          [](const AlertOptions& options) { return options.Notifications; }});
    // The mail sender's failures reach the person through the surface, in boxes that do not wait for OK.
    auto mail = std::make_unique<MailChannel>(
        m_settings, [this](const QString& text, MailIcon icon, const QString& title) {
            m_surface.Message(text, MailChannel::BoxStyle(icon), title);
        });
    m_mail = mail.get();
    m_channels.push_back({std::move(mail), [this](const AlertOptions&) {
                              return SwitchedOn(m_settings.SendEmail) && !m_settings.Addresses.isEmpty();
                          }});
}

AlertDispatcher::~AlertDispatcher() = default;

void AlertDispatcher::SetMailPassword(MailPasswordFor password)
{
    m_mail->SetPasswordSource(std::move(password));
}

void AlertDispatcher::SetAlarm(bool on)
{
    const bool wasSounding = AlarmSounding();
    m_on = on;
    if (!on)
        m_silenced = false; // the next outage sounds again
    // Switching on an alarm that sounds keeps its rhythm: a report every few milliseconds must not
    // keep pushing its next tick away. A silenced outage stays silent at its further failures.
    if (!on || m_silenced)
        Timer2->stop();
    else if (!Timer2->isActive())
        Timer2->start();
    if (AlarmSounding() != wasSounding)
        emit alarmSounding(AlarmSounding());
}

bool AlertDispatcher::AlarmOn() const
{
    return m_on;
}

bool AlertDispatcher::AlarmSounding() const
{
    return Timer2->isActive();
}

void AlertDispatcher::SilenceAlarm()
{
    if (!AlarmSounding())
        return;
    m_silenced = true;
    Timer2->stop();
    // The window keeps the alert picture, still, for the rest of the outage.
    m_surface.ShowPicture(WindowPicture::Alert);
    emit alarmSounding(false);
}

// One alert's channels: how many have still to answer, and whether any was on and any delivered.
struct AlertDispatcher::Round {
    int started = 0;
    int pending = 0;
    bool anyOn = false;
    bool anyDelivered = false;
    // Everything of the alert has been started; the last answer may finish the round.
    bool sealed = false;
    std::function<void(const Round&)> finished;

    void settle()
    {
        if (sealed && pending == 0 && finished)
            std::exchange(finished, {})(*this);
    }
};

void AlertDispatcher::AddChannel(std::unique_ptr<AlertChannel> channel, std::function<bool()> switchedOn)
{
    m_channels.push_back(
        {std::move(channel), [on = std::move(switchedOn)](const AlertOptions&) { return on(); }, true});
}

AlertEvent AlertDispatcher::eventNow(AlertKind kind) const
{
    AlertEvent event;
    event.kind = kind;
    event.url = AlertText::TrimBlanks(m_settings.WebSite);
    event.time = CurrentClock().Now();
    if (m_options.SayWhy && m_outage && kind != AlertKind::Test)
        event.reason = AlertReason::Text(m_outage->LastCheckEnd());
    return event;
}

std::shared_ptr<AlertDispatcher::Round>
AlertDispatcher::fanOut(const AlertEvent& event, const AlertOptions& options, const ChannelReport& each,
                        const Chosen& chosen, std::shared_ptr<Round> round)
{
    if (!round)
        round = std::make_shared<Round>();
    for (const Entry& entry : m_channels) {
        if (!entry.switchedOn(options) || (chosen && !chosen(entry)))
            continue;
        start(*entry.channel, event, options, each, round);
    }
    return round;
}

void AlertDispatcher::start(AlertChannel& channel, const AlertEvent& event, const AlertOptions& options,
                            const ChannelReport& each, const std::shared_ptr<Round>& round)
{
    round->anyOn = true;
    ++round->started;
    ++round->pending;
    const QString name = channel.name();
    // Where it goes is read as it starts: the test's report names what was tried.
    const QString tried = channel.target();
    auto done = [round, each, name, tried](const ChannelResult& result) {
        if (result.delivered)
            round->anyDelivered = true;
        if (each)
            each(name, tried, result);
        --round->pending;
        round->settle();
    };
    channel.send(event, options, std::move(done));
}

void AlertDispatcher::SendRecovery(int64_t outageSeconds)
{
    if (m_pause && m_pause->HoldBack(QStringLiteral("the recovery alerts")))
        return;
    AlertEvent event = eventNow(AlertKind::Up);
    event.reason.clear();
    event.outageSeconds = outageSeconds;
    const bool mailToo = m_options.RecoveryMail;
    fanOut(event, m_options, {},
           [this, mailToo](const Entry& entry) { return mailToo || entry.channel.get() != m_mail; });
}

void AlertDispatcher::SendAgain(int reminder)
{
    const std::optional<int> outer = std::exchange(m_again, reminder);
    SendAlert();
    m_again = outer;
}

void AlertDispatcher::SendAlert()
{
    const std::optional<int> again = std::exchange(m_again, std::nullopt);
    // The alert's line stands for the outage's first failed check, so the log tells the outage's
    // length as the recovery mail does.
    const QDateTime since = m_outage ? m_outage->StampOf(kServerDown) : QDateTime();
    const QDateTime outageAt = since.isValid() ? since : CurrentClock().Now();
    if (m_pause &&
        m_pause->HoldBack(QStringLiteral("the alert for ") + AlertText::TrimBlanks(m_settings.WebSite))) {
        // Paused, the log still has the outage, and says nothing went out.
        if (!again)
            emit alertLogged(outageAt, AlertOutcome::Paused);
        return;
    }
    // 1. The alert as the channels word it; the clock is read when the outage is declared. A reminder
    // carries its count; the alert a pause held back goes out as the alert itself.
    AlertEvent event = eventNow(again.value_or(0) > 0 ? AlertKind::Reminder : AlertKind::Down);
    event.reminder = again.value_or(0);

    // 2. The local message, the one channel that waits for the person by design. It is shown from the
    // event loop, once whoever declared the outage has turned the window red and started the alarm:
    // its wait holds back nothing but itself. It is queued before the other channels' sessions, so a
    // session that waits on the event loop (the mail's) runs within the box's wait, not under it. It
    // counts as a channel still answering until its OK.
    const auto round = std::make_shared<Round>();
    if (SwitchedOn(m_settings.DisplayMessage)) {
        round->anyOn = true;
        ++round->pending;
        QTimer::singleShot(0, this, [this, round, text = AlertWording::LocalMessage(event)] {
            if (showLocalMessage(text))
                round->anyDelivered = true;
            --round->pending;
            round->settle();
        });
    }

    // 3. and 4. Network messages, the notification, the e-mail and any added channel: each started
    // and left to answer from the event loop.
    fanOut(event, m_options, {}, {}, round);

    // 5. The log line bears this moment, and is written once every channel has answered, so it can
    // say whether the alert got out at all. A reminder, or an alert a pause held back, is in the log
    // already.
    if (!again) {
        QPointer<AlertDispatcher> self(this);
        round->finished = [self, at = outageAt](const Round& r) {
            if (self)
                emit self->alertLogged(at, r.anyOn && !r.anyDelivered && r.pending == 0 ? AlertOutcome::Failed
                                                                                        : AlertOutcome::Sent);
        };
        m_alertRound = round;
    }
    round->sealed = true;
    round->settle();
}

bool AlertDispatcher::showLocalMessage(const QString& text)
{
    try {
        m_surface.SetOnTop(true);
        m_surface.Beep();
        m_surface.Beep();
        m_surface.ModalMessage(text, Vb::vbOKOnly, QString());
        m_surface.SetOnTop(false);
        return true;
    } catch (const std::exception& e) {
        // The log line is written in every case, and says the alert did not get out.
        Diagnostic(QStringLiteral("local message not shown: %1").arg(QString::fromLocal8Bit(e.what())));
        return false;
    }
}

void AlertDispatcher::SettleAlertLine()
{
    const std::shared_ptr<Round> round = m_alertRound.lock();
    if (round && round->sealed && round->finished)
        std::exchange(round->finished, {})(*round);
}

int AlertDispatcher::SendTest(TestAlert test, const ChannelReport& each)
{
    // The test's own channels stand in for those added, which go out as the saved options say.
    const AlertEvent event = eventNow(AlertKind::Test);
    const std::shared_ptr<Round> round =
        fanOut(event, test.options, each, [](const Entry& entry) { return !entry.added; });
    std::vector<const AlertChannel*> own;
    for (std::unique_ptr<AlertChannel>& channel : test.channels) {
        own.push_back(channel.get());
        m_testChannels.push_back(std::move(channel));
        start(*m_testChannels.back(), event, test.options, each, round);
    }
    // They go from the event loop once the last answer's call has returned, so that no channel is
    // deleted under its own answer.
    QPointer<AlertDispatcher> self(this);
    round->finished = [self, own = std::move(own)](const Round&) {
        if (self && !own.empty())
            QTimer::singleShot(0, self, [self, own] { self->releaseTestChannels(own); });
    };
    round->sealed = true;
    const int started = round->started;
    round->settle();
    return started;
}

void AlertDispatcher::releaseTestChannels(const std::vector<const AlertChannel*>& channels)
{
    std::erase_if(m_testChannels, [&channels](const std::unique_ptr<AlertChannel>& channel) {
        return std::find(channels.begin(), channels.end(), channel.get()) != channels.end();
    });
}

void AlertDispatcher::SendWarning(const QString& detail)
{
    if (m_pause &&
        m_pause->HoldBack(QStringLiteral("a warning for ") + AlertText::TrimBlanks(m_settings.WebSite)))
        return;
    AlertEvent event = eventNow(AlertKind::Warning);
    event.reason.clear();
    event.detail = detail;
    // A warning is no outage: it goes where it can be read later (mail, notification, webhook), not
    // as a network message popping up on other computers.
    fanOut(event, m_options, {}, [this](const Entry& entry) { return entry.channel.get() != m_netMessage; });
}

void AlertDispatcher::Timer2_Timer()
{
    // Ticks never nest: one that falls due while the sweep still sounds is dropped.
    if (m_alarmTicking)
        return;
    const QScopedValueRollback<bool> ticking(m_alarmTicking, true);

    // 1. The rising sweep; the window keeps responding between tones. A pause of the alerts keeps it
    // quiet; the window still flashes and blinks.
    if (SwitchedOn(m_settings.PlaySound) && !(m_pause && m_pause->Paused())) {
        for (int frequency = 500; frequency <= 2500; frequency += 50) {
            m_surface.KeepResponding();
            // Silenced while it sounds: the rest of the sweep is not played.
            if (m_silenced)
                return;
            Beep(frequency, 20);
        }
        // The server answered while the sweep sounded: alert mode is over and the window keeps the
        // picture its recovery set.
        if (!Timer2->isActive())
            return;
    }

    // 2.
    m_surface.Flash();

    // 3. and 4. The window and its tray icon take the other picture.
    m_surface.ShowPicture(AlarmIconToggle ? WindowPicture::Alert : WindowPicture::AlternateAlert);
    AlarmIconToggle = !AlarmIconToggle;
}
