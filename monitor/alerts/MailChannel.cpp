#include "monitor/alerts/MailChannel.h"

#include "mail/clsSendMail.h"
#include "monitor/alerts/AlertWording.h"
#include "platform/core/ComponentCall.h"
#include "platform/core/CreateObject.h"
#include "platform/core/MessageStyle.h"
#include "platform/interfaces/IWinsock.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <optional>
#include <utility>

// Everything a session needs, read when the alert went out.
struct MailChannel::Session {
    QString server, from, to, subject, body;
    MailOptions options;
    MailReporter report;
};

MailChannel::MailChannel(const MonitorSettings& settings, MailReporter report)
    : m_settings(settings), m_report(std::move(report))
{
}

MailChannel::~MailChannel() = default;

int MailChannel::BoxStyle(MailIcon icon)
{
    return Vb::vbOKOnly | (icon == MailIcon::Information ? Vb::vbInformation : 0);
}

QString MailChannel::target() const
{
    return m_settings.Addresses.join(QStringLiteral(", "));
}

QString MailChannel::name() const
{
    return QStringLiteral("E-mail");
}

void MailChannel::send(const AlertEvent& event, const AlertOptions& options,
                       std::function<void(ChannelResult)> done)
{
    const AlertWording::Text text = AlertWording::Mail(event);
    // Every failure is shown to the person as the mail sender shows it, and is the channel's result.
    auto said = std::make_shared<QString>();
    // A test's failure is listed where the test was asked for, not shown in a box of its own.
    const MailReporter shown = event.kind == AlertKind::Test ? MailReporter() : m_report;
    MailReporter report = [shown, said](const QString& message, MailIcon icon, const QString& title) {
        if (said->isEmpty())
            *said = message;
        if (shown)
            shown(message, icon, title);
    };
    Session session{m_settings.MailServer,
                    m_settings.MailSender,
                    m_settings.EmailList,
                    text.subject,
                    text.body,
                    {},
                    report};
    const Result<MailOptions> mailOptions = AlertMailOptions(options, m_password);
    if (!mailOptions) {
        clsSendMail(report).ShowSendingError(mailOptions.why());
        QTimer::singleShot(0, &m_context, [done = std::move(done), said] { done({false, *said}); });
        return;
    }
    session.options = mailOptions.value();
    QTimer::singleShot(0, &m_context, [this, session, done = std::move(done), said] {
        ChannelResult result = runSession(session);
        if (!result.delivered && result.why.isEmpty())
            result.why = said->isEmpty() ? QStringLiteral("the mail server did not take the message") : *said;
        done(result);
    });
}

ChannelResult MailChannel::runSession(const Session& s)
{
    clsSendMail mail(s.report, s.options);
    // Winsock1 serves one session at a time. An alert raised while an earlier alert's session still
    // holds it gets a socket of its own, so its mail goes out too and neither session waits for the
    // other.
    std::unique_ptr<IWinsock> ownSocket;
    IWinsock* socket = nullptr;
    bool borrowsWinsock1 = false;
    const Result<void> made = ComponentCall([&] {
        if (!m_winsockLent) {
            if (!Winsock1)
                Winsock1 = CreateObjectAs<IWinsock>(QStringLiteral("MSWinsockLib.Winsock"));
            socket = Winsock1.get();
            borrowsWinsock1 = true;
        } else {
            ownSocket = CreateObjectAs<IWinsock>(QStringLiteral("MSWinsockLib.Winsock"));
            socket = ownSocket.get();
        }
    });
    if (!made) {
        // Without its socket the mail cannot go out: the person hears of it as of any failed session.
        mail.ShowSendingError(made.why());
        return {false, {}};
    }

    std::optional<QScopedValueRollback<bool>> lent;
    if (borrowsWinsock1)
        lent.emplace(m_winsockLent, true);
    try {
        mail.SendEmail(socket, s.server, s.from, s.to, s.subject, s.body, QString());
    } catch (const std::exception& e) {
        mail.ShowSendingError(QString::fromLocal8Bit(e.what()));
        return {false, {}};
    }
    return {mail.MessageTaken(), {}};
}
