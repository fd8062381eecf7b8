#pragma once

#include "mail/MailOptions.h"
#include "mail/MailReport.h"
#include "mail/SmtpReply.h"
#include "mail/SmtpSteps.h"
#include "platform/core/Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class IWinsock;
class QEventLoop;

// The SMTP client that sends one message per session over a socket the caller lends it. The
// session moves on one step per complete reply (SmtpSteps). A refusal (4xx or 5xx) of the greeting, HELO,
// MAIL, DATA or the message ends the session at once; a refused recipient only drops that recipient. Beyond
// the plain session (MailOptions::Plain), step 1 is a longer exchange: EHLO, STARTTLS and EHLO again where
// asked, and the login where a user is set; then the plain steps follow.
class clsSendMail
{
public:
    // Every failure of a session goes to `report`. The default options give the plain session on
    // port 25 with at most 50 s for each answer; tests point a session at a server of their own and
    // shorten the wait.
    explicit clsSendMail(MailReporter report, MailOptions options = {});
    ~clsSendMail();
    clsSendMail(const clsSendMail&) = delete;
    clsSendMail& operator=(const clsSendMail&) = delete;

    // Runs one whole session and returns when it has ended, delivered or not; how it failed is shown
    // to the user once, when it has ended. A socket that another session still holds is left alone:
    // nothing is sent.
    void SendEmail(IWinsock* Wnsk, const QString& strMailServer, const QString& strFrom, const QString& strTo,
                   const QString& strSubject, const QString& strBody, const QString& strAttachment = {});

    // Shows a failure that kept a session from starting (no socket component, say) in the same box
    // as a failure of the session itself.
    void ShowSendingError(const QString& reason);

    // Whether the server took the message in the last session (some recipients may have been refused).
    bool MessageTaken() const { return m_confirmed; }

    // Whether a session is running on this socket right now.
    static bool SocketInUse(const IWinsock* socket);

    // The attachment's name: what follows the path's last backslash, or the whole path.
    static QString GetFileName(const QString& path);

    // The dialogue step the session stands at, 0 (connect) to 7 (QUIT answered), as its phase gives
    // it; 0 between sessions.
    int16_t SessionStep = 0;

    // Unsent bytes the socket may hold before the attachment waits for it to drain.
    static constexpr int64_t kSendQueueBound = 64 * 1024;

private:
    using Phase = SmtpSteps::Phase;
    struct Message {
        QString server, from, subject, body, attachment;
    };
    // What the person is told of a session that failed, once, when it has ended.
    struct Failure {
        QString text;
        MailIcon icon = MailIcon::None;
        QString title;
    };
    // The box of every failure but the time-out: "Email Sending Error: " and the reason.
    static Failure SendingError(const QString& reason);

    // Whether the call can make a session, or why not.
    Result<void> CheckSession(const IWinsock* socket, const QString& server, const QString& from,
                              const QString& to) const;
    void RunSession(const Message& m);
    void Tell(const Failure& failure);

    // The session's one state: the phase, and with it SessionStep.
    void Enter(Phase phase);
    void PerformStep(const Message& m);
    void SendText(const QString& text);
    void SendMessageText(const Message& m);
    bool SendAttachment(const QString& strAttachment);
    bool HandOverLine(const QByteArray& line);
    // How a wait ended: what it waited for came, the limit passed, or the program is quitting.
    enum class WaitEnd { Done, TimedOut, Quitting };
    WaitEnd WaitUntil(const std::function<bool()>& finished);
    void WaitForAnswer();
    void Wake();
    void OnReply(const SmtpReply& reply);
    // The answer to EHLO: encrypt, log in, or go on to MAIL FROM.
    void AfterEhlo(const SmtpReply& reply);
    void OnLoginReply(const SmtpReply& reply);
    // Sends the command of the longer exchange that `next` awaits, or goes on to MAIL FROM; Idle ends
    // the session for `whyNot`.
    void GoOn(Phase next, const QString& whyNot);
    // Sends a command from an event handler; a socket that refuses it ends the session.
    void Say(const QString& text, Phase answer);
    // Sends a command whose reply comes next.
    void Ask(const QString& text);
    // A reply that came before its command was sent: the server is not following the dialogue.
    void EndOutOfTurn(const SmtpReply& reply);
    void EndWithError(const QString& description);
    // Says goodbye without waiting for the answer and closes.
    void Abandon();
    void EndWithTimeout();
    void EndQuietly();
    bool Ended() const { return m_phase == Phase::Idle; }

    void Winsock1_DataArrival(int32_t bytesTotal);
    void Winsock1_Error(int32_t number, const QString& description);
    void Winsock1_PeerClosed();
    void Winsock1_Encrypted();

    IWinsock* Winsock1 = nullptr;
    MailReporter m_report;
    MailOptions m_options;
    QString m_working;
    QString m_rebuilt;
    SmtpReplyCounter m_replies;
    Phase m_phase = Phase::Idle;
    bool m_asked = false;          // the phase's command (or the connection, for the greeting) went out
    bool m_moreRecipients = false; // a further RCPT follows the one last sent
    std::optional<Failure> m_failure;
    QString m_recipient;                      // the address of the RCPT command last sent
    QList<QPair<QString, QString>> m_refused; // address and the server's reply
    int m_accepted = 0;                       // recipients the server took
    bool m_confirmed = false;                 // the server took the message
    bool m_loggedIn = false;
    QString m_server;       // the server's name, for the texts of failures
    uint64_t m_answers = 0; // every reply and handshake, so each wait of a longer exchange has its limit
    QEventLoop* m_loop = nullptr;
    bool m_draining = false;
    bool m_progressed = false;
};
