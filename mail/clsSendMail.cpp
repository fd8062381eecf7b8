#include "clsSendMail.h"

#include "AppPaths.h"
#include "Base64Lines.h"
#include "Clock.h"
#include "IWinsock.h"
#include "PlatformError.h"
#include "SmtpText.h"
#include "WaitLimit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <set>

namespace
{
std::set<const IWinsock*>& socketsInUse()
{
    static std::set<const IWinsock*> sockets;
    return sockets;
}

// Whole groups of three, so a chunk never splits a group; about 50 KiB.
constexpr qsizetype kReadChunk = 51 * 1024;
} // namespace

clsSendMail::clsSendMail(MailReporter report, MailOptions options)
    : m_report(std::move(report)), m_options(std::move(options))
{
}

clsSendMail::~clsSendMail() = default;

bool clsSendMail::SocketInUse(const IWinsock* socket)
{
    return socketsInUse().count(socket) != 0;
}

QString clsSendMail::GetFileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    return slash < 0 ? path : path.mid(slash + 1);
}

void clsSendMail::SendEmail(IWinsock* Wnsk, const QString& strMailServer, const QString& strFrom,
                            const QString& strTo, const QString& strSubject, const QString& strBody,
                            const QString& strAttachment)
{
    if (SmtpText::TrimBlanks(strTo).isEmpty())
        return;
    // Checked before anything goes out: a line break here would write commands of its own.
    QString problem = SmtpText::UnsafeSetting(strMailServer, strFrom, strTo);
    if (problem.isEmpty())
        problem = OptionsProblem();
    if (!problem.isEmpty()) {
        ShowSendingError(problem);
        return;
    }
    if (Wnsk == nullptr) {
        ShowSendingError(QStringLiteral("no socket control was given to the mail sender"));
        return;
    }
    // Two sessions on one socket would both take every reply; the later one gives way.
    if (SocketInUse(Wnsk))
        return;
    socketsInUse().insert(Wnsk);

    Winsock1 = Wnsk;
    auto savedArrival = std::move(Winsock1->DataArrival);
    auto savedError = std::move(Winsock1->Error);
    auto savedProgress = std::move(Winsock1->SendProgress);
    auto savedClosed = std::move(Winsock1->PeerClosed);
    auto savedEncrypted = std::move(Winsock1->Encrypted);
    Winsock1->DataArrival = [this](int32_t bytesTotal) { Winsock1_DataArrival(bytesTotal); };
    Winsock1->Error = [this](int32_t number, const QString& description) {
        Winsock1_Error(number, description);
    };
    Winsock1->SendProgress = [this](int64_t, int64_t) {
        if (m_draining) {
            m_progressed = true;
            Wake();
        }
    };
    Winsock1->PeerClosed = [this] { Winsock1_PeerClosed(); };
    Winsock1->Encrypted = [this] { Winsock1_Encrypted(); };

    const Message m{strMailServer, strFrom, strSubject, strBody, strAttachment};
    m_working = strTo;
    m_rebuilt.clear();
    m_ended = false;
    m_refused.clear();
    m_accepted = 0;
    m_confirmed = false;
    m_loggedIn = false;
    m_server = strMailServer;
    for (;;) {
        if (SessionStep < 0 || SessionStep > 6) {
            SessionStep = 0;
            break;
        }
        PerformStep(m);
        WaitForAnswer();
        if (SessionStep == 0)
            break;
    }
    // Nothing the server says from here on belongs to this session.
    m_ended = true;
    // The message went out; the person still learns who did not get it.
    if (m_confirmed && !m_refused.isEmpty())
        ShowSendingError(SmtpText::RefusedRecipients(m_refused, false));

    Winsock1->DataArrival = std::move(savedArrival);
    Winsock1->Error = std::move(savedError);
    Winsock1->SendProgress = std::move(savedProgress);
    Winsock1->PeerClosed = std::move(savedClosed);
    Winsock1->Encrypted = std::move(savedEncrypted);
    socketsInUse().erase(Wnsk);
    Winsock1 = nullptr;
}

void clsSendMail::ShowSendingError(const QString& reason)
{
    if (m_report)
        m_report(QStringLiteral("Email Sending Error: ") + reason, MailIcon::None, QString());
}

clsSendMail::Awaiting clsSendMail::AnswerOfStep(int16_t step) const
{
    // What the command of each step, 0 (connect) to 6 (QUIT), is answered by.
    static constexpr Awaiting kAnswers[] = {Awaiting::Greeting, Awaiting::Helo, Awaiting::MailFrom,
                                            Awaiting::Rcpt,     Awaiting::Data, Awaiting::EndOfData,
                                            Awaiting::Quit};
    if (step == 1 && !m_options.Plain())
        return Awaiting::Ehlo;
    return step >= 0 && step <= 6 ? kAnswers[step] : Awaiting::Nothing;
}

QString clsSendMail::OptionsProblem() const
{
    if (!m_options.User.isEmpty() && m_options.Security == MailSecurity::None)
        return QStringLiteral("a login is set (MailUser \"%1\"), but MailSecurity is none: the password "
                              "is only sent over an encrypted connection, so set MailSecurity to starttls "
                              "or tls; nothing was sent")
            .arg(m_options.User);
    return {};
}

void clsSendMail::PerformStep(const Message& m)
{
    try {
        switch (SessionStep) {
        case 0:
            if (Winsock1->State() != IWinsock::sckClosed)
                Winsock1->Close();
            Winsock1->SetLocalPort(0);
            Winsock1->SetProtocol(IWinsock::sckTCPProtocol);
            m_replies.Reset();
            m_awaiting = Awaiting::Greeting;
            m_asked = true;
            if (m_options.Security == MailSecurity::Tls)
                Winsock1->ConnectEncrypted(m.server, m_options.Port);
            else
                Winsock1->Connect(m.server, m_options.Port);
            break;
        case 1:
            // Beyond the plain session, the answers to EHLO lead on (AfterEhlo) until MAIL FROM.
            m_awaiting = m_options.Plain() ? Awaiting::Helo : Awaiting::Ehlo;
            Ask(m_options.Plain() ? SmtpText::HeloCommand(Winsock1->LocalHostName())
                                  : SmtpText::EhloCommand(Winsock1->LocalHostName()));
            break;
        case 2:
            m_awaiting = Awaiting::MailFrom;
            Ask(SmtpText::MailFromCommand(m.from));
            break;
        case 3: {
            SmtpText::RecipientWalk walk{m_working, m_rebuilt};
            const SmtpText::NextRecipient next = SmtpText::TakeRecipient(walk);
            m_working = walk.working;
            m_rebuilt = walk.rebuilt;
            // The answer to this command brings the session back here for the next address.
            if (next.more)
                SessionStep -= 1;
            m_awaiting = Awaiting::Rcpt;
            m_recipient = next.address;
            Ask(SmtpText::RcptToCommand(next.address));
            break;
        }
        case 4:
            if (m_accepted == 0) {
                // Nobody would get the message.
                EndWithError(SmtpText::RefusedRecipients(m_refused, true));
                break;
            }
            m_awaiting = Awaiting::Data;
            Ask(QStringLiteral("DATA") + SmtpText::CRLF);
            break;
        case 5:
            // A reply while the message is still going out answers nothing that was asked.
            m_awaiting = Awaiting::Nothing;
            SendMessageText(m);
            if (!m.attachment.isEmpty() && !SendAttachment(m.attachment))
                return;
            if (m_ended)
                break;
            Ask(SmtpText::EndOfData());
            m_awaiting = Awaiting::EndOfData;
            break;
        case 6:
            m_awaiting = Awaiting::Quit;
            Ask(QStringLiteral("QUIT") + SmtpText::CRLF);
            break;
        default:
            break;
        }
    } catch (const PlatformError& e) {
        // A call the socket refuses at once ends the session just as its Error event would.
        EndWithError(e.Description());
    }
}

void clsSendMail::Ask(const QString& text)
{
    SendText(text);
    m_asked = true;
}

void clsSendMail::SendText(const QString& text)
{
    Winsock1->SendData(SmtpText::ToWire(text));
}

void clsSendMail::SendMessageText(const Message& m)
{
    // Mail services of today refuse or bin a message without a date and an identifier.
    const QString moreHeaders = m_options.Plain()
                                    ? QString()
                                    : SmtpText::DateHeader(CurrentClock().Now()) +
                                          SmtpText::MessageIdHeader(m.from, Winsock1->LocalHostName());
    const QString text = SmtpText::MessageText(m.from, m_working, m.subject, m.body, ExeName(),
                                               !m.attachment.isEmpty(), moreHeaders);
    Winsock1->SendData(SmtpText::DotStuff(SmtpText::ToWire(text)));
}

bool clsSendMail::SendAttachment(const QString& strAttachment)
{
    QFile file(strAttachment);
    if (QFileInfo(strAttachment).isDir()) {
        EndWithError(QStringLiteral("the attachment %1 is a folder, not a file").arg(strAttachment));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        EndWithError(
            QStringLiteral("the attachment %1 cannot be opened: %2").arg(strAttachment, file.errorString()));
        return false;
    }
    SendText(SmtpText::AttachmentPartHeader(GetFileName(strAttachment)));

    Base64LineEncoder encoder;
    QByteArray chunk(kReadChunk, Qt::Uninitialized);
    const auto handOver = [this](const QByteArray& line) { return HandOverLine(line + "\r\n"); };
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0) {
            EndWithError(QStringLiteral("the attachment %1 cannot be read: %2")
                             .arg(strAttachment, file.errorString()));
            return false;
        }
        if (got == 0)
            break;
        if (!encoder.Feed(QByteArrayView(chunk.constData(), got), handOver))
            return false;
    }
    const QByteArray last = encoder.Finish();
    if (!last.isEmpty())
        Winsock1->SendData(last + "\r\n");
    SendText(SmtpText::ClosingBoundary());
    return true;
}

bool clsSendMail::HandOverLine(const QByteArray& line)
{
    const auto lost = [this] {
        EndWithError(QStringLiteral("the connection to the mail server was closed while the attachment "
                                    "was being sent"));
        return false;
    };
    if (m_ended)
        return false;
    if (Winsock1->State() != IWinsock::sckConnected)
        return lost();
    // The socket's queue never holds more than a small part of the file.
    while (Winsock1->BytesToSend() > kSendQueueBound) {
        m_draining = true;
        m_progressed = false;
        const WaitEnd end = WaitUntil([this] {
            return m_progressed || m_ended || Winsock1->BytesToSend() <= kSendQueueBound ||
                   Winsock1->State() != IWinsock::sckConnected;
        });
        m_draining = false;
        if (end == WaitEnd::Quitting) {
            EndQuietly();
            return false;
        }
        if (m_ended)
            return false;
        if (end == WaitEnd::TimedOut) {
            EndWithTimeout();
            return false;
        }
        if (Winsock1->State() != IWinsock::sckConnected)
            return lost();
    }
    try {
        Winsock1->SendData(line);
    } catch (const PlatformError& e) {
        EndWithError(e.Description());
        return false;
    }
    return true;
}

clsSendMail::WaitEnd clsSendMail::WaitUntil(const std::function<bool()>& finished)
{
    if (finished())
        return WaitEnd::Done;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QEventLoop* outer = m_loop;
    m_loop = &loop;
    const int64_t startMs = CurrentClock().InstantMs();
    WaitEnd end = WaitEnd::TimedOut;
    for (;;) {
        if (finished()) {
            end = WaitEnd::Done;
            break;
        }
        const int64_t nowMs = CurrentClock().InstantMs();
        if (WaitLimit::TimedOut(startMs, nowMs, m_options.WaitLimitSeconds))
            break;
        limit.start(int(WaitLimit::MsUntilTimeout(startMs, nowMs, m_options.WaitLimitSeconds)));
        // Once the application has been told to quit, every nested loop returns -1 at once and
        // nothing more will arrive: waiting on would only spin until the limit.
        if (loop.exec() == -1 || QCoreApplication::closingDown()) {
            end = WaitEnd::Quitting;
            break;
        }
    }
    m_loop = outer;
    return end;
}

void clsSendMail::WaitForAnswer()
{
    const int16_t remembered = SessionStep;
    for (;;) {
        const uint64_t answers = m_answers;
        const WaitEnd end = WaitUntil([this, remembered, answers] {
            return Winsock1->State() == IWinsock::sckClosed || SessionStep != remembered ||
                   m_answers != answers;
        });
        if (end == WaitEnd::Quitting) {
            EndQuietly();
            return;
        }
        if (end == WaitEnd::TimedOut) {
            EndWithTimeout();
            return;
        }
        if (SessionStep != remembered || Winsock1->State() == IWinsock::sckClosed)
            return;
        // One answer of a longer exchange (EHLO, STARTTLS, the login) came: the next has a limit of
        // its own.
    }
}

void clsSendMail::Wake()
{
    if (m_loop != nullptr)
        m_loop->quit();
}

void clsSendMail::EndWithError(const QString& description)
{
    if (m_ended)
        return; // the session has already ended and said why
    Abandon();
    ShowSendingError(description);
}

void clsSendMail::EndOutOfTurn(const SmtpReply& reply)
{
    EndWithError(
        SmtpText::OutOfTurnReply(m_server, SmtpText::StepName(SessionStep, m_options.Plain()), reply.Text));
}

void clsSendMail::Abandon()
{
    // In the middle of the message's data the server would take QUIT as part of the text.
    const bool commandMode = m_awaiting != Awaiting::Nothing;
    m_ended = true;
    SessionStep = 0;
    m_awaiting = Awaiting::Nothing;
    if (commandMode && Winsock1->State() == IWinsock::sckConnected) {
        try {
            SendText(QStringLiteral("QUIT") + SmtpText::CRLF);
            Winsock1->Flush();
        } catch (const PlatformError&) {
            // Nothing more can be said to this server.
        }
    }
    if (Winsock1->State() != IWinsock::sckClosed)
        Winsock1->Close();
    Wake();
}

void clsSendMail::EndWithTimeout()
{
    m_ended = true;
    if (m_report)
        m_report(QStringLiteral("SMTP service error, timed out while waiting for response"),
                 MailIcon::Information, QStringLiteral("Error!"));
    SessionStep = 0;
    if (Winsock1->State() != IWinsock::sckClosed)
        Winsock1->Close();
    Wake();
}

void clsSendMail::EndQuietly()
{
    // The program is going away: the user asked for that, so no box stands in the way.
    m_ended = true;
    SessionStep = 0;
    if (Winsock1->State() != IWinsock::sckClosed)
        Winsock1->Close();
}

void clsSendMail::Winsock1_DataArrival(int32_t)
{
    if (m_ended)
        return;
    QByteArray data;
    try {
        data = Winsock1->GetData();
    } catch (const PlatformError&) {
        return; // a failed read is no answer
    }
    const QList<SmtpReply> replies = m_replies.Feed(data);
    for (const SmtpReply& reply : replies) {
        if (m_ended)
            break;
        OnReply(reply);
    }
    if (!replies.isEmpty())
        Wake();
}

void clsSendMail::OnReply(const SmtpReply& reply)
{
    ++m_answers;
    const Awaiting answered = m_awaiting;
    if (SessionStep > 6)
        return; // QUIT was answered: the session is over
    // The server is closing the connection, whatever it was asked (a recipient included).
    if (reply.Code == 421 && answered != Awaiting::Quit) {
        EndWithError(reply.Text);
        return;
    }
    // What the server says in clear between STARTTLS's go-ahead and the handshake counts for nothing.
    if (answered != Awaiting::Handshake) {
        // A reply to a command not yet sent (replies sent all at once, a second greeting) would be
        // taken for the answer to the next command, and the session would run on without the server.
        const bool secondGreeting =
            reply.Code == 220 && (answered == Awaiting::Helo || answered == Awaiting::Ehlo);
        if (!m_asked || secondGreeting) {
            EndOutOfTurn(reply);
            return;
        }
        m_asked = false;
    }
    switch (answered) {
    case Awaiting::Rcpt:
        // One refused address does not stop the message to the others.
        if (reply.IsRefusal())
            m_refused.append({m_recipient, reply.Text});
        else
            ++m_accepted;
        break;
    case Awaiting::Quit:
        break;
    case Awaiting::Ehlo:
        if (reply.IsRefusal())
            EndWithError(reply.Text);
        else
            AfterEhlo(reply);
        return;
    case Awaiting::StartTls:
        if (reply.Code != 220) {
            EndWithError(QStringLiteral("the mail server %1 refused to encrypt the connection (STARTTLS): %2")
                             .arg(m_server, reply.Text));
            return;
        }
        // Whatever came in clear after the go-ahead is no part of the encrypted dialogue.
        m_replies.Reset();
        m_awaiting = Awaiting::Handshake;
        try {
            Winsock1->StartEncryption();
        } catch (const PlatformError& e) {
            EndWithError(e.Description());
        }
        return;
    case Awaiting::Handshake:
        return; // nothing the server says in clear now counts
    case Awaiting::AuthPlain:
    case Awaiting::AuthLogin:
    case Awaiting::AuthLoginUser:
    case Awaiting::AuthLoginPassword:
        OnLoginReply(reply);
        return;
    default:
        if (reply.IsRefusal()) {
            EndWithError(reply.Text);
            return;
        }
        break;
    }
    if (answered == Awaiting::EndOfData)
        m_confirmed = true;
    SessionStep = int16_t(std::min(SessionStep + 1, 7));
    // A further reply in the same arrival answers the command of the step now reached.
    m_awaiting = AnswerOfStep(SessionStep);
}

void clsSendMail::AfterEhlo(const SmtpReply& reply)
{
    const SmtpText::ServerOffers offers = SmtpText::ReadEhloReply(reply.Text);
    if (m_options.Security == MailSecurity::StartTls && !Winsock1->IsEncrypted()) {
        if (!offers.startTls) {
            EndWithError(QStringLiteral("the mail server %1 port %2 does not offer STARTTLS, which "
                                        "MailSecurity starttls asks for, so the message was not sent "
                                        "unencrypted")
                             .arg(m_server)
                             .arg(m_options.Port));
            return;
        }
        Say(QStringLiteral("STARTTLS") + SmtpText::CRLF, Awaiting::StartTls);
        return;
    }
    if (!m_options.User.isEmpty() && !m_loggedIn) {
        if (offers.auth.contains(QLatin1String("PLAIN"))) {
            Say(SmtpText::AuthPlainCommand(m_options.User, m_options.Password), Awaiting::AuthPlain);
        } else if (offers.auth.contains(QLatin1String("LOGIN"))) {
            Say(QStringLiteral("AUTH LOGIN") + SmtpText::CRLF, Awaiting::AuthLogin);
        } else {
            EndWithError(
                QStringLiteral("the mail server %1 port %2 offers no login this sender can make (AUTH "
                               "PLAIN or LOGIN) for MailUser \"%3\"; %4")
                    .arg(m_server)
                    .arg(m_options.Port)
                    .arg(m_options.User,
                         offers.auth.isEmpty()
                             ? QStringLiteral("it offers no login at all")
                             : QStringLiteral("it offers %1").arg(offers.auth.join(QLatin1Char(' ')))));
        }
        return;
    }
    Introduced();
}

void clsSendMail::OnLoginReply(const SmtpReply& reply)
{
    // AUTH LOGIN asks for the name and the password with 334; the login is done with 235.
    if (m_awaiting == Awaiting::AuthLogin && reply.Code == 334) {
        Say(SmtpText::Base64Line(m_options.User), Awaiting::AuthLoginUser);
        return;
    }
    if (m_awaiting == Awaiting::AuthLoginUser && reply.Code == 334) {
        Say(SmtpText::Base64Line(m_options.Password), Awaiting::AuthLoginPassword);
        return;
    }
    if ((m_awaiting == Awaiting::AuthPlain || m_awaiting == Awaiting::AuthLoginPassword) &&
        reply.Code == 235) {
        m_loggedIn = true;
        Introduced();
        return;
    }
    EndWithError(QStringLiteral("the mail server %1 refused the login of MailUser \"%2\": %3")
                     .arg(m_server, m_options.User, reply.Text));
}

void clsSendMail::Introduced()
{
    // On to MAIL FROM, which the session's loop sends.
    SessionStep = 2;
    m_awaiting = AnswerOfStep(SessionStep);
}

void clsSendMail::Say(const QString& text, Awaiting answer)
{
    m_awaiting = answer;
    try {
        Ask(text);
    } catch (const PlatformError& e) {
        EndWithError(e.Description());
    }
}

void clsSendMail::Winsock1_Encrypted()
{
    if (m_ended)
        return;
    ++m_answers;
    Wake();
    // After STARTTLS the server has forgotten what it was told in clear: introduce again.
    if (m_awaiting == Awaiting::Handshake)
        Say(SmtpText::EhloCommand(Winsock1->LocalHostName()), Awaiting::Ehlo);
}

void clsSendMail::Winsock1_Error(int32_t, const QString& description)
{
    if (m_ended)
        return;
    EndWithError(description);
}

void clsSendMail::Winsock1_PeerClosed()
{
    // Without the server's word the message may or may not have been delivered; waiting on for an
    // answer that cannot come would only hold the user up.
    if (!m_ended && m_awaiting == Awaiting::EndOfData)
        EndWithError(QStringLiteral("the mail server closed the connection after the message without "
                                    "confirming it, so it may not have been delivered"));
    Wake();
}
