// Tavisent --headless end to end, as a user service runs it: no display, a site that refuses, a real
// SMTP server (aiosmtpd), a webhook receiver and a notification server (dunst) on a private bus. The
// program runs from a folder of its own, so its logs are the test's.
#include "tests/common/Peers.h"
#include "tests/common/Receiver.h"
#include "tests/monitor/alerts/NotificationDesk.h"
#include "tests/monitor/headless/HeadlessRun.h"

#include <QElapsedTimer>

namespace
{

class HeadlessService : public HeadlessRun<>
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        ASSERT_TRUE(desk.Start()) << desk.Diagnostics().toStdString();
        ASSERT_TRUE(desk.StartServer()) << desk.Diagnostics().toStdString();
        mailPort = FreePort();
        maildir = sb.Root() + "/mail";
        ASSERT_TRUE(StartMailPeer(smtp, QStringLiteral("127.0.0.1"), mailPort, maildir))
            << smtp.Diagnostics().toStdString();
        ASSERT_TRUE(webhook.Listen());
        sitePort = FreePort(); // nothing listens there: the site refuses
        Sandbox::WriteAll(sb.SettingsFile(),
                          "[Settings]\nWebSite=http://127.0.0.1:" + QByteArray::number(sitePort) +
                              "/\nCheckMinutes=1\nFailMinutes=1\nSendEmail=1\n"
                              "MailServer=127.0.0.1\nMailSender=monitor@example.org\n"
                              "[Alert]\nEmail=ops@example.org\n"
                              "[Options]\nMailPort=" +
                              QByteArray::number(mailPort) +
                              "\nRecoveryMail=1\nNotifications=1\nWebhookUrl=http://127.0.0.1:" +
                              QByteArray::number(webhook.Port()) + "/hook\n");
    }

    void start()
    {
        QProcessEnvironment bus;
        bus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), desk.BusAddress());
        QProcess* started = startProgram({QStringLiteral("--headless")}, bus);
        ASSERT_TRUE(started);
        program = started;
    }
    int mails() const { return int(QDir(maildir).entryList({QStringLiteral("*.eml")}).size()); }

    NotificationDesk desk;
    Peer smtp;
    Receiver webhook;
    QProcess* program = nullptr;
    QByteArray errors;
    QString maildir;
    quint16 mailPort = 0;
    quint16 sitePort = 0;
};

TEST_F(HeadlessService, AlertsWithoutADisplayAndClosesAtSigterm)
{
    start();
    // The outage: the mail, the webhook, the notification and the log's line.
    ASSERT_TRUE(WaitFor([&] { return mails() >= 1; }, 20000))
        << program->readAllStandardError().toStdString();
    ASSERT_TRUE(webhook.WaitForRequests(1, 10000));
    EXPECT_TRUE(Receiver::Body(webhook.Requests().at(0)).contains("down"));
    const QList<NotifyCall> shown = desk.WaitForNotifications(1, 10000);
    ASSERT_GE(shown.size(), 1) << desk.Diagnostics().toStdString();
    EXPECT_TRUE(WaitFor([&] { return eventLog().contains("-WebServer is down"); }, 10000))
        << eventLog().toStdString();
    errors += program->readAllStandardError();
    EXPECT_TRUE(errors.contains("is down")) << errors.toStdString();
    EXPECT_TRUE(
        errors.contains("a display would add the message box, the tone, the red window and the tray icon"))
        << errors.toStdString();

    // The site comes back: at the next check (the fail interval and the check interval after the
    // outage's, two minutes) the recovery goes out.
    Receiver site;
    ASSERT_TRUE(site.Listen({}, {}, sitePort));
    ASSERT_TRUE(WaitFor([&] { return mails() >= 2; }, 150000)) << eventLog().toStdString();
    EXPECT_TRUE(WaitFor([&] { return eventLog().contains("-WebServer is up"); }, 10000))
        << eventLog().toStdString();

    // SIGTERM closes it as the window closes, within a second.
    QElapsedTimer closing;
    closing.start();
    ::kill(pid_t(program->processId()), SIGTERM);
    ASSERT_TRUE(program->waitForFinished(1000));
    EXPECT_LT(closing.elapsed(), 1000);
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_TRUE(eventLog().trimmed().endsWith("-Application closed       OK")) << eventLog().toStdString();
}

// The headless face is the program itself, which links no Qt Gui or Widgets.
TEST(HeadlessProgram, LinksNoQtGuiOrWidgets)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(TAVISENT_BIN_DIR "/Tavisent")});
    ASSERT_TRUE(ldd.waitForFinished(10000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    ASSERT_TRUE(libraries.contains("libQt6Core")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6Widgets")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6Gui")) << libraries.toStdString();
}

} // namespace
