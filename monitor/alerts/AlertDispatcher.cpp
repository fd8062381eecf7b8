#include "AlertDispatcher.h"

#include "AlertText.h"
#include "Clock.h"
#include "CreateObject.h"
#include "Diagnostics.h"
#include "IWinsock.h"
#include "Messenger.h"
#include "MsgBox.h"
#include "Sound.h"
#include "SystemBeep.h"
#include "clsSendMail.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace
{

// Puts a flag back however the scope is left.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

AlertDispatcher::AlertDispatcher(AlertInputs inputs, AlertSurface& surface, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_surface(surface)
{
    setObjectName(QStringLiteral("AlertDispatcher"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, &AlertDispatcher::Timer2_Timer);
}

AlertDispatcher::~AlertDispatcher() = default;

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

void AlertDispatcher::SendRecovery(int64_t outageSeconds)
{
    if (!(m_inputs.sendEmail() && m_inputs.addressCount() >= 1))
        return;
    const QDateTime timeRead = CurrentClock().Now();
    const QDateTime dateRead = CurrentClock().Now();
    sendAlertMail(AlertText::RecoverySubject(),
                  AlertText::RecoveryBody(m_inputs.address(), outageSeconds, timeRead, dateRead));
}

void AlertDispatcher::SendRecoveryOverChannels(int64_t outageSeconds)
{
    SendOverChannels(AlertEvent{
        AlertKind::Up, m_inputs.address(), {}, {}, CurrentClock().Now(), qint64(outageSeconds), 0});
}

void AlertDispatcher::SendOverChannels(const AlertEvent& event)
{
    if (!m_inputs.channels)
        return;
    QPointer<AlertDispatcher> self(this);
    for (AlertChannel* channel : m_inputs.channels()) {
        const QString name = channel->name();
        channel->send(event, [self, name](ChannelResult result) {
            if (result.delivered)
                return;
            Diagnostic(QStringLiteral("%1 alert not sent: %2").arg(name, result.why));
            if (self)
                emit self->channelFailed(name, result.why);
        });
    }
}

void AlertDispatcher::SendAlert()
{
    // 1. The clock is read twice: the time first, then the date.
    const QString subject = AlertText::Subject();
    const QDateTime timeRead = CurrentClock().Now();
    const QDateTime dateRead = CurrentClock().Now();
    const QString body = AlertText::Body(m_inputs.address(), timeRead, dateRead);

    // The channels that never wait go first, so the mail session and the local message hold none
    // of them back.
    SendOverChannels(AlertEvent{AlertKind::Down, m_inputs.address(), {}, {}, timeRead, -1, 0});

    // 2. Network messages: started and left to run.
    if (m_inputs.netSend() && m_inputs.computerCount() >= 1) {
        const QString message = AlertText::NetworkMessage(subject, body);
        for (const QString& name : AlertText::NetSendNames(m_inputs.netSendList())) {
            try {
                Messenger::Send(name, message);
            } catch (const std::exception&) {
                // Skipped; the next computer still gets its message.
            }
        }
    }

    // 3. One e-mail to all addresses.
    if (m_inputs.sendEmail() && m_inputs.addressCount() >= 1)
        sendAlertMail(subject, body);

    // 4. The local message.
    if (m_inputs.displayMessage()) {
        try {
            m_surface.SetOnTop(true);
            SystemBeep();
            SystemBeep();
            MsgBox(AlertText::LocalMessage(subject, body), Vb::vbOKOnly, QString());
            m_surface.SetOnTop(false);
        } catch (const std::exception&) {
            // The log line below is written in every case.
        }
    }

    // 5.
    emit logEvent(4);
}

void AlertDispatcher::sendAlertMail(const QString& subject, const QString& body)
{
    const MailReporter report =
        m_inputs.mailReport
            ? m_inputs.mailReport
            : [](const QString& text, MailIcon icon, const QString& title) {
                  MsgBox(text, Vb::vbOKOnly | (icon == MailIcon::Information ? Vb::vbInformation : 0), title);
              };
    MailOptions options;
    try {
        if (m_inputs.mailOptions)
            options = m_inputs.mailOptions();
    } catch (const PlatformError& e) {
        clsSendMail(report).ShowSendingError(e.Description());
        return;
    }
    clsSendMail mail(report, options);
    // Winsock1 serves one session at a time. An alert raised while an earlier alert's session still
    // holds it gets a socket of its own, so its mail goes out too and neither session waits for the
    // other.
    std::unique_ptr<IWinsock> ownSocket;
    IWinsock* socket = nullptr;
    bool borrowsWinsock1 = false;
    try {
        if (!m_winsockLent) {
            if (!Winsock1)
                Winsock1 = CreateObjectAs<IWinsock>(QStringLiteral("MSWinsockLib.Winsock"));
            socket = Winsock1.get();
            borrowsWinsock1 = true;
        } else {
            ownSocket = CreateObjectAs<IWinsock>(QStringLiteral("MSWinsockLib.Winsock"));
            socket = ownSocket.get();
        }
    } catch (const PlatformError& e) {
        // Without its socket the mail cannot go out: the person hears of it as of any failed session.
        mail.ShowSendingError(e.Description());
        return;
    }

    std::optional<FlagScope> lent;
    if (borrowsWinsock1)
        lent.emplace(m_winsockLent);
    try {
        mail.SendEmail(socket, m_inputs.mailServer(), m_inputs.mailSender(), m_inputs.emailList(), subject,
                       body, QString());
    } catch (const std::exception& e) {
        mail.ShowSendingError(QString::fromLocal8Bit(e.what()));
    }
}

void AlertDispatcher::Timer2_Timer()
{
    // Ticks never nest: one that falls due while the sweep still sounds is dropped.
    if (m_alarmTicking)
        return;
    FlagScope ticking(m_alarmTicking);

    // 1. The rising sweep; the window keeps responding between tones.
    if (m_inputs.playSound()) {
        for (int frequency = 500; frequency <= 2500; frequency += 50) {
            QCoreApplication::processEvents();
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
