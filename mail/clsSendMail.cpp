#include "mail/clsSendMail.h"

#include "mail/Base64Lines.h"
#include "mail/SmtpText.h"
#include "mail/SocketHold.h"
#include "mail/WaitLimit.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/ComponentCall.h"
#include "platform/interfaces/IWinsock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace
{
// Whole groups of three, so a chunk never splits a group; about 50 KiB.
constexpr qsizetype kReadChunk = 51 * 1024;
} // namespace

using SmtpSteps::Phase;

clsSendMail::clsSendMail(MailReporter report, MailOptions options)
    : m_report(std::move(report)), m_options(std::move(options))
{
}

clsSendMail::~clsSendMail() = default;

bool clsSendMail::SocketInUse(const IWinsock* socket)
{
    return socket != nullptr && SocketHold::IsHeld(*socket);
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
    if (const Result<void> possible = CheckSession(Wnsk, strMailServer, strFrom, strTo); !possible) {
        ShowSendingError(possible.why());
        return;
    }
    // Two sessions on one socket would both take every reply; the later one gives way.
    if (SocketInUse(Wnsk))
        return;
    const SocketHold hold(
        *Wnsk, {[this](int32_t bytesTotal) { Winsock1_DataArrival(bytesTotal); },
                [this](int32_t number, const QString& description) { Winsock1_Error(number, description); },
                [this](int64_t, int64_t) {
                    if (m_draining) {
                        m_progressed = true;
                        Wake();
                    }
                },
                [this] { Winsock1_PeerClosed(); }, [this] { Winsock1_Encrypted(); }});
    Winsock1 = Wnsk;
    m_working = strTo;
    RunSession({strMailServer, strFrom, strSubject, strBody, strAttachment});

    // The one place where the person hears how the session failed. A session that failed leaves
    // the connection closed once that has been said.
    if (m_failure) {
        Tell(*m_failure);
        if (Winsock1->State() != IWinsock::sckClosed)
            Winsock1->Close();
    }
    // The message went out; the person still learns who did not get it.
    if (m_confirmed && !m_refused.isEmpty())
        ShowSendingError(SmtpText::RefusedRecipients(m_refused, false));
    Winsock1 = nullptr;
}

Result<void> clsSendMail::CheckSession(const IWinsock* socket, const QString& server, const QString& from,
                                       const QString& to) const
{
    // Checked before anything goes out: a line break here would write commands of its own.
    if (Result<void> safe = SmtpText::CheckSettings(server, from, to); !safe)
        return safe;
    // The session's own Failure (a box) is another thing than the value's.
    using Why = ::Failure;
    if (!m_options.User.isEmpty() && m_options.Security == MailSecurity::None)
        return Why{QStringLiteral("a login is set (MailUser \"%1\"), but MailSecurity is none: the password "
                                  "is only sent over an encrypted connection, so set MailSecurity to "
                                  "starttls or tls; nothing was sent")
                       .arg(m_options.User)};
    if (socket == nullptr)
        return Why{QStringLiteral("no socket control was given to the mail sender")};
    return {};
}

void clsSendMail::RunSession(const Message& m)
{
    m_rebuilt.clear();
    m_failure.reset();
    m_refused.clear();
    m_accepted = 0;
    m_confirmed = false;
    m_loggedIn = false;
    m_server = m.server;
    Enter(Phase::Greeting);
    // Each pass sends what the phase reached asks for and waits until the server has answered it.
    for (;;) {
        PerformStep(m);
        WaitForAnswer();
        // Done, or ended at step 0 by a failure or by the connection's end before the greeting.
        if (m_phase == Phase::Done || SessionStep == 0)
            break;
    }
    // Nothing the server says from here on belongs to this session.
    Enter(Phase::Idle);
}

clsSendMail::Failure clsSendMail::SendingError(const QString& reason)
{
    return {QStringLiteral("Email Sending Error: ") + reason, MailIcon::None, QString()};
}

void clsSendMail::ShowSendingError(const QString& reason)
{
    Tell(SendingError(reason));
}

void clsSendMail::Tell(const Failure& failure)
{
    // Whatever the server sent back is in the text, and a server may echo the login line.
    if (m_report)
        m_report(SmtpText::MaskSecrets(failure.text, m_options.User, m_options.Password), failure.icon,
                 SmtpText::MaskSecrets(failure.title, m_options.User, m_options.Password));
}

void clsSendMail::Enter(Phase phase)
{
    m_phase = phase;
    m_asked = false;
    SessionStep = SmtpSteps::StepOf(phase);
}

void clsSendMail::PerformStep(const Message& m)
{
    // A call the socket refuses at once ends the session just as its Error event would.
    const Result<void> sent = ComponentCall([&] {
        // The action of each step, 0 (connect) to 6 (QUIT); the phase entered says what answers it.
        switch (SessionStep) {
        case 0:
            Enter(Phase::Greeting);
            if (Winsock1->State() != IWinsock::sckClosed)
                Winsock1->Close();
            Winsock1->SetLocalPort(0);
            Winsock1->SetProtocol(IWinsock::sckTCPProtocol);
            m_replies.Reset();
            m_asked = true;
            if (m_options.Security == MailSecurity::Tls)
                Winsock1->ConnectEncrypted(m.server, m_options.Port);
            else
                Winsock1->Connect(m.server, m_options.Port);
            break;
        case 1:
            // Beyond the plain session, the answers to EHLO lead on (AfterEhlo) until MAIL FROM.
            Enter(m_options.Plain() ? Phase::Helo : Phase::Ehlo);
            Ask(m_options.Plain() ? SmtpText::HeloCommand(Winsock1->LocalHostName())
                                  : SmtpText::EhloCommand(Winsock1->LocalHostName()));
            break;
        case 2:
            Enter(Phase::MailFrom);
            Ask(SmtpText::MailFromCommand(m.from));
            break;
        case 3: {
            Enter(Phase::Rcpt);
            SmtpText::RecipientWalk walk{m_working, m_rebuilt};
            const SmtpText::NextRecipient next = SmtpText::TakeRecipient(walk);
            m_working = walk.working;
            m_rebuilt = walk.rebuilt;
            // The answer to this command brings the session back here for the next address.
            m_moreRecipients = next.more;
            m_recipient = next.address;
            Ask(SmtpText::RcptToCommand(next.address));
            break;
        }
        case 4:
            Enter(Phase::Data);
            if (m_accepted == 0) {
                // Nobody would get the message.
                EndWithError(SmtpText::RefusedRecipients(m_refused, true));
                break;
            }
            Ask(QStringLiteral("DATA") + SmtpText::CRLF);
            break;
        case 5:
            // A reply while the message is still going out answers nothing that was asked.
            Enter(Phase::Message);
            SendMessageText(m);
            if (!m.attachment.isEmpty() && !SendAttachment(m.attachment))
                return;
            if (Ended())
                break;
            Enter(Phase::EndOfData);
            Ask(SmtpText::EndOfData());
            break;
        case 6:
            Enter(Phase::Quit);
            Ask(QStringLiteral("QUIT") + SmtpText::CRLF);
            break;
        default:
            break;
        }
    });
    if (!sent)
        EndWithError(sent.why());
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
    if (Ended())
        return false;
    if (Winsock1->State() != IWinsock::sckConnected)
        return lost();
    // The socket's queue never holds more than a small part of the file.
    while (Winsock1->BytesToSend() > kSendQueueBound) {
        m_draining = true;
        m_progressed = false;
        const WaitEnd end = WaitUntil([this] {
            return m_progressed || Ended() || Winsock1->BytesToSend() <= kSendQueueBound ||
                   Winsock1->State() != IWinsock::sckConnected;
        });
        m_draining = false;
        if (end == WaitEnd::Quitting) {
            EndQuietly();
            return false;
        }
        if (Ended())
            return false;
        if (end == WaitEnd::TimedOut) {
            EndWithTimeout();
            return false;
        }
        if (Winsock1->State() != IWinsock::sckConnected)
            return lost();
    }
    const Result<void> sent = ComponentCall([&] { Winsock1->SendData(line); });
    if (!sent)
        EndWithError(sent.why());
    return sent.ok();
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
    // The wait ends once nothing is asked any more: an answer moved the session on to a phase whose
    // command the loop sends next, or the session ended.
    for (;;) {
        const uint64_t answers = m_answers;
        const WaitEnd end = WaitUntil([this, answers] {
            return Winsock1->State() == IWinsock::sckClosed || !m_asked || m_answers != answers;
        });
        if (end == WaitEnd::Quitting) {
            EndQuietly();
            return;
        }
        if (end == WaitEnd::TimedOut) {
            EndWithTimeout();
            return;
        }
        if (!m_asked || Winsock1->State() == IWinsock::sckClosed)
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
    if (Ended())
        return; // the session has already ended, for a reason of its own
    Abandon();
    m_failure = SendingError(description);
}

void clsSendMail::EndOutOfTurn(const SmtpReply& reply)
{
    EndWithError(
        SmtpText::OutOfTurnReply(m_server, SmtpText::StepName(SessionStep, m_options.Plain()), reply.Text));
}

void clsSendMail::Abandon()
{
    // In the middle of the message's data the server would take QUIT as part of the text.
    const bool commandMode = SmtpSteps::ReadsCommands(m_phase);
    Enter(Phase::Idle);
    if (commandMode && Winsock1->State() == IWinsock::sckConnected) {
        // A goodbye the socket refuses changes nothing: the session has ended already, and the
        // person hears why it ended, not that the goodbye was lost too.
        (void)ComponentCall([this] {
            SendText(QStringLiteral("QUIT") + SmtpText::CRLF);
            Winsock1->Flush();
        });
    }
    if (Winsock1->State() != IWinsock::sckClosed)
        Winsock1->Close();
    Wake();
}

void clsSendMail::EndWithTimeout()
{
    // The connection stays as it is until the person has been told (SendEmail closes it then).
    Enter(Phase::Idle);
    m_failure = Failure{QStringLiteral("SMTP service error, timed out while waiting for response"),
                        MailIcon::Information, QStringLiteral("Error!")};
    Wake();
}

void clsSendMail::EndQuietly()
{
    // The program is going away: the user asked for that, so no box stands in the way.
    Enter(Phase::Idle);
    if (Winsock1->State() != IWinsock::sckClosed)
        Winsock1->Close();
}

void clsSendMail::Winsock1_DataArrival(int32_t)
{
    if (Ended())
        return;
    // A read the socket refuses is no answer; the wait goes on, and its limit still holds.
    const Result<QByteArray> data = ComponentCall([this] { return Winsock1->GetData(); });
    if (!data)
        return;
    const QList<SmtpReply> replies = m_replies.Feed(data.value());
    for (const SmtpReply& reply : replies) {
        if (Ended())
            break;
        OnReply(reply);
    }
    if (!replies.isEmpty())
        Wake();
}

void clsSendMail::OnReply(const SmtpReply& reply)
{
    ++m_answers;
    const Phase answered = m_phase;
    if (answered == Phase::Done)
        return; // QUIT was answered: the session is over
    // The server is closing the connection, whatever it was asked (a recipient included).
    if (reply.Code == 421 && answered != Phase::Quit) {
        EndWithError(reply.Text);
        return;
    }
    // What the server says in clear between STARTTLS's go-ahead and the handshake counts for nothing.
    if (answered != Phase::Handshake) {
        // A reply to a command not yet sent (replies sent all at once, a second greeting) would be
        // taken for the answer to the next command, and the session would run on without the server.
        const bool secondGreeting = reply.Code == 220 && (answered == Phase::Helo || answered == Phase::Ehlo);
        if (!m_asked || secondGreeting) {
            EndOutOfTurn(reply);
            return;
        }
        m_asked = false;
    }
    switch (answered) {
    case Phase::Rcpt:
        // One refused address does not stop the message to the others.
        if (reply.IsRefusal())
            m_refused.append({m_recipient, reply.Text});
        else
            ++m_accepted;
        break;
    case Phase::Quit:
        break;
    case Phase::Ehlo:
        if (reply.IsRefusal())
            EndWithError(reply.Text);
        else
            AfterEhlo(reply);
        return;
    case Phase::StartTls:
        if (reply.Code != 220) {
            EndWithError(QStringLiteral("the mail server %1 refused to encrypt the connection (STARTTLS): %2")
                             .arg(m_server, reply.Text));
            return;
        }
        // Whatever came in clear after the go-ahead is no part of the encrypted dialogue.
        m_replies.Reset();
        // The end of the handshake answers now (Winsock1_Encrypted).
        Enter(Phase::Handshake);
        m_asked = true;
        if (const Result<void> started = ComponentCall([this] { Winsock1->StartEncryption(); }); !started)
            EndWithError(started.why());
        return;
    case Phase::Handshake:
        return; // nothing the server says in clear now counts
    case Phase::AuthPlain:
    case Phase::AuthLogin:
    case Phase::AuthLoginUser:
    case Phase::AuthLoginPassword:
        OnLoginReply(reply);
        return;
    default:
        if (reply.IsRefusal()) {
            EndWithError(reply.Text);
            return;
        }
        break;
    }
    if (answered == Phase::EndOfData)
        m_confirmed = true;
    // A further reply in the same arrival answers the command of the step now reached, which has not
    // gone out yet.
    Enter(SmtpSteps::AfterAnswer(answered, m_options.Plain(), m_moreRecipients));
}

void clsSendMail::AfterEhlo(const SmtpReply& reply)
{
    const SmtpSteps::Move move = SmtpSteps::AfterEhlo(SmtpText::ReadEhloReply(reply.Text), m_options,
                                                      Winsock1->IsEncrypted(), m_loggedIn, m_server);
    GoOn(move.next, move.why);
}

void clsSendMail::OnLoginReply(const SmtpReply& reply)
{
    const Phase next = SmtpSteps::AfterLogin(m_phase, reply.Code);
    if (next == Phase::MailFrom)
        m_loggedIn = true;
    GoOn(next, QStringLiteral("the mail server %1 refused the login of MailUser \"%2\": %3")
                   .arg(m_server, m_options.User, reply.Text));
}

void clsSendMail::GoOn(Phase next, const QString& whyNot)
{
    switch (next) {
    case Phase::Idle:
        EndWithError(whyNot);
        break;
    case Phase::StartTls:
        Say(QStringLiteral("STARTTLS") + SmtpText::CRLF, next);
        break;
    case Phase::AuthPlain:
        Say(SmtpText::AuthPlainCommand(m_options.User, m_options.Password), next);
        break;
    case Phase::AuthLogin:
        Say(QStringLiteral("AUTH LOGIN") + SmtpText::CRLF, next);
        break;
    case Phase::AuthLoginUser:
        Say(SmtpText::Base64Line(m_options.User), next);
        break;
    case Phase::AuthLoginPassword:
        Say(SmtpText::Base64Line(m_options.Password), next);
        break;
    default:
        // On to MAIL FROM, which the session's loop sends.
        Enter(next);
        break;
    }
}

void clsSendMail::Say(const QString& text, Phase answer)
{
    Enter(answer);
    if (const Result<void> sent = ComponentCall([&] { Ask(text); }); !sent)
        EndWithError(sent.why());
}

void clsSendMail::Winsock1_Encrypted()
{
    if (Ended())
        return;
    ++m_answers;
    Wake();
    // After STARTTLS the server has forgotten what it was told in clear: introduce again.
    if (m_phase == Phase::Handshake)
        Say(SmtpText::EhloCommand(Winsock1->LocalHostName()), Phase::Ehlo);
}

void clsSendMail::Winsock1_Error(int32_t, const QString& description)
{
    if (Ended())
        return;
    EndWithError(description);
}

void clsSendMail::Winsock1_PeerClosed()
{
    // Without the server's word the message may or may not have been delivered; waiting on for an
    // answer that cannot come would only hold the user up.
    if (!Ended() && m_phase == Phase::EndOfData)
        EndWithError(QStringLiteral("the mail server closed the connection after the message without "
                                    "confirming it, so it may not have been delivered"));
    Wake();
}
