/*
 * Runs the main window with its real transfer control against servers started as separate
 * processes on loopback. A test starts its peers, fills in the window's fields, presses Start and
 * then waits, with the event loop running, for the panel, caption, log or the files the peers
 * write. The window reads its time from a test clock that is advanced by hand to make a check due,
 * while network traffic and the waits run in real time. Tests that depend on fixed ports or on
 * name lookup return at once where InPrivateNetwork() is false.
 */
#include "AlertText.h"
#include "Clock.h"
#include "CreateObject.h"
#include "EventLogText.h"
#include "IInet.h"
#include "Messenger.h"
#include "MsgBox.h"
#include "Peers.h"
#include "Sandbox.h"
#include "Sound.h"
#include "SystemBeep.h"
#include "frmTavisent.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const QString kSafe = QStringLiteral("Running in safe mode");
const QString kAlert = QStringLiteral("Running in alert mode");
} // namespace

// The monitor with its real components, against real servers on loopback: nothing is faked between
// the window and the network. The mail servers must own port 25; each test that starts one uses a
// loopback address of its own, should the tests have to share the machine's loopback.
class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClock(&clock);
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        // Each box is answered at once, so none can block a test, and its text is kept so that a
        // test can show that no box appeared.
        SetMsgBoxResponder([this](const QString& p, int, const QString&) {
            boxes << p;
            return int(Vb::vbOK);
        });
        Sound::SetBeepHandler([](int, int) {});
        SetSystemBeepHook([] {});
        // The messenger stand-in comes first on the path and keeps what each call got.
        inbox = sb.Root() + "/messenger";
        QDir().mkpath(inbox);
        oldPath = qgetenv("PATH");
        // An inner run in a private network inherits the outer run's path.
        QStringList dirs = QString::fromLocal8Bit(oldPath).split(':');
        // With the peers' folder left in, systemPath would still lead to the scripted messenger
        // and the Samba test would not reach the real smbclient.
        dirs.removeAll(PeersFolder());
        systemPath = dirs.join(':').toLocal8Bit();
        qputenv("PATH", PeersFolder().toLocal8Bit() + ":" + systemPath);
        qputenv("TAVISENT_MESSENGER_INBOX", inbox.toLocal8Bit());
    }
    void TearDown() override
    {
        // The window goes first, while the environment and the hooks it was using are still in
        // place.
        form.reset();
        qputenv("PATH", oldPath);
        qunsetenv("TAVISENT_MESSENGER_INBOX");
        Sound::SetBeepHandler({});
        SetSystemBeepHook({});
        SetComponentFolder({});
    }

    // Kept apart from SetUp() so that a test can start its servers first, or do without a window.
    // A failed assertion in here leaves only this method, not the test that called it.
    void openWindow()
    {
        form = std::make_unique<frmTavisent>();
        ASSERT_TRUE(form->Form_Load());
        ASSERT_TRUE(form->Inet1) << "msinet.ocx was not loaded";
    }
    // Port 0 asks for any free port, and the number the peer prints after "PORT " is stored in
    // webPort. Passing that value back brings a server up again at the same address. If the start
    // fails, webPort keeps its former value.
    bool startWeb(const char* mode, const QString& port = QStringLiteral("0"))
    {
        if (!web.Start(SystemPython(), {PeersFolder() + "/http_peer.py", QString::fromLatin1(mode), port},
                       "PORT "))
            return false;
        webPort = QString::fromLatin1(web.ReadyValue());
        return true;
    }
    // Reads the log anew on each call, so it can be polled while the window is still writing. A
    // line that matches none of the seven event texts is skipped.
    std::vector<int> loggedCodes() const
    {
        std::vector<int> codes;
        const QString text = QString::fromLatin1(Sandbox::ReadAll(sb.ProgramFolder() + "/Tavisent.log"));
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            for (int16_t c = 1; c <= 7; ++c)
                if (line.contains(EventLogText::EventText(c) + EventLogText::ResponseText(c)))
                    codes.push_back(c);
        return codes;
    }
    // The timeout is real time in milliseconds; the test clock has no part in it.
    bool waitForPanel(const QString& text, int timeoutMs = 15000)
    {
        return QTest::qWaitFor([&] { return form->StatusPanelText(2) == text; }, timeoutMs);
    }
    // The messenger calls so far, as (arguments, standard input), in the order they were made.
    QList<QPair<QStringList, QByteArray>> messengerCalls() const
    {
        QList<QPair<QStringList, QByteArray>> calls;
        QDir d(inbox);
        // Time order puts the newest first, so it is reversed to list the oldest call first. Calls
        // without a .done file are left out.
        QFileInfoList done = d.entryInfoList({"*.done"}, QDir::Files, QDir::Time | QDir::Reversed);
        for (const QFileInfo& f : done) {
            // Takes off the five characters of ".done" to get the stem shared by the call's other
            // files.
            const QString stem = f.absoluteFilePath().chopped(5);
            QStringList args = QString::fromLocal8Bit(Sandbox::ReadAll(stem + ".args")).split('\n');
            // The last newline leaves an empty piece after it, which is not an argument. For an
            // empty computer name the text "-M\n\n-N\n" gives -M, an empty string, -N and that
            // extra piece.
            args.removeLast();
            calls << qMakePair(args, Sandbox::ReadAll(stem + ".stdin"));
        }
        return calls;
    }

    // Members are destroyed from last to first, so the sandbox folder outlives the window and the
    // web server declared below it.
    Sandbox sb;
    TestClock clock{QDateTime(QDate(2026, 3, 14), QTime(21, 5, 9))};
    std::unique_ptr<frmTavisent> form;
    QStringList boxes;
    QString inbox;
    QByteArray oldPath;
    QByteArray systemPath;
    Peer web;
    QString webPort;
};

TEST_F(EndToEnd, AnOutageAlertsOverEveryChannelOnceAndTheRecoveryIsLogged)
{
    if (!InPrivateNetwork())
        return;
    ASSERT_TRUE(startWeb("ok")) << web.Diagnostics().toStdString();
    const QString maildir = sb.Root() + "/mail";
    QDir().mkpath(maildir);
    Peer smtp;
    ASSERT_TRUE(
        smtp.Start(SystemPython(), {PeersFolder() + "/smtp_peer.py", "127.0.0.25", "25", maildir}, "READY"))
        << smtp.Diagnostics().toStdString();

    openWindow();
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(webPort);
    form->Text1[0]->setText(address);
    form->Check1[1]->setChecked(true);
    for (const char* name : {"alpha", "beta"})
        form->List1[0]->addItem(QString::fromLatin1(name));
    // A list ending in "," gives a last message with an empty name.
    form->NetSendList = QStringLiteral("alpha,beta,");
    form->Check1[2]->setChecked(true);
    for (const char* to : {"ops@example.org", "dev@example.org"})
        form->List1[1]->addItem(QString::fromLatin1(to));
    form->EmailList = QStringLiteral("ops@example.org,dev@example.org");
    form->Text1[5]->setText(QStringLiteral("127.0.0.25"));
    form->Text1[6]->setText(QStringLiteral("monitor@example.org"));

    form->Command1_Click(0);
    const QString up = QStringLiteral("127.0.0.1:%1/  is up").arg(webPort);
    // The server must be seen up first, so that the failure that follows is the start of an
    // outage.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->windowTitle() == up; }, 10000))
        << form->windowTitle().toStdString();

    // The server goes away; the next check finds it unreachable.
    web.Stop();
    // One minute and one second: the check made at 21:05:09 is followed by one at 21:06:10.
    clock.AdvanceSeconds(61);
    ASSERT_TRUE(waitForPanel(kAlert)) << form->StatusPanelText(2).toStdString();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("127.0.0.1:%1/  is down").arg(webPort));
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();

    const QString subject = AlertText::Subject();
    // The test clock has not moved since the alert, so the text composed here carries the same
    // time and date as the one already sent.
    const QString body = AlertText::Body(address, clock.Now(), clock.Now());

    // One message to both addresses, subject and body exactly as composed.
    ASSERT_TRUE(smtp.WaitFor("MESSAGE 1\n", 5000));
    const QByteArray message = Sandbox::ReadAll(maildir + "/1.eml");
    // The first blank line ends the mail's headers; the four characters of this mark are skipped
    // when the body is taken.
    const qsizetype split = message.indexOf("\r\n\r\n");
    ASSERT_GT(split, 0) << message.constData();
    const QList<QByteArray> headers = message.left(split).split('\n');
    // Splitting at the line feed leaves a carriage return on every header, so the expected one
    // carries it too.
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
    // The order in which the processes finish is not fixed. Sorting puts the empty name first.
    names.sort();
    EXPECT_EQ(names, (QStringList{"", "alpha", "beta"}));

    // A second failure of the same outage sends nothing.
    clock.AdvanceSeconds(2 * 60 + 1);
    // The failure at 21:06:10 stored 21:07:10, which lies behind the new time of 21:08:11. Only
    // another failed check dates it ahead again, to 21:09:11, so this wait ends when the second
    // failure has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->LastCheckTime > clock.Now(); }, 10000));
    // Gives an unwanted second mail or log line time to appear before its absence is checked.
    QTest::qWait(300);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4}));
    EXPECT_FALSE(QFile::exists(maildir + "/2.eml"));

    // The server comes back on its port: the outage ends.
    ASSERT_TRUE(startWeb("ok", webPort)) << web.Diagnostics().toStdString();
    // This brings the clock to 21:10:12, one minute and one second after the stored 21:09:11.
    clock.AdvanceSeconds(2 * 60 + 1);
    ASSERT_TRUE(waitForPanel(kSafe));
    EXPECT_EQ(form->windowTitle(), up);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_FALSE(form->Timer2->isActive());
}

// An alert raised while an earlier alert's mail session still holds Winsock1: the inner alert gets a
// socket of its own, both messages arrive, and nothing waits for ever.
TEST_F(EndToEnd, AnAlertRaisedDuringAnotherAlertsMailSessionSendsItsOwnMail)
{
    if (!InPrivateNetwork())
        return;
    const QString maildir = sb.Root() + "/mail";
    QDir().mkpath(maildir);
    Peer smtp;
    // The server holds back its answer to each message's data for two seconds.
    ASSERT_TRUE(smtp.Start(SystemPython(),
                           {PeersFolder() + "/smtp_peer.py", "127.0.0.26", "25", maildir, "2"}, "READY"))
        << smtp.Diagnostics().toStdString();
    openWindow();
    // Listening and closing again yields a port number that was free a moment ago, so a connection
    // to it is refused at once.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    form->Text1[0]->setText(address);
    form->Check1[2]->setChecked(true);
    form->List1[1]->addItem(QStringLiteral("ops@example.org"));
    form->EmailList = QStringLiteral("ops@example.org");
    form->Text1[5]->setText(QStringLiteral("127.0.0.26"));
    form->Text1[6]->setText(QStringLiteral("monitor@example.org"));

    // While the first session waits, the next check falls due and fails too.
    QTimer::singleShot(800, [&] { clock.AdvanceSeconds(61); });
    form->Command1_Click(0);
    // Waits for at least four codes and not exactly four, so that a surplus alert is caught by the
    // exact comparison below instead of ending in a timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedCodes().size() >= 4; }, 20000))
        << "codes: " << loggedCodes().size();
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4, 4}));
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
    // Names under .invalid are reserved and never resolve, so the lookup is bound to fail.
    form->Text1[0]->setText(QStringLiteral("http://www.tavisent-test.invalid/"));
    form->Command1_Click(0);
    ASSERT_TRUE(waitForPanel(QStringLiteral("Web Server not found")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral(" Server name not resolved"));
    // An unresolved name is logged as 7 with no 4 before it: the job ends without an alert.
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 7}));
    EXPECT_TRUE(form->Command1[0]->isEnabled());
}

TEST_F(EndToEnd, AServerThatNeverAnswersTimesOutAndChangesNothingVisible)
{
    ASSERT_TRUE(startWeb("hang"));
    openWindow();
    // Cuts the wait for an answer to one second, well within the five seconds allowed below.
    form->Inet1->SetRequestTimeout(1);
    form->Text1[0]->setText(QStringLiteral("http://127.0.0.1:%1/").arg(webPort));
    const QString caption = form->windowTitle();
    form->Command1_Click(0);
    // The request has reached the server, so what runs out afterwards is the wait for the answer
    // and not the connection.
    ASSERT_TRUE(web.WaitFor("REQUEST /", 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Inet1->StillExecuting(); }, 5000));
    EXPECT_EQ(form->Inet1->ResponseCode(), IInet::ErrorTimeout);
    // Lets state reports that are still queued reach the window, so that the checks below would
    // notice any change they made.
    QTest::qWait(100);
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(form->StatusPanelText(2), kSafe);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_TRUE(form->Timer1->isActive());
}

TEST_F(EndToEnd, AServerWithAnEndlessBodyIsUpAndMemoryStaysFlat)
{
    ASSERT_TRUE(startWeb("endless"));
    openWindow();
    form->Text1[0]->setText(QStringLiteral("http://127.0.0.1:%1/big").arg(webPort));
    form->Command1_Click(0);
    const QString up = QStringLiteral("127.0.0.1:%1/big  is up").arg(webPort);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->windowTitle() == up; }, 10000));
    // The body never ends, so the connection can close only if the control drops it once the
    // server counts as up.
    ASSERT_TRUE(web.WaitFor("CLOSED", 5000));
    // Measured after one complete check, so that memory taken once at first use does not count as
    // growth.
    const long before = ResidentKiB();
    // Starts at 2 because the first check has already printed one CLOSED. Waiting for each close
    // keeps a check from falling due while the one before is still open.
    for (int i = 2; i <= 6; ++i) {
        clock.AdvanceSeconds(61);
        ASSERT_TRUE(QTest::qWaitFor([&] { return web.Output().count("CLOSED") >= i; }, 5000)) << i;
    }
    QTest::qWait(300);
    // The limit is 16 MiB for all five further checks together, which a control that stored the
    // endless body would soon pass.
    EXPECT_LT(ResidentKiB() - before, 16 * 1024) << "KiB grown";
    EXPECT_EQ(form->StatusPanelText(2), kSafe);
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
    // From here on PATH lacks the peers' folder, so the messenger started below is the installed
    // program. TearDown() puts the old path back.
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
    // The version text read at the start does not prove that the port is served yet, so
    // connections are tried until one succeeds. Each try uses a new socket, free of the state of a
    // failed one.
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
    // Gathers the server's output and its log files for the failure message. The text is built
    // only if the assertion that streams it fails.
    const auto logs = [&] {
        QByteArray all;
        for (const QFileInfo& f : QDir(root + "/log").entryInfoList(QDir::Files))
            all += f.fileName().toLocal8Bit() + ":\n" + Sandbox::ReadAll(f.absoluteFilePath());
        return (smbd.Diagnostics().toLocal8Bit() + all).toStdString();
    };
    // The message is delivered by other processes, so the inbox is polled until a file appears in
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QDir(messages).isEmpty(); }, 15000)) << logs();
    const QFileInfoList got = QDir(messages).entryInfoList(QDir::Files);
    ASSERT_EQ(got.size(), 1);
    QTest::qWait(200); // the copy may still be writing
    // Compares every byte, so a changed line ending or a cut text would fail as well.
    EXPECT_EQ(Sandbox::ReadAll(got[0].absoluteFilePath()), text.toLatin1());
}
