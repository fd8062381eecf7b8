#include "monitor/alerts/AlertDispatcher.h"
#include "monitor/app/Monitor.h"
#include "tests/scenarios/checkcycle/EndToEndFixture.h"

TEST_F(EndToEnd, AnOutageAlertsOverEveryChannelOnceAndTheRecoveryIsLogged)
{
    if (!InPrivateNetwork())
        return;
    ASSERT_TRUE(startWeb("ok")) << web.Diagnostics().toStdString();
    ASSERT_TRUE(startMailServer("127.0.0.25")) << smtp.Diagnostics().toStdString();

    // The lists as stored, untouched since (an edit joins them anew): a computer list ending in ","
    // gives a last message with an empty name.
    Sandbox::WriteAll(sb.SettingsFile(), "[Settings]\nNetSend=1\nSendEmail=1\nMailServer=127.0.0.25\n"
                                         "MailSender=monitor@example.org\n"
                                         "[Alert]\nNetSend=\"alpha,beta,\"\n"
                                         "Email=\"ops@example.org,dev@example.org\"\n");
    SetSettingsFolder(sb.ConfigFolder());
    openWindow();
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(webPort);
    ui().text(FormIndex::WebSite)->setText(address);
    ASSERT_EQ(ui().list(FormIndex::Computers)->count(), 3);
    ASSERT_EQ(ui().list(FormIndex::Addresses)->count(), 2);

    ui().start();
    const QString up = QStringLiteral("127.0.0.1:%1/  is up").arg(webPort);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->windowTitle() == up; }, 10000))
        << form->windowTitle().toStdString();

    // The server goes away; the next check finds it unreachable.
    web.Stop();
    advanceClock(61);
    ASSERT_TRUE(waitForPanel(kAlert)) << ui().state().toStdString();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("127.0.0.1:%1/  is down").arg(webPort));
    // The log line follows once the mail server has taken the message.
    EXPECT_TRUE(QTest::qWaitFor([&] { return loggedCodes() == std::vector<int>{1, 2, 4}; }, 5000));
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();

    const QString subject = AlertText::Subject();
    const QString body = AlertText::Body(address, clock.Now(), clock.Now());

    // One message to both addresses, subject and body exactly as composed.
    ASSERT_TRUE(smtp.WaitFor("MESSAGE 1\n", 5000));
    const QByteArray message = Sandbox::ReadAll(maildir + "/1.eml");
    const qsizetype split = message.indexOf("\r\n\r\n");
    ASSERT_GT(split, 0) << message.constData();
    const QList<QByteArray> headers = message.left(split).split('\n');
    EXPECT_TRUE(headers.contains("Subject: " + subject.toLatin1() + "\r")) << message.constData();
    EXPECT_EQ(message.mid(split + 4), body.toLatin1() + "\r\n");
    EXPECT_EQ(Sandbox::ReadAll(maildir + "/1.rcpt"), QByteArray("ops@example.org\ndev@example.org\n"));

    // One network message per computer: the argument vector and subject, CRLF, body on stdin.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messengerCalls().size() == 3; }, 5000));
    QStringList names;
    for (const auto& [args, input] : messengerCalls()) {
        ASSERT_EQ(args.size(), 3);
        EXPECT_EQ(args[0], QStringLiteral("-M"));
        EXPECT_EQ(args[2], QStringLiteral("-N"));
        names << args[1];
        EXPECT_EQ(input, (subject + "\r\n" + body).toLocal8Bit());
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"", "alpha", "beta"}));

    // A second failure of the same outage sends nothing.
    advanceClock(2 * 60 + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui().job()->LastCheck() > clock.Now(); }, 10000));
    QTest::qWait(300);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4}));
    EXPECT_FALSE(QFile::exists(maildir + "/2.eml"));

    // The server comes back on its port: the outage ends.
    ASSERT_TRUE(startWeb("ok", webPort)) << web.Diagnostics().toStdString();
    advanceClock(2 * 60 + 1);
    ASSERT_TRUE(waitForPanel(kSafe));
    EXPECT_EQ(form->windowTitle(), up);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_FALSE(ui().alerts()->AlarmOn());
}

// A mail sent while an earlier alert's mail session still holds Winsock1 (a test alert here) gets a
// socket of its own, both messages arrive, and nothing waits for ever. The outage's further failed
// check, which falls due meanwhile, sends nothing: the outage was declared when the alert went out.
TEST_F(EndToEnd, AnAlertRaisedDuringAnotherAlertsMailSessionSendsItsOwnMail)
{
    if (!InPrivateNetwork())
        return;
    // The server holds back its answer to each message's data for two seconds.
    ASSERT_TRUE(startMailServer("127.0.0.26", {"2"})) << smtp.Diagnostics().toStdString();
    openWindow();
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    ui().text(FormIndex::WebSite)->setText(address);
    mailAlertsTo(QStringLiteral("127.0.0.26"), {"ops@example.org"});

    // While the first session waits, the next check falls due and fails too, and a test goes out.
    int tested = 0;
    QTimer::singleShot(800, [&] {
        advanceClock(61);
        ui().alerts()->SendTest(
            TestAlert{ui().find<Monitor>(QStringLiteral("Monitor"))->Options(), {}},
            [&](const QString&, const QString&, const ChannelResult& r) { tested += r.delivered ? 1 : 0; });
    });
    ui().start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedCodes().size() >= 3 && tested == 1; }, 20000))
        << "codes: " << loggedCodes().size();
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4}));
    ASSERT_TRUE(waitForPanel(kAlert));
    EXPECT_TRUE(QFile::exists(maildir + "/1.eml"));
    EXPECT_TRUE(QFile::exists(maildir + "/2.eml"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

TEST_F(EndToEnd, AServerNameUnderInvalidEndsTheJob)
{
    if (!InPrivateNetwork())
        return;
    openWindow();
    ui().text(FormIndex::WebSite)->setText(QStringLiteral("http://www.tavisent-test.invalid/"));
    ui().start();
    ASSERT_TRUE(waitForPanel(QStringLiteral("Web Server not found")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral(" Server name not resolved"));
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 7}));
    EXPECT_TRUE(ui().button(0)->isEnabled());
}

TEST_F(EndToEnd, AServerWithAnEndlessBodyIsUpAndMemoryStaysFlat)
{
    ASSERT_TRUE(startWeb("endless"));
    openWindow();
    ui().text(FormIndex::WebSite)->setText(QStringLiteral("http://127.0.0.1:%1/big").arg(webPort));
    ui().start();
    const QString up = QStringLiteral("127.0.0.1:%1/big  is up").arg(webPort);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->windowTitle() == up; }, 10000));
    ASSERT_TRUE(web.WaitFor("CLOSED", 5000));
    const long before = ResidentKiB();
    for (int i = 2; i <= 6; ++i) {
        advanceClock(61);
        ASSERT_TRUE(QTest::qWaitFor([&] { return web.Output().count("CLOSED") >= i; }, 5000)) << i;
    }
    QTest::qWait(300);
    EXPECT_LT(ResidentKiB() - before, 16 * 1024) << "KiB grown";
    EXPECT_EQ(ui().state(), kSafe);
}

// The network message once for real: Samba's own server on loopback receives it.
TEST_F(EndToEnd, TheNetworkMessageReachesASambaServer)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "smbd must run as root to serve port 139 and hand the message to its guest user";
    if (QStandardPaths::findExecutable(QStringLiteral("smbd"), {"/usr/sbin", "/usr/bin"}).isEmpty())
        GTEST_SKIP() << "smbd is not installed";
    if (!InPrivateNetwork())
        return;
    qputenv("PATH", systemPath); // the real smbclient this time

    const QString root = sb.Root() + "/samba";
    const QString messages = root + "/inbox";
    for (const char* d : {"private", "lock", "state", "cache", "pid", "log", "inbox"})
        QDir().mkpath(root + "/" + d);
    // The message command runs as the guest user, who must reach the inbox.
    ::chmod(sb.Root().toLocal8Bit().constData(), 0755);
    ::chmod(root.toLocal8Bit().constData(), 0755);
    ::chmod(messages.toLocal8Bit().constData(), 01777);
    const QString conf = root + "/smb.conf";
    Sandbox::WriteAll(conf,
                      QStringLiteral("[global]\n"
                                     "  server role = standalone server\n"
                                     "  server min protocol = NT1\n"
                                     "  smb ports = 139\n"
                                     "  interfaces = lo\n"
                                     "  bind interfaces only = yes\n"
                                     "  private dir = %1/private\n"
                                     "  lock directory = %1/lock\n"
                                     "  state directory = %1/state\n"
                                     "  cache directory = %1/cache\n"
                                     "  pid directory = %1/pid\n"
                                     "  ncalrpc dir = %1/state/ncalrpc\n"
                                     "  log file = %1/log/log.%m\n"
                                     "  message command = /bin/sh -c '/bin/cp %s %1/inbox/; /bin/rm %s' &\n")
                          .arg(root)
                          .toLocal8Bit());
    Peer smbd;
    ASSERT_TRUE(smbd.Start(QStringLiteral("smbd"),
                           {"--foreground", "--no-process-group", "--debug-stdout", "-d", "1", "-s", conf},
                           "smbd version"))
        << smbd.Diagnostics().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, 139);
            return probe.waitForConnected(200);
        },
        10000));

    const QString text = AlertText::NetworkMessage(
        AlertText::Subject(),
        AlertText::Body(QStringLiteral("http://www.example.org/"), clock.Now(), clock.Now()));
    Messenger::Send(QStringLiteral("127.0.0.1"), text);
    const auto logs = [&] {
        QByteArray all;
        for (const QFileInfo& f : QDir(root + "/log").entryInfoList(QDir::Files))
            all += f.fileName().toLocal8Bit() + ":\n" + Sandbox::ReadAll(f.absoluteFilePath());
        return (smbd.Diagnostics().toLocal8Bit() + all).toStdString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QDir(messages).isEmpty(); }, 15000)) << logs();
    const QFileInfoList got = QDir(messages).entryInfoList(QDir::Files);
    ASSERT_EQ(got.size(), 1);
    QTest::qWait(200); // the copy may still be writing
    EXPECT_EQ(Sandbox::ReadAll(got[0].absoluteFilePath()), text.toLatin1());
}
