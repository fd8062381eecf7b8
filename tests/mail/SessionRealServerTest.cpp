/*
 * Runs whole mail sessions against real SMTP servers on loopback and compares what was sent with
 * what the server took and what a mail reader makes of it. Each test starts a peer, sends through
 * the fixture's socket, and then looks at two sides: the boxes the sender reported, and the peer's
 * stored messages or raw bytes. CapturingSmtpd serves for exact content and refusals; SmtpSink for
 * large messages, delays and hang-ups. The peers run as processes of their own, so some checks
 * first wait for them to catch up.
 */
#include "mail/clsSendMail.h"
#include "tests/mail/MailPeers.h"
#include "tests/mail/MailTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTest>

namespace
{

// The buffer may start uninitialised because the loop writes each byte. All 256 values can occur,
// including NUL, CR and LF, which would not survive as plain text and so put the encoding to the
// test.
QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

class RealServerSession : public MailSessionTest
{
protected:
    // Makes a new sender for each call but uses the fixture's one socket, so a test that sends
    // several times also shows that the socket can be used again after a session. The tests look
    // at Boxes as soon as this returns.
    void Send(quint16 port, const QString& to, const QString& body, const QString& attachment = {},
              int limit = 10)
    {
        clsSendMail mail(Report, {.Port = port, .WaitLimitSeconds = limit});
        mail.SendEmail(Socket.get(), QStringLiteral("127.0.0.1"), kFrom, to, kSubject, body, attachment);
    }
};

} // namespace

TEST_F(RealServerSession, APlainAlertAsAMailReaderSeesIt)
{
    CapturingSmtpd smtpd;
    ASSERT_TRUE(smtpd.Started());
    // The blank after the comma is deliberate: it must be gone from both the envelope addresses
    // and the raw To header checked below.
    Send(smtpd.Port(), QStringLiteral("ops@example.test, oncall@example.test"), kBody);
    EXPECT_TRUE(Boxes.isEmpty());
    ASSERT_EQ(smtpd.MessageCount(), 1);
    const QJsonObject m = smtpd.Message(1);
    EXPECT_EQ(m["mail_from"].toString(), kFrom);
    EXPECT_EQ(Strings(m["rcpt_tos"]), QStringList({"ops@example.test", "oncall@example.test"}));
    EXPECT_EQ(m["helo"].toString(), Socket->LocalHostName());
    EXPECT_EQ(HeaderNames(m), QStringList({"From", "To", "Subject", "X-Mailer"}));
    EXPECT_EQ(Header(m, "From"), "\"monitor@example.test\" <monitor@example.test>");
    EXPECT_TRUE(smtpd.Raw(1).contains("\r\nTo: ops@example.test,oncall@example.test\r\n"));
    EXPECT_EQ(Strings(m["to_addresses"]), QStringList({"ops@example.test", "oncall@example.test"}));
    EXPECT_EQ(Header(m, "Subject"), kSubject);
    EXPECT_EQ(Header(m, "X-Mailer"), "Tavisent clsSendMail 1.0 - Tavisent");
    EXPECT_FALSE(m["multipart"].toBool());
    EXPECT_TRUE(m["defects"].toArray().isEmpty());
    // The body exactly as given; the CRLF before the final "." ends its last line.
    EXPECT_EQ(QByteArray::fromBase64(m["body_b64"].toString().toLatin1()), kBody.toLatin1() + "\r\n");
}

TEST_F(RealServerSession, BodyLinesThatBeginWithADotArriveUnchanged)
{
    CapturingSmtpd smtpd;
    ASSERT_TRUE(smtpd.Started());
    // The lone dot in the middle would end the message early if it were sent as it is. The other
    // lines cover a dot at the very start, a double dot, and a dot on a last line without a line
    // end.
    const QString body = QStringLiteral(".\r\n..two\r\n.\r\nmiddle\r\n.last");
    Send(smtpd.Port(), QStringLiteral("ops@example.test"), body);
    ASSERT_EQ(smtpd.MessageCount(), 1);
    EXPECT_EQ(QByteArray::fromBase64(smtpd.Message(1)["body_b64"].toString().toLatin1()),
              body.toLatin1() + "\r\n");
}

TEST_F(RealServerSession, AttachmentsDecodeToTheFileByteForByte)
{
    CapturingSmtpd smtpd;
    ASSERT_TRUE(smtpd.Started());
    // Sizes 1, 2 and 3 need two, one and no padding characters in base64. 51 bytes fill exactly
    // one line of 68 characters (51 / 3 * 4); 52 and 54 go just past it. The last size is several
    // megabytes and no multiple of three.
    const std::vector<qsizetype> sizes = {0, 1, 2, 3, 51, 52, 54, 3 * 1024 * 1024 + 7};
    int n = 0;
    for (const qsizetype size : sizes) {
        const QByteArray bytes = randomBytes(size);
        const QString path = Box.Root() + QStringLiteral("/file%1.bin").arg(size);
        Sandbox::WriteAll(path, bytes);
        Send(smtpd.Port(), QStringLiteral("ops@example.test"), kBody, path);
        // Boxes.first() is evaluated only when the assertion fails, which is when the list has an
        // entry.
        ASSERT_TRUE(Boxes.isEmpty()) << size << ": " << Boxes.first().prompt.toStdString();
        // All sizes go to one server, so n grows by one each time and is then the number of the
        // message just sent.
        ASSERT_EQ(smtpd.MessageCount(), ++n) << size;
        const QJsonObject m = smtpd.Message(n);
        EXPECT_EQ(HeaderNames(m),
                  QStringList({"From", "To", "Subject", "X-Mailer", "Mime-Version", "Content-Type"}));
        EXPECT_TRUE(m["multipart"].toBool());
        EXPECT_EQ(m["parts"].toInt(), 2);
        EXPECT_EQ(m["preamble"].toString(), "This is a multi-part message in MIME format.");
        EXPECT_TRUE(m["body_part_headers"].toArray().isEmpty());
        // No CRLF is added here, unlike in the plain message: the one after the body belongs to
        // the boundary that follows.
        EXPECT_EQ(QByteArray::fromBase64(m["body_b64"].toString().toLatin1()), kBody.toLatin1());
        EXPECT_TRUE(m["defects"].toArray().isEmpty());

        const QJsonObject a = m["attachment"].toObject();
        EXPECT_EQ(a["content_type"].toString(), "application/octet-stream");
        // No backslash in a path of this system, so the whole path names the file.
        EXPECT_EQ(a["filename"].toString(), path);
        EXPECT_EQ(a["name_param"].toString(), path);
        EXPECT_EQ(a["disposition"].toString(), "attachment");
        EXPECT_EQ(a["transfer_encoding"].toString(), "base64");
        EXPECT_TRUE(a["defects"].toArray().isEmpty());
        EXPECT_EQ(smtpd.Attachment(n), bytes) << size << " bytes";

        const QJsonArray lengths = a["line_lengths"].toArray();
        // An empty file still makes an attachment, but one without any encoded line, so the length
        // checks are left out.
        if (size == 0) {
            EXPECT_TRUE(lengths.isEmpty());
            continue;
        }
        ASSERT_FALSE(lengths.isEmpty());
        for (qsizetype i = 0; i + 1 < lengths.size(); ++i)
            ASSERT_EQ(lengths[i].toInt(), 68) << size << " line " << i;
        // The last line holds at least one group of four characters, and at most a full line plus
        // one more group, 68 + 4 = 72.
        EXPECT_GE(lengths.last().toInt(), 4);
        EXPECT_LE(lengths.last().toInt(), 72);
    }
}

TEST_F(RealServerSession, ManyRecipientsAllReachTheEnvelopeAndTheToHeader)
{
    CapturingSmtpd smtpd;
    ASSERT_TRUE(smtpd.Started());
    QStringList to;
    // On a single line these 120 addresses would take more than 2,600 characters, so the To header
    // has to be folded and still give each address back.
    for (int i = 0; i < 120; ++i)
        to << QStringLiteral("person%1@example.test").arg(i);
    Send(smtpd.Port(), to.join(QStringLiteral(", ")), kBody);
    EXPECT_TRUE(Boxes.isEmpty());
    ASSERT_EQ(smtpd.MessageCount(), 1);
    const QJsonObject m = smtpd.Message(1);
    EXPECT_EQ(Strings(m["rcpt_tos"]), to);
    EXPECT_EQ(Strings(m["to_addresses"]), to);
    // SMTP allows 1000 bytes in a line with its CRLF; the split takes off the LF but leaves the
    // CR.
    for (const QByteArray& line : smtpd.Raw(1).split('\n'))
        EXPECT_LE(line.size(), 1000);
}

TEST_F(RealServerSession, ASeveralMegabyteAttachmentThroughSmtpSink)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Started());
    // The 2 extra bytes leave an incomplete last group of three, so the encoded text ends in
    // padding.
    const QByteArray bytes = randomBytes(6 * 1024 * 1024 + 2);
    const QString path = Box.Root() + QStringLiteral("/six.bin");
    Sandbox::WriteAll(path, bytes);
    Send(sink.Port(), QStringLiteral("ops@example.test"), kBody, path);
    EXPECT_TRUE(Boxes.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.DumpFiles().size() == 1; }, 10000));
    const QString out = Box.Root() + QStringLiteral("/decoded.bin");
    const QJsonObject m = ReadWithEmailPackage(sink.DumpFiles().first(), out);
    // smtp-sink writes the envelope into the dump as extra headers, this one for the recipient.
    EXPECT_EQ(Header(m, "X-Rcpt-Args"), "<ops@example.test>");
    EXPECT_EQ(Header(m, "Subject"), kSubject);
    EXPECT_EQ(m["attachment"].toObject()["filename"].toString(), path);
    EXPECT_EQ(Sandbox::ReadAll(out), bytes);
}

TEST_F(RealServerSession, ASlowRealServerRunsIntoTheWaitLimit)
{
    // The sink waits 4 seconds before it answers RCPT, while the session below allows 1. As
    // WaitLimit compares rounded seconds, that limit runs out after one to two seconds, well
    // before the answer.
    SmtpSink sink({QStringLiteral("-W"), QStringLiteral("rcpt:4")});
    ASSERT_TRUE(sink.Started());
    Send(sink.Port(), QStringLiteral("ops@example.test"), kBody, {}, 1);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0].prompt, kTimeoutText);
    EXPECT_EQ(Boxes[0].title, "Error!");
    // Gives the sink time to write out anything it did receive, so that a missing Subject line is
    // not just a matter of looking too early.
    QTest::qWait(300);
    for (const QString& dump : sink.DumpFiles()) // opened at MAIL, never given a message
        EXPECT_FALSE(Sandbox::ReadAll(dump).contains("Subject:"));
}

TEST_F(RealServerSession, AServerThatAnswers421AndHangsUpEndsTheSessionWithOneBox)
{
    // This makes the sink answer MAIL with 421 and close the connection.
    SmtpSink sink({QStringLiteral("-Q"), QStringLiteral("mail")});
    ASSERT_TRUE(sink.Started());
    Send(sink.Port(), QStringLiteral("ops@example.test"), kBody, {}, 1);
    // The 421 counts as the answer; the next command then meets a closed connection, either at
    // once or, if the close has not been seen yet, at the wait limit.
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].prompt.startsWith("Email Sending Error: ") || Boxes[0].prompt == kTimeoutText)
        << Boxes[0].prompt.toStdString();
    // Whichever way the session ended, it must leave the socket closed.
    EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
    for (const QString& dump : sink.DumpFiles())
        EXPECT_FALSE(Sandbox::ReadAll(dump).contains("Subject:"));
}

TEST_F(RealServerSession, RefusalsOfARealServerGiveTheirBoxesAndStopWhatTheyMust)
{
    struct Case {
        const char* name;
        QJsonObject config;
        QString box;
        QByteArray wireAfterHelo; // every byte the server took after the HELO line; "<message>" stands
                                  // for the message data through its final CRLF "." CRLF
        QStringList kept;         // the envelope recipients of the one message the server kept; empty: none
    };
    const QString two = QStringLiteral("ops@example.test, oncall@example.test");
    const QByteArray commands = "MAIL FROM: <monitor@example.test>\r\nRCPT TO: <ops@example.test>\r\n"
                                "RCPT TO: <oncall@example.test>\r\n";
    // A refused sender stops the session before RCPT. One refused recipient does not stop it, but
    // with all refused DATA is never sent. Each case still ends with QUIT. In the last case the
    // peer answers 554 after the data yet keeps the message, so `kept` lists both recipients.
    const std::vector<Case> cases = {
        {"sender refused",
         QJsonObject{{"refuse_mail", "553 5.7.1 <monitor@example.test>: Sender address rejected"}},
         "Email Sending Error: 553 5.7.1 <monitor@example.test>: Sender address rejected",
         "MAIL FROM: <monitor@example.test>\r\nQUIT\r\n",
         {}},
        {"one of two recipients refused",
         QJsonObject{{"refuse_rcpt", QJsonObject{{"oncall@example.test", "550 5.1.1 User unknown"}}}},
         "Email Sending Error: the mail server refused these recipients; the message went to the others "
         "only:\r\n<oncall@example.test>: 550 5.1.1 User unknown",
         commands + "DATA\r\n<message>QUIT\r\n",
         {"ops@example.test"}},
        {"every recipient refused",
         QJsonObject{{"refuse_rcpt", QJsonObject{{"ops@example.test", "550 5.1.1 User unknown"},
                                                 {"oncall@example.test", "452 4.2.2 Mailbox full"}}}},
         "Email Sending Error: the mail server refused every recipient, so the message was not sent:\r\n"
         "<ops@example.test>: 550 5.1.1 User unknown\r\n<oncall@example.test>: 452 4.2.2 Mailbox full",
         commands + "QUIT\r\n",
         {}},
        {"message refused",
         QJsonObject{{"refuse_message", "554 5.7.1 Message rejected as spam"}},
         "Email Sending Error: 554 5.7.1 Message rejected as spam",
         commands + "DATA\r\n<message>QUIT\r\n",
         {"ops@example.test", "oncall@example.test"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturingSmtpd smtpd(c.config);
        ASSERT_TRUE(smtpd.Started());
        // The cases share one fixture, so boxes from the case before would spoil the count.
        Boxes.clear();
        // The limit of 60 seconds is far longer than a session takes, so the one box comes from
        // the refusal and not from a timeout.
        Send(smtpd.Port(), two, kBody, {}, 60);
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_EQ(Boxes[0].prompt, c.box);
        EXPECT_EQ(Boxes[0].icon, MailIcon::None);
        // Ended by the session, or by the server after its answer to QUIT.
        ASSERT_TRUE(QTest::qWaitFor([&] { return smtpd.EndedConnections() == 1; }, 5000));

        // Read only after the connection has ended, so that the QUIT line is in it.
        const QByteArray wire = smtpd.Wire();
        const QByteArray helo = "HELO " + Socket->LocalHostName().toLatin1() + "\r\n";
        ASSERT_TRUE(wire.startsWith(helo)) << wire.toStdString();
        QByteArray rest = wire.mid(helo.size());
        // The 6 and the 5 are the lengths of the two markers, which puts dataStart just after the
        // DATA line and dataEnd just after the final dot line. If a marker is missing, indexOf
        // gives -1; with no end marker dataEnd is 4, and the ASSERT_GT below stops the test before
        // the replacement.
        const qsizetype dataStart = rest.indexOf("DATA\r\n") + 6;
        const qsizetype dataEnd = rest.indexOf("\r\n.\r\n") + 5;
        if (c.wireAfterHelo.contains("<message>")) {
            ASSERT_GT(dataEnd, dataStart);
            EXPECT_TRUE(rest.mid(dataStart).startsWith("From: \"monitor@example.test\""));
            // The message text is checked in other tests; with it folded into one word, the whole
            // command sequence can be compared exactly, including that nothing extra was sent.
            rest.replace(dataStart, dataEnd - dataStart, "<message>");
        }
        EXPECT_EQ(rest.toStdString(), c.wireAfterHelo.toStdString());

        EXPECT_EQ(smtpd.MessageCount(), c.kept.isEmpty() ? 0 : 1);
        if (!c.kept.isEmpty()) {
            const QJsonObject m = smtpd.Message(1);
            // The envelope lists only the recipients the server accepted.
            EXPECT_EQ(Strings(m["rcpt_tos"]), c.kept);
            // The header still names everyone the alert was meant for.
            EXPECT_EQ(Strings(m["to_addresses"]), QStringList({"ops@example.test", "oncall@example.test"}));
        }
    }
}
