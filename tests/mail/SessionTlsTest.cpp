/*
 * Runs whole mail sessions over TLS against a live aiosmtpd and checks them from several sides:
 * the boxes shown to the user, the commands and messages the server recorded and, in one test, the
 * raw bytes on the connection. The fixture makes its certificates once for the suite and points
 * SSL_CERT_FILE at their authority around each test. Config describes a server and Send runs one
 * session through the fixture's Socket; a failure ends up in Boxes, which has to be cleared before
 * a further session in the same test is judged.
 */
#include "mail/clsSendMail.h"
#include "tests/common/ScriptedSmtpServer.h"
#include "tests/common/TestCertificates.h"
#include "tests/mail/MailPeers.h"
#include "tests/mail/MailTestSupport.h"
#include "tests/mail/TcpTap.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

// Sessions beyond the plain one: aiosmtpd with STARTTLS or TLS from the first byte, a certificate of
// the test's own authority (the only one in the trust store, through SSL_CERT_FILE), and logins.

namespace
{

// One string holds two recipients separated by a comma, so a session has to split it into two RCPT
// TO commands.
const QString kTo = QStringLiteral("ops@example.test, oncall@example.test");
const QString kUser = QStringLiteral("alice");
// The ä makes the character set of the login matter: it is two bytes in UTF-8 and one in Latin-1,
// so a password encoded the wrong way gives different base64 and the login fails.
const QString kPassword = QStringLiteral("s3cret-Pässword");

class TlsSession : public MailSessionTest
{
protected:
    // The certificates are static because the whole suite shares them, and they exist only between
    // these two calls. Tests may read them but must not change them for the tests that follow.
    static void SetUpTestSuite() { Certificates = new TestCertificates; }
    static void TearDownTestSuite()
    {
        delete Certificates;
        Certificates = nullptr;
    }
    void SetUp() override
    {
        MailSessionTest::SetUp();
        ASSERT_TRUE(Certificates->Made()) << Certificates->Error().toStdString();
        // The old value has to be read before the next line overwrites it, as TearDown puts it
        // back.
        m_oldTrust = qgetenv("SSL_CERT_FILE");
        qputenv("SSL_CERT_FILE", Certificates->AuthorityFile().toLocal8Bit());
    }
    void TearDown() override
    {
        // A null value means that the variable was not set at all, so it is removed again; putting
        // back an empty value would leave it defined. This also undoes a test that unset the
        // variable itself.
        if (m_oldTrust.isNull())
            qunsetenv("SSL_CERT_FILE");
        else
            qputenv("SSL_CERT_FILE", m_oldTrust);
        MailSessionTest::TearDown();
    }

    // aiosmtpd encrypting as `tls` says ("starttls", "implicit", or "" for not at all) with the
    // given certificate, and asking alice for her password where `users` holds her.
    static QJsonObject Config(const QString& tls, const TestCertificates::Server& certificate,
                              const QJsonObject& users = {}, const QJsonArray& exclude = {})
    {
        // Keys are left out rather than set to empty values. With an empty `tls` the certificate
        // is ignored too, so a caller can pass one without turning encryption on.
        QJsonObject c;
        if (!tls.isEmpty())
            c = QJsonObject{{"tls", tls}, {"cert", certificate.certificate}, {"key", certificate.key}};
        if (!users.isEmpty())
            c["users"] = users;
        if (!exclude.isEmpty())
            c["auth_exclude"] = exclude;
        return c;
    }

    // Makes a new clsSendMail for each call but reuses the fixture's Socket, so consecutive calls
    // also show that a session leaves the socket fit for the next one.
    void Send(quint16 port, MailSecurity security, const QString& user, const QString& password,
              const QString& host = QStringLiteral("127.0.0.1"), const QString& attachment = {})
    {
        clsSendMail mail(
            Report,
            {.Port = port, .Security = security, .User = user, .Password = password, .WaitLimitSeconds = 20});
        mail.SendEmail(Socket.get(), host, kFrom, kTo, kSubject, kBody, attachment);
        // SendEmail has finished the session when it returns, and the step has to be back at 0
        // whether the message went out or not, so this holds for the failing cases as well.
        EXPECT_EQ(mail.SessionStep, 0);
    }

    QString Helo() const { return Socket->LocalHostName(); }

    static inline TestCertificates* Certificates = nullptr;

private:
    QByteArray m_oldTrust;
};

} // namespace

// Each case is compared at both ends of the same connection: the server's record shows the
// decrypted commands, the tap shows what passed over the network.
TEST_F(TlsSession, TheMessageArrivesEncryptedLoggedInDatedAndNamed)
{
    struct Case {
        const char* name;
        const char* tls; // how the server encrypts
        MailSecurity security;
        QString host;
        QJsonArray exclude;    // login methods the server does not offer
        QString user;          // empty: no login
        const char* mechanism; // the login the server saw
        QByteArray dialogue;   // every command the server took, up to MAIL FROM
    };
    const QByteArray ehlo = "EHLO " + Helo().toLatin1() + "\r\n";
    // The login is a zero byte, the name, another zero byte and the password, encoded as one
    // piece. The zeros are added as characters because a "\0" string literal would count as empty
    // and add nothing.
    const QByteArray plain =
        "AUTH PLAIN " + ('\0' + kUser.toUtf8() + '\0' + kPassword.toUtf8()).toBase64() + "\r\n";
    // Here name and password are encoded separately and sent as lines of their own, each answering
    // a question of the server.
    const QByteArray login =
        "AUTH LOGIN\r\n" + kUser.toUtf8().toBase64() + "\r\n" + kPassword.toUtf8().toBase64() + "\r\n";
    // With STARTTLS the client says EHLO twice, because what the server offered before encryption
    // no longer counts afterwards; with TLS from the first byte once is enough. The second case
    // excludes PLAIN to force AUTH LOGIN, and connects to "localhost" so that the certificate is
    // checked against a name as well as an address.
    const std::vector<Case> cases = {
        {"STARTTLS, AUTH PLAIN",
         "starttls",
         MailSecurity::StartTls,
         "127.0.0.1",
         {},
         kUser,
         "PLAIN",
         ehlo + "STARTTLS\r\n" + ehlo + plain},
        {"STARTTLS by name, AUTH LOGIN only",
         "starttls",
         MailSecurity::StartTls,
         "localhost",
         {"PLAIN"},
         kUser,
         "LOGIN",
         ehlo + "STARTTLS\r\n" + ehlo + login},
        {"STARTTLS, no login",
         "starttls",
         MailSecurity::StartTls,
         "127.0.0.1",
         {},
         {},
         "",
         ehlo + "STARTTLS\r\n" + ehlo},
        {"TLS from the first byte, AUTH PLAIN",
         "implicit",
         MailSecurity::Tls,
         "127.0.0.1",
         {},
         kUser,
         "PLAIN",
         ehlo + plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a user the server is given no users either, so it has nobody to ask a password
        // for.
        const QJsonObject users = c.user.isEmpty() ? QJsonObject{} : QJsonObject{{kUser, kPassword}};
        CapturingSmtpd smtpd(Config(QString::fromLatin1(c.tls), Certificates->Trusted(), users, c.exclude));
        ASSERT_TRUE(smtpd.Started());
        // The client connects to the tap's port, not to the server's. A session sent straight to
        // the server would leave FromClient empty, and the checks for clear text would pass
        // without proving anything.
        TcpTap tap(smtpd.Port());
        Boxes.clear();
        const QDateTime sent = QDateTime::currentDateTime();
        Send(tap.Port(), c.security, c.user, c.user.isEmpty() ? QString() : kPassword, c.host);
        // A box means that the session failed, so the test stops here with its text instead of
        // failing later on a missing message. first() is evaluated only when the list is not
        // empty.
        ASSERT_TRUE(Boxes.isEmpty()) << Boxes.first().prompt.toStdString();
        ASSERT_EQ(smtpd.MessageCount(), 1);
        const QJsonObject m = smtpd.Message(1);
        EXPECT_TRUE(m["tls"].toString().startsWith("TLSv1.")) << m["tls"].toString().toStdString();
        EXPECT_EQ(m["login"].toString(), c.user);
        const std::string logins = Sandbox::ReadAll(smtpd.Folder() + "/auth.log").toStdString();
        // The whole log is compared, so exactly one successful login is allowed, such as "PLAIN
        // alice ok", and none at all in the case without a user.
        EXPECT_EQ(logins, *c.mechanism == '\0' ? std::string() : std::string(c.mechanism) + " alice ok\n");

        // What the server read, once decrypted: the dialogue, then the plain steps.
        const QByteArray wire = smtpd.Wire();
        // The prefix is matched to its full length and the next check starts right behind it, so
        // an extra command between login and MAIL FROM would be noticed.
        EXPECT_EQ(wire.left(c.dialogue.size()).toStdString(), c.dialogue.toStdString());
        EXPECT_TRUE(wire.mid(c.dialogue.size())
                        .startsWith("MAIL FROM: <monitor@example.test>\r\nRCPT TO: <ops@example.test>\r\n"
                                    "RCPT TO: <oncall@example.test>\r\nDATA\r\n"));
        EXPECT_TRUE(wire.endsWith("\r\n.\r\nQUIT\r\n"));
        // What crossed the network: nothing of the login, the addresses or the message in clear.
        EXPECT_FALSE(tap.FromClient.contains(kUser.toUtf8().toBase64()));
        // "AUTH PLAIN " is 11 characters long, so this takes the first 20 characters of the
        // base64, which cover the name and the start of the password. The check above cannot stand
        // in for it: the leading zero byte shifts the encoding, so the name's own base64 does not
        // occur in it.
        EXPECT_FALSE(tap.FromClient.contains(plain.mid(11, 20)));
        EXPECT_FALSE(tap.FromClient.contains("MAIL FROM"));
        EXPECT_FALSE(tap.FromClient.contains("Attention!"));

        // The headers mail services require, after the four of the plain message.
        EXPECT_EQ(HeaderNames(m), QStringList({"From", "To", "Subject", "X-Mailer", "Date", "Message-ID"}));
        const QDateTime date = QDateTime::fromString(Header(m, "Date"), Qt::RFC2822Date);
        ASSERT_TRUE(date.isValid()) << Header(m, "Date").toStdString();
        // The two minutes leave room for a slow run, yet a Date written with the wrong time zone
        // offset would be at least a quarter of an hour out.
        EXPECT_LE(std::abs(date.secsTo(sent)), 120) << Header(m, "Date").toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^<[0-9a-f]{32}\\.tavisent@example\\.test>$"))
                        .match(Header(m, "Message-ID"))
                        .hasMatch())
            << Header(m, "Message-ID").toStdString();
        EXPECT_TRUE(m["defects"].toArray().isEmpty());
        // The body is compared as Latin-1 bytes, with the one line end that sending adds after the
        // text.
        EXPECT_EQ(QByteArray::fromBase64(m["body_b64"].toString().toLatin1()), kBody.toLatin1() + "\r\n");
    }
}

TEST_F(TlsSession, EachMessageHasAnIdentifierOfItsOwn)
{
    CapturingSmtpd smtpd(Config("implicit", Certificates->Trusted()));
    ASSERT_TRUE(smtpd.Started());
    // The two messages are alike and follow each other closely, so an identifier made from their
    // content or from the time in seconds could repeat.
    Send(smtpd.Port(), MailSecurity::Tls, {}, {});
    Send(smtpd.Port(), MailSecurity::Tls, {}, {});
    ASSERT_EQ(smtpd.MessageCount(), 2);
    EXPECT_NE(Header(smtpd.Message(1), "Message-ID"), Header(smtpd.Message(2), "Message-ID"));
}

TEST_F(TlsSession, AnAttachmentCrossesTheEncryptedConnectionByteForByte)
{
    CapturingSmtpd smtpd(Config("starttls", Certificates->Trusted(), QJsonObject{{kUser, kPassword}}));
    ASSERT_TRUE(smtpd.Started());
    // Random bytes bring in zeros, line ends and dots, which a mail dialogue could mangle. The
    // length of 3,145,729 leaves a remainder of 1 when divided by 3, so a base64 form of it has to
    // end in padding.
    QByteArray bytes(3 * 1024 * 1024 + 1, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    const QString path = Box.Root() + QStringLiteral("/report.bin");
    Sandbox::WriteAll(path, bytes);
    Send(smtpd.Port(), MailSecurity::StartTls, kUser, kPassword, QStringLiteral("127.0.0.1"), path);
    ASSERT_TRUE(Boxes.isEmpty()) << Boxes.first().prompt.toStdString();
    ASSERT_EQ(smtpd.MessageCount(), 1);
    EXPECT_EQ(smtpd.Attachment(1), bytes);
}

// Each failure must give exactly one box, leave the socket closed and deliver nothing. The
// recorded dialogue also shows how far the session got, above all that no password went out before
// the connection was encrypted and trusted.
TEST_F(TlsSession, WhatKeepsTheMessageFromGoingOutIsNamed)
{
    struct Case {
        const char* name;
        QJsonObject config;
        MailSecurity security;
        QString password;
        QString box;         // the start of the one box; %1 stands for the server's port
        QByteArray dialogue; // every command the server took, decrypted
    };
    const QByteArray ehlo = "EHLO " + Helo().toLatin1() + "\r\n";
    const QJsonObject alice{{kUser, kPassword}};
    // After a refused login, or where STARTTLS is missing, the client still says QUIT, because the
    // connection works. After a rejected certificate it does not: the dialogue ends at STARTTLS,
    // or is empty where TLS comes first. The guessed login gives its length, 12 bytes for two
    // zeros and two words of five letters, because it would otherwise end at its first zero.
    const std::vector<Case> cases = {
        {"wrong password", Config("starttls", Certificates->Trusted(), alice), MailSecurity::StartTls,
         QStringLiteral("guess"),
         "Email Sending Error: the mail server 127.0.0.1 refused the login of MailUser \"alice\": 535 5.7.8 "
         "Authentication credentials invalid",
         ehlo + "STARTTLS\r\n" + ehlo + "AUTH PLAIN " + QByteArray("\0alice\0guess", 12).toBase64() +
             "\r\nQUIT\r\n"},
        {"no STARTTLS offered", Config("", Certificates->Trusted(), alice), MailSecurity::StartTls, kPassword,
         "Email Sending Error: the mail server 127.0.0.1 port %1 does not offer STARTTLS, which MailSecurity "
         "starttls asks for, so the message was not sent unencrypted",
         ehlo + "QUIT\r\n"},
        {"untrusted certificate after STARTTLS", Config("starttls", Certificates->Untrusted(), alice),
         MailSecurity::StartTls, kPassword,
         "Email Sending Error: The certificate of 127.0.0.1 port %1 is not trusted: ", ehlo + "STARTTLS\r\n"},
        {"certificate for another name", Config("implicit", Certificates->OtherName(), alice),
         MailSecurity::Tls, kPassword,
         "Email Sending Error: The certificate of 127.0.0.1 port %1 is not trusted: The host name did not "
         "match any of the valid hosts for this certificate",
         ""},
        {"untrusted certificate from the first byte", Config("implicit", Certificates->Untrusted(), alice),
         MailSecurity::Tls, kPassword,
         "Email Sending Error: The certificate of 127.0.0.1 port %1 is not trusted: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturingSmtpd smtpd(c.config);
        ASSERT_TRUE(smtpd.Started());
        Boxes.clear();
        Send(smtpd.Port(), c.security, kUser, c.password);
        ASSERT_EQ(Boxes.size(), 1);
        // The text for the wrong password names no port, and arg() on a string without a place
        // marker prints a warning, so it is called only where %1 occurs.
        const QString box = c.box.contains("%1") ? c.box.arg(smtpd.Port()) : c.box;
        EXPECT_TRUE(Boxes[0].prompt.startsWith(box)) << Boxes[0].prompt.toStdString();
        EXPECT_EQ(Boxes[0].icon, MailIcon::None);
        EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
        // A connection whose first handshake failed never reached the SMTP server proper.
        if (c.dialogue.isEmpty())
            QTest::qWait(300);
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return smtpd.EndedConnections() == 1; }, 5000));
        // The record is read only after the wait, because the server may still be noting the last
        // command when Send returns. For an empty dialogue there is no event to wait for, so a
        // fixed pause gives a stray command time to show up.
        EXPECT_EQ(smtpd.Wire().toStdString(), c.dialogue.toStdString());
        EXPECT_EQ(smtpd.MessageCount(), 0);
    }
}

TEST_F(TlsSession, ALoginWithoutSecurityIsRefusedBeforeConnecting)
{
    ScriptedSmtpServer server;
    Send(server.Port(), MailSecurity::None, kUser, kPassword);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0].prompt,
              "Email Sending Error: a login is set (MailUser \"alice\"), but MailSecurity is none: the "
              "password is only sent over an encrypted connection, so set MailSecurity to starttls or tls; "
              "nothing was sent");
    // The pause gives a connection time to be counted, so zero means that none was made and not
    // that it was missed.
    QTest::qWait(200);
    EXPECT_EQ(server.Connections, 0);
}

TEST_F(TlsSession, AfterAnEncryptedSessionTheSameSocketSpeaksThePlainDialogueAgain)
{
    CapturingSmtpd smtpd(Config("implicit", Certificates->Trusted()));
    ASSERT_TRUE(smtpd.Started());
    Send(smtpd.Port(), MailSecurity::Tls, {}, {});
    ASSERT_EQ(smtpd.MessageCount(), 1);

    ScriptedSmtpServer plain;
    // Security is left at its default here. The expected dialogue is then the plain one, with HELO
    // in place of EHLO and without the two added headers, so nothing of the encrypted session may
    // linger in the socket.
    clsSendMail mail(Report, {.Port = plain.Port(), .WaitLimitSeconds = 5});
    mail.SendEmail(Socket.get(), "127.0.0.1", kFrom, "r1@example.test", kSubject, kBody);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(plain.Commands,
              (QList<QByteArray>{("HELO " + Helo()).toLatin1(), "MAIL FROM: <monitor@example.test>",
                                 "RCPT TO: <r1@example.test>", "DATA", ".", "QUIT"}));
    EXPECT_FALSE(plain.Data.contains("Date:"));
    EXPECT_FALSE(plain.Data.contains("Message-ID:"));
}

TEST_F(TlsSession, WithoutAStoreOfItsOwnTheSystemsTrustStoreDecides)
{
    // The system's store does not know the test's authority, so its server is not trusted.
    qunsetenv("SSL_CERT_FILE");
    // The certificate is the one the other tests accept, so the missing trust store is all that
    // can turn success into refusal.
    CapturingSmtpd smtpd(Config("implicit", Certificates->Trusted()));
    ASSERT_TRUE(smtpd.Started());
    Send(smtpd.Port(), MailSecurity::Tls, {}, {});
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].prompt.startsWith(
        QStringLiteral("Email Sending Error: The certificate of 127.0.0.1 port %1 is not trusted: ")
            .arg(smtpd.Port())))
        << Boxes[0].prompt.toStdString();
    EXPECT_EQ(smtpd.MessageCount(), 0);
}
