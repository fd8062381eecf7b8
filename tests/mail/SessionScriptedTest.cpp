#include "mail/clsSendMail.h"
#include "tests/common/ScriptedSmtpServer.h"
#include "tests/mail/MailPeers.h"
#include "tests/mail/MailTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{

using Action = ScriptedSmtpServer::Action;
using Turn = ScriptedSmtpServer::Turn;

// Every reply split in two pieces that arrive apart.
Turn splitTurn(const QByteArray& line)
{
    const QByteArray whole = ScriptedSmtpServer::StandardTurn(line).pieces.first();
    return {Action::Reply, {whole.left(2), whole.mid(2)}};
}

QList<QByteArray> standardCommands(const QString& helo, int recipients)
{
    QList<QByteArray> c{("HELO " + helo).toLatin1(), "MAIL FROM: <monitor@example.test>"};
    for (int i = 1; i <= recipients; ++i)
        c << QByteArray("RCPT TO: <r") + QByteArray::number(i) + "@example.test>";
    c << "DATA"
      << "."
      << "QUIT";
    return c;
}

class ScriptedSession : public MailSessionTest
{
protected:
    void Send(const QString& to, const QString& attachment = {}, int limitSeconds = 2)
    {
        clsSendMail mail(Report, {.Port = server.Port(), .WaitLimitSeconds = limitSeconds});
        QElapsedTimer t;
        t.start();
        mail.SendEmail(Socket.get(), QStringLiteral("127.0.0.1"), kFrom, to, kSubject, kBody, attachment);
        ElapsedMs = t.elapsed();
        EXPECT_EQ(mail.SessionStep, 0);
    }
    ScriptedSmtpServer server;
    qint64 ElapsedMs = 0;
};

} // namespace

TEST_F(ScriptedSession, ThePlainDialogueAndTheMessageOnTheWire)
{
    Send(QStringLiteral(" r1@example.test, r2@example.test ,r3@example.test"));
    EXPECT_EQ(server.Commands, standardCommands(Socket->LocalHostName(), 3));
    EXPECT_TRUE(server.Early.isEmpty()) << server.Early.join(' ').toStdString();
    EXPECT_EQ(server.Data.toStdString(), "From: \"monitor@example.test\" <monitor@example.test>\r\n"
                                         "To: r1@example.test,r2@example.test ,r3@example.test\r\n"
                                         "Subject: Message Subject:   Web Alert\r\n"
                                         "X-Mailer: Tavisent clsSendMail 1.0 - Tavisent\r\n"
                                         "\r\n" +
                                             kBody.toStdString() + "\r\n.\r\n");
    EXPECT_TRUE(Boxes.isEmpty());
}

TEST_F(ScriptedSession, BlankRecipientsMakeNoConnection)
{
    Send(QStringLiteral("   "));
    QTest::qWait(200);
    EXPECT_EQ(server.Connections, 0);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
}

TEST_F(ScriptedSession, RepliesInPiecesMoveTheSessionOnOnceEach)
{
    server.Greeting = {Action::Reply, {"220-scripted.test first\r\n", "220-sec", "ond\r\n22", "0 ready\r\n"}};
    server.OnCommand = [](const QByteArray& line) {
        if (line.startsWith("HELO"))
            return Turn{Action::Reply, {"250-scripted.test\r\n", "250-SIZE 1000", "\r\n250 HELP\r\n"}};
        return splitTurn(line);
    };
    Send(QStringLiteral("r1@example.test,r2@example.test"));
    EXPECT_TRUE(server.Early.isEmpty())
        << "commands ahead of the server: " << server.Early.join(" | ").toStdString();
    EXPECT_EQ(server.Commands, standardCommands(Socket->LocalHostName(), 2));
    EXPECT_TRUE(server.DataComplete);
    EXPECT_TRUE(Boxes.isEmpty());
}

// A server that does not keep to the dialogue: its replies come before the commands they would
// answer. Nothing after the reply out of turn is sent, and the box names the server and the step.
struct OutOfTurnCase {
    const char* name;
    QByteArray greeting;
    std::function<Turn(const QByteArray&)> onCommand; // empty: the standard replies
    QList<QByteArray> commands;                       // what the server got, QUIT aside
    const char* step;
};

class OutOfTurn : public ScriptedSession, public ::testing::WithParamInterface<OutOfTurnCase>
{
};

TEST_P(OutOfTurn, EndsTheSessionWithABoxNamingTheServerAndTheStep)
{
    const OutOfTurnCase& c = GetParam();
    server.Greeting = {Action::Reply, {c.greeting}};
    if (c.onCommand)
        server.OnCommand = c.onCommand;
    Send(QStringLiteral("r1@example.test"));
    QList<QByteArray> got = server.Commands;
    got.removeAll("QUIT");
    QList<QByteArray> expected = c.commands;
    for (QByteArray& line : expected)
        line.replace("<helo>", Socket->LocalHostName().toLatin1());
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(server.DataComplete);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].prompt.startsWith("Email Sending Error: the mail server 127.0.0.1 does not keep to "
                                           "the mail dialogue: at the " +
                                           QString::fromLatin1(c.step) + " step"))
        << Boxes[0].prompt.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Replies, OutOfTurn,
    ::testing::Values(
        OutOfTurnCase{"AllAtOnceAfterTheGreeting",
                      "220 scripted.test\r\n250 hello\r\n250 sender\r\n250 recipient\r\n354 go on\r\n"
                      "250 queued\r\n221 bye\r\n",
                      {},
                      {},
                      "HELO"},
        OutOfTurnCase{"TheGreetingTwice", "220 scripted.test\r\n220 scripted.test\r\n", {}, {}, "HELO"},
        OutOfTurnCase{"TheGreetingTwiceApart",
                      "220 scripted.test\r\n",
                      [](const QByteArray& line) {
                          if (line.startsWith("HELO"))
                              return Turn{Action::Reply, {"220 scripted.test again\r\n"}};
                          return ScriptedSmtpServer::StandardTurn(line);
                      },
                      {"HELO <helo>"},
                      "HELO"},
        OutOfTurnCase{
            "AheadOfTheMessageData",
            "220 scripted.test\r\n",
            [](const QByteArray& line) {
                if (line == "DATA")
                    return Turn{Action::Reply, {"354 go on\r\n250 queued before the end\r\n"}};
                return ScriptedSmtpServer::StandardTurn(line);
            },
            {"HELO <helo>", "MAIL FROM: <monitor@example.test>", "RCPT TO: <r1@example.test>", "DATA"},
            "message"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedSession, SilenceEndsTheSessionAtTheWaitLimit)
{
    struct Case {
        const char* where;
        bool silentGreeting;
        QByteArray silentAfter;
    };
    for (const Case& c : {Case{"greeting", true, {}}, Case{"after MAIL", false, "MAIL"}}) {
        ScriptedSmtpServer quiet;
        if (c.silentGreeting)
            quiet.Greeting = {Action::Silent, {}};
        const QByteArray after = c.silentAfter;
        quiet.OnCommand = [after](const QByteArray& line) {
            if (!after.isEmpty() && line.startsWith(after))
                return Turn{Action::Silent, {}};
            return ScriptedSmtpServer::StandardTurn(line);
        };
        Boxes.clear();
        clsSendMail mail(Report, {.Port = quiet.Port(), .WaitLimitSeconds = 1});
        QElapsedTimer t;
        t.start();
        mail.SendEmail(Socket.get(), "127.0.0.1", kFrom, "r1@example.test", kSubject, kBody);
        const qint64 ms = t.elapsed();
        ASSERT_EQ(Boxes.size(), 1) << c.where;
        EXPECT_EQ(Boxes[0].prompt, kTimeoutText);
        EXPECT_EQ(Boxes[0].icon, MailIcon::Information);
        EXPECT_EQ(Boxes[0].title, "Error!");
        // one second counted in rounded seconds: more than 1, at most 2.5 (with room for a busy machine)
        EXPECT_GE(ms, 1000) << c.where;
        EXPECT_LT(ms, 5000) << c.where;
        EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
        EXPECT_EQ(mail.SessionStep, 0);
        EXPECT_FALSE(quiet.Commands.contains("DATA"));
    }
}

TEST_F(ScriptedSession, AServerThatHangsUpWithoutAnswerIsWaitedForUntilTheLimit)
{
    server.OnCommand = [](const QByteArray& line) {
        if (line.startsWith("RCPT"))
            return Turn{Action::Close, {}};
        return ScriptedSmtpServer::StandardTurn(line);
    };
    Send(QStringLiteral("r1@example.test"), {}, 1);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0].prompt, kTimeoutText);
    EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
    EXPECT_FALSE(server.Commands.contains("DATA"));
}

TEST_F(ScriptedSession, AResetEndsTheSessionAtOnceWithTheSocketsWords)
{
    server.OnCommand = [](const QByteArray& line) {
        if (line.startsWith("MAIL"))
            return Turn{Action::Reset, {}};
        return ScriptedSmtpServer::StandardTurn(line);
    };
    // A wait limit far above the bound below: the session ends on the reset, long before the limit,
    // with room for a busy machine.
    Send(QStringLiteral("r1@example.test"), {}, 60);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].prompt.startsWith(
        QStringLiteral("Email Sending Error: Connection reset: 127.0.0.1 port %1").arg(server.Port())))
        << Boxes[0].prompt.toStdString();
    EXPECT_EQ(Boxes[0].icon, MailIcon::None);
    EXPECT_TRUE(Boxes[0].title.isEmpty()); // the program's own title
    EXPECT_LT(ElapsedMs, 15000);
    EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
}

namespace
{
// A server that refuses one command, or hangs up after the message, and what the person and the
// server see of it.
struct RefusalCase {
    const char* name;
    QByteArray greeting; // empty: the standard one
    std::function<Turn(const QByteArray&)> onCommand;
    QString to;
    QString box;                // the one box shown
    QList<QByteArray> commands; // every command the server saw, in order
    bool messageArrived;        // the data ended with CRLF "." CRLF
    bool endsNormally = false;  // QUIT answered: the server, not the session, hangs up
};

Turn refuse(const QByteArray& verb, const QByteArray& reply, const QByteArray& line)
{
    if (line.startsWith(verb))
        return {Action::Reply, {reply}};
    return ScriptedSmtpServer::StandardTurn(line);
}

std::vector<RefusalCase> refusalCases(const QString& helo)
{
    const QByteArray heloLine = ("HELO " + helo).toLatin1();
    const QByteArray from = "MAIL FROM: <monitor@example.test>";
    const QByteArray r1 = "RCPT TO: <r1@example.test>", r2 = "RCPT TO: <r2@example.test>";
    const QString two = QStringLiteral("r1@example.test, r2@example.test");
    return {
        {"greeting refused",
         "554 5.3.2 no service here\r\n",
         &ScriptedSmtpServer::StandardTurn,
         two,
         "Email Sending Error: 554 5.3.2 no service here",
         {"QUIT"},
         false},
        {"HELO refused",
         {},
         [](const QByteArray& l) { return refuse("HELO", "501 5.5.4 Invalid domain name\r\n", l); },
         two,
         "Email Sending Error: 501 5.5.4 Invalid domain name",
         {heloLine, "QUIT"},
         false},
        {"sender refused, two lines",
         {},
         [](const QByteArray& l) {
             return refuse("MAIL",
                           "553-5.7.1 <monitor@example.test>: Sender address rejected\r\n"
                           "553 5.7.1 not owned by you\r\n",
                           l);
         },
         two,
         "Email Sending Error: 553-5.7.1 <monitor@example.test>: Sender address rejected\r\n"
         "553 5.7.1 not owned by you",
         {heloLine, from, "QUIT"},
         false},
        {"sender put off",
         {},
         [](const QByteArray& l) { return refuse("MAIL", "451 4.3.0 try again later\r\n", l); },
         two,
         "Email Sending Error: 451 4.3.0 try again later",
         {heloLine, from, "QUIT"},
         false},
        {"one of two recipients refused",
         {},
         [r2](const QByteArray& l) {
             return l == r2 ? Turn{Action::Reply, {"550 5.1.1 <r2@example.test>: no such user\r\n"}}
                            : ScriptedSmtpServer::StandardTurn(l);
         },
         two,
         "Email Sending Error: the mail server refused these recipients; the message went to the others "
         "only:\r\n<r2@example.test>: 550 5.1.1 <r2@example.test>: no such user",
         {heloLine, from, r1, r2, "DATA", ".", "QUIT"},
         true,
         true},
        {"every recipient refused",
         {},
         [r1](const QByteArray& l) {
             if (l == r1)
                 return Turn{Action::Reply, {"550 5.1.1 no such user\r\n"}};
             return refuse("RCPT", "450 4.2.0 mailbox busy\r\n", l);
         },
         two,
         "Email Sending Error: the mail server refused every recipient, so the message was not sent:\r\n"
         "<r1@example.test>: 550 5.1.1 no such user\r\n<r2@example.test>: 450 4.2.0 mailbox busy",
         {heloLine, from, r1, r2, "QUIT"},
         false},
        {"closing down at a recipient",
         {},
         [](const QByteArray& l) { return refuse("RCPT", "421 4.3.2 Service shutting down\r\n", l); },
         two,
         "Email Sending Error: 421 4.3.2 Service shutting down",
         {heloLine, from, r1, "QUIT"},
         false},
        {"DATA refused",
         {},
         [](const QByteArray& l) { return refuse("DATA", "554 5.5.1 Error: no valid recipients\r\n", l); },
         two,
         "Email Sending Error: 554 5.5.1 Error: no valid recipients",
         {heloLine, from, r1, r2, "DATA", "QUIT"},
         false},
        {"message refused",
         {},
         [](const QByteArray& l) {
             return l == "." ? Turn{Action::Reply, {"552 5.3.4 Message size exceeds fixed limit\r\n"}}
                             : ScriptedSmtpServer::StandardTurn(l);
         },
         two,
         "Email Sending Error: 552 5.3.4 Message size exceeds fixed limit",
         {heloLine, from, r1, r2, "DATA", ".", "QUIT"},
         true},
        {"hang-up after the message",
         {},
         [](const QByteArray& l) {
             return l == "." ? Turn{Action::Close, {}} : ScriptedSmtpServer::StandardTurn(l);
         },
         two,
         "Email Sending Error: the mail server closed the connection after the message without confirming "
         "it, so it may not have been delivered",
         {heloLine, from, r1, r2, "DATA", "."},
         true},
    };
}
} // namespace

TEST_F(ScriptedSession, ARefusalEndsTheSessionAtOnceWithTheServersWords)
{
    for (const RefusalCase& c : refusalCases(Socket->LocalHostName())) {
        SCOPED_TRACE(c.name);
        ScriptedSmtpServer refusing;
        if (!c.greeting.isEmpty())
            refusing.Greeting = {Action::Reply, {c.greeting}};
        refusing.OnCommand = c.onCommand;
        Boxes.clear();
        // A limit far above the bound below: each of these ends on the server's word, not the limit.
        clsSendMail mail(Report, {.Port = refusing.Port(), .WaitLimitSeconds = 60});
        QElapsedTimer t;
        t.start();
        mail.SendEmail(Socket.get(), "127.0.0.1", kFrom, c.to, kSubject, kBody);
        EXPECT_LT(t.elapsed(), 15000);
        EXPECT_EQ(mail.SessionStep, 0);
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_EQ(Boxes[0].prompt, c.box);
        EXPECT_EQ(Boxes[0].icon, MailIcon::None);
        EXPECT_TRUE(Boxes[0].title.isEmpty()); // the program's own title
        // The server sees the connection end and nothing after what the table says.
        if (c.endsNormally) {
            QTest::qWait(200);
        } else {
            EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
            ASSERT_TRUE(QTest::qWaitFor([&] { return refusing.ConnectionEnded; }, 5000));
        }
        EXPECT_EQ(refusing.Commands, c.commands);
        EXPECT_TRUE(refusing.Early.isEmpty()) << refusing.Early.join(" | ").toStdString();
        EXPECT_EQ(refusing.DataComplete, c.messageArrived);
        if (c.messageArrived) {
            EXPECT_TRUE(refusing.Data.startsWith("From: \"monitor@example.test\" <monitor@example.test>\r\n"
                                                 "To: r1@example.test,r2@example.test\r\n"));
        }
    }
}

TEST_F(ScriptedSession, ALineBreakInASettingIsRefusedBeforeAnythingIsSent)
{
    struct Case {
        QString server, from, to, box;
    };
    const QString ok = QStringLiteral("r1@example.test");
    const std::vector<Case> cases = {
        {"127.0.0.1\r\n", kFrom, ok,
         "Email Sending Error: the Mail Server setting \"127.0.0.1<CR><LF>\" holds a carriage return (CR), "
         "which would end the mail server's command early and pass the rest as commands of its own; "
         "nothing was sent"},
        {"127.0.0.1", "monitor@example.test>\r\nRCPT TO: <eve@evil.test", ok,
         "Email Sending Error: the Sender setting \"monitor@example.test><CR><LF>RCPT TO: <eve@evil.test\" "
         "holds a carriage return (CR), which would end the mail server's command early and pass the rest "
         "as commands of its own; nothing was sent"},
        {"127.0.0.1", kFrom, "r1@example.test,r2@example.test>\nBcc: eve@evil.test",
         "Email Sending Error: the E-Mail Addresses entry \"r2@example.test><LF>Bcc: eve@evil.test\" holds "
         "a line feed (LF), which would end the mail server's command early and pass the rest as commands "
         "of its own; nothing was sent"},
        {"127.0.0.1", kFrom, QStringLiteral("r1@example.test") + QChar(0) + "x",
         "Email Sending Error: the E-Mail Addresses entry \"r1@example.test<NUL>x\" holds a NUL character, "
         "which would end the mail server's command early and pass the rest as commands of its own; "
         "nothing was sent"},
    };
    for (const Case& c : cases) {
        Boxes.clear();
        clsSendMail mail(Report, {.Port = server.Port(), .WaitLimitSeconds = 2});
        mail.SendEmail(Socket.get(), c.server, c.from, c.to, kSubject, kBody);
        ASSERT_EQ(Boxes.size(), 1) << c.box.toStdString();
        EXPECT_EQ(Boxes[0].prompt, c.box);
        EXPECT_EQ(Boxes[0].icon, MailIcon::None);
        EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
    }
    QTest::qWait(300);
    EXPECT_EQ(server.Connections, 0);
    EXPECT_TRUE(server.Commands.isEmpty());
}

namespace
{
// The longest the system resolver may take to give up on a name when no name server answers at
// all: every try on every server, for the name itself and again with each search domain (glibc
// asks DNS even for .invalid names; its defaults are 5 s and 2 tries).
int resolverGiveUpSeconds()
{
    int servers = 0, timeout = 5, attempts = 2, domains = 0;
    QFile conf(QStringLiteral("/etc/resolv.conf"));
    if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& line : conf.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.first() == "nameserver")
                ++servers;
            else if (words.first() == "search" || words.first() == "domain")
                domains = int(words.size()) - 1;
            else if (words.first() == "options")
                for (const QByteArray& w : words) {
                    if (w.startsWith("timeout:"))
                        timeout = std::clamp(w.mid(8).toInt(), 1, 30);
                    else if (w.startsWith("attempts:"))
                        attempts = std::clamp(w.mid(9).toInt(), 1, 5);
                }
        }
    }
    return timeout * attempts * std::clamp(servers, 1, 3) * (1 + domains);
}
} // namespace

// Slow where no name server answers: the name's lookup then takes the resolver's whole time-out.
TEST_F(ScriptedSession, UnreachableServersEndWithTheSocketsDescription)
{
    struct Case {
        QString server;
        int32_t port;
        int32_t limitSeconds;
        QString words;
    };
    const quint16 closed = FreePort();
    // The wait for the name must outlast the resolver, or a machine without DNS sees a time-out.
    const int32_t lookupLimit = std::max(40, resolverGiveUpSeconds() + 10);
    const std::vector<Case> cases = {
        {"127.0.0.1", closed, 5,
         QStringLiteral(
             "Email Sending Error: Connection refused: nothing accepts connections on 127.0.0.1 port %1")
             .arg(closed)},
        {"no-such-host.invalid", 25, lookupLimit,
         "Email Sending Error: Host not found: no address is known for the name \"no-such-host.invalid\""},
        {"", 25, 5, "Email Sending Error: Host not found: no server name was given"},
    };
    for (const Case& c : cases) {
        Boxes.clear();
        clsSendMail mail(Report, {.Port = c.port, .WaitLimitSeconds = c.limitSeconds});
        mail.SendEmail(Socket.get(), c.server, kFrom, "r1@example.test", kSubject, kBody);
        ASSERT_EQ(Boxes.size(), 1) << c.server.toStdString();
        EXPECT_TRUE(Boxes[0].prompt.startsWith(c.words)) << Boxes[0].prompt.toStdString();
        EXPECT_EQ(Boxes[0].icon, MailIcon::None);
        EXPECT_TRUE(Boxes[0].title.isEmpty()); // the program's own title
        EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
        EXPECT_EQ(mail.SessionStep, 0);
    }
    // The same socket and a new sender then run a whole session.
    Boxes.clear();
    Send(QStringLiteral("r1@example.test"));
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_TRUE(server.DataComplete);
}

// Runs in a child process of its own: once quit() has been called, every nested loop in that
// process returns at once, so no later test could wait on anything.
class QuitDuringSession : public ScriptedSession
{
protected:
    [[noreturn]] void QuitWhileTheServerIsSilent()
    {
        server.Greeting = {Action::Silent, {}};
        clsSendMail mail(Report, {.Port = server.Port(), .WaitLimitSeconds = 30});
        qint64 ms = -1;
        qint64 cpuMs = -1;
        QTimer::singleShot(0, qApp, [&] {
            // Closing the window or SIGTERM while an alert mail waits for its answer.
            QTimer::singleShot(300, qApp, &QCoreApplication::quit);
            QElapsedTimer t;
            t.start();
            const std::clock_t cpu = std::clock();
            mail.SendEmail(Socket.get(), "127.0.0.1", kFrom, "r1@example.test", kSubject, kBody);
            ms = t.elapsed();
            cpuMs = qint64((std::clock() - cpu) * 1000 / CLOCKS_PER_SEC);
        });
        QCoreApplication::exec();
        const bool quiet = ms >= 0 && ms < 10000 && cpuMs < 5000 && Boxes.isEmpty() &&
                           mail.SessionStep == 0 && Socket->State() == IWinsock::sckClosed &&
                           server.Connections == 1;
        std::fprintf(
            stderr,
            "session returned after %lld ms (%lld ms CPU), %lld boxes%s%s, step %d, socket state %d\n",
            (long long)ms, (long long)cpuMs, (long long)Boxes.size(), Boxes.isEmpty() ? "" : ": ",
            Boxes.isEmpty() ? "" : qPrintable(Boxes[0].prompt), int(mail.SessionStep), int(Socket->State()));
        std::fprintf(stderr, quiet ? "ended quietly\n" : "did not end quietly\n");
        std::fflush(stderr);
        std::_Exit(quiet ? 0 : 1);
    }
};

TEST_F(QuitDuringSession, QuittingTheProgramEndsAWaitingSessionAtOnceWithoutABox)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QuitWhileTheServerIsSilent(), ::testing::ExitedWithCode(0), "ended quietly");
}

TEST_F(ScriptedSession, AnAttachmentThatCannotBeOpenedEndsTheSessionAndIsNotCreated)
{
    const QString missing = Box.Root() + QStringLiteral("/nowhere/report.bin");
    Send(QStringLiteral("r1@example.test"), missing);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0].prompt.toStdString(), "Email Sending Error: the attachment " + missing.toStdString() +
                                                 " cannot be opened: No such file or directory");
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(server.DataComplete); // the message was never ended, so the server drops it
    EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
}

TEST_F(ScriptedSession, AServerThatHangsUpDuringTheAttachmentEndsTheSessionAtOnce)
{
    QByteArray bytes(4 * 1024 * 1024, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    const QString path = Box.Root() + QStringLiteral("/big.bin");
    Sandbox::WriteAll(path, bytes);
    server.CloseAfterDataBytes = 100 * 1024;
    Send(QStringLiteral("r1@example.test"), path, 60); // ends on the hang-up, long before the limit
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].prompt.startsWith("Email Sending Error: ")) << Boxes[0].prompt.toStdString();
    EXPECT_LT(ElapsedMs, 15000);
    EXPECT_FALSE(server.DataComplete);
    EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
}

TEST_F(ScriptedSession, ASocketHeldByASessionIsNotTakenByASecond)
{
    bool inUseSeen = false;
    int innerBoxes = -1;
    server.OnCommand = [&](const QByteArray& line) {
        if (line.startsWith("MAIL")) {
            // An alert raised while the first session waits: its sender must leave the socket alone.
            inUseSeen = clsSendMail::SocketInUse(Socket.get());
            clsSendMail inner(Report, {.Port = server.Port(), .WaitLimitSeconds = 2});
            inner.SendEmail(Socket.get(), "127.0.0.1", kFrom, "other@example.test", kSubject, kBody);
            innerBoxes = int(Boxes.size());
        }
        return ScriptedSmtpServer::StandardTurn(line);
    };
    Send(QStringLiteral("r1@example.test"));
    EXPECT_TRUE(inUseSeen);
    EXPECT_EQ(innerBoxes, 0);
    EXPECT_EQ(server.Connections, 1);
    EXPECT_EQ(server.Commands, standardCommands(Socket->LocalHostName(), 1));
    EXPECT_FALSE(clsSendMail::SocketInUse(Socket.get()));
}

namespace
{
// Passes everything to the real socket and notes the most it ever held unsent.
class QueueWatch final : public IWinsock
{
public:
    explicit QueueWatch(IWinsock& inner) : m_inner(inner)
    {
        m_inner.DataArrival = [this](int32_t n) {
            if (DataArrival)
                DataArrival(n);
        };
        m_inner.Error = [this](int32_t n, const QString& d) {
            if (Error)
                Error(n, d);
        };
        m_inner.SendProgress = [this](int64_t a, int64_t b) {
            if (SendProgress)
                SendProgress(a, b);
        };
        m_inner.PeerClosed = [this] {
            if (PeerClosed)
                PeerClosed();
        };
    }
    int16_t State() const override { return m_inner.State(); }
    void Close() override { m_inner.Close(); }
    int32_t LocalPort() const override { return m_inner.LocalPort(); }
    void SetLocalPort(int32_t p) override { m_inner.SetLocalPort(p); }
    int16_t Protocol() const override { return m_inner.Protocol(); }
    void SetProtocol(int16_t p) override { m_inner.SetProtocol(p); }
    void Connect(const QString& h, int32_t p) override { m_inner.Connect(h, p); }
    QString LocalHostName() const override { return m_inner.LocalHostName(); }
    void SendData(const QByteArray& d) override
    {
        m_inner.SendData(d);
        MostQueued = std::max(MostQueued, m_inner.BytesToSend());
        Sent += d.size();
    }
    QByteArray GetData() override { return m_inner.GetData(); }
    int64_t BytesToSend() const override { return m_inner.BytesToSend(); }

    int64_t MostQueued = 0;
    int64_t Sent = 0;

private:
    IWinsock& m_inner;
};
} // namespace

TEST_F(ScriptedSession, TheSocketQueueNeverHoldsTheAttachment)
{
    QByteArray bytes(8 * 1024 * 1024 + 1, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    const QString path = Box.Root() + QStringLiteral("/eight.bin");
    Sandbox::WriteAll(path, bytes);
    QueueWatch watch(*Socket);
    clsSendMail mail(Report, {.Port = server.Port(), .WaitLimitSeconds = 5});
    mail.SendEmail(&watch, "127.0.0.1", kFrom, "r1@example.test", kSubject, kBody, path);
    EXPECT_TRUE(Boxes.isEmpty());
    ASSERT_TRUE(server.DataComplete);
    EXPECT_GT(watch.Sent, bytes.size());
    EXPECT_LE(watch.MostQueued, clsSendMail::kSendQueueBound + 1024);
    // the base64 text between the part header and the closing boundary decodes to the file
    const qsizetype start = server.Data.indexOf("filename=\"" + path.toLatin1() + "\"\r\n\r\n");
    const qsizetype end = server.Data.indexOf("\r\n\r\n--NextMimePart--\r\n");
    ASSERT_GT(start, 0);
    ASSERT_GT(end, start);
    const qsizetype from = server.Data.indexOf("\r\n\r\n", start) + 4;
    EXPECT_EQ(QByteArray::fromBase64(server.Data.mid(from, end - from)), bytes);
}

namespace
{
const QString kLoopbackUp = QStringLiteral("ip link set lo up");

// The unshare options that give this process a network namespace of its own with loopback up:
// plain -n needs CAP_SYS_ADMIN, which root in a container often lacks; -rn makes a user namespace
// first. Empty when neither works here.
QStringList namespaceOptions()
{
    for (const QString& option : {QStringLiteral("-n"), QStringLiteral("-rn")}) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral("unshare"),
                    {option, QStringLiteral("sh"), QStringLiteral("-c"), kLoopbackUp});
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return {option};
    }
    return {};
}
} // namespace

TEST_F(ScriptedSession, TheProductTalksToPort25)
{
    // Port 25 is owned in a private network namespace of our own, where loopback and every port
    // are ours: the test runs itself again in one.
    if (qEnvironmentVariableIsEmpty("TAVISENT_MAIL_NETNS")) {
        const QStringList options = namespaceOptions();
        if (options.isEmpty())
            GTEST_SKIP() << "no private network namespace can be made here (neither \"unshare -n\" nor "
                            "\"unshare -rn\" with \""
                         << kLoopbackUp.toStdString()
                         << "\" succeeds), so port 25 cannot be taken without touching the machine's own";
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAVISENT_MAIL_NETNS", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("unshare",
                    options + QStringList{"sh", "-c", kLoopbackUp + " && exec \"$0\" \"$@\"",
                                          QCoreApplication::applicationFilePath(),
                                          "--gtest_filter=ScriptedSession.TheProductTalksToPort25"});
        ASSERT_TRUE(child.waitForFinished(30000));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        return;
    }
    ScriptedSmtpServer port25(25);
    ASSERT_EQ(port25.Port(), 25);
    clsSendMail mail(Report);
    mail.SendEmail(Socket.get(), "127.0.0.1", kFrom, "r1@example.test", kSubject, kBody);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_TRUE(port25.DataComplete);
    EXPECT_EQ(port25.Commands, standardCommands(Socket->LocalHostName(), 1));
}
