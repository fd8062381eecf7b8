/*
 * Drives the alert window on a private session bus and checks an outage, a recovery or a channel
 * test by its traces: the Notify calls seen on the bus, the event log codes, the message boxes,
 * the dialogs and standard error. The Notifications fixture starts the desk but no notification
 * server, so each test decides whether one runs before it opens the window. Outcomes arrive
 * through the event loop, so tests poll with bounded waits, and use a short fixed wait where
 * nothing is meant to happen. Environment variables and the bus connection belong to the whole
 * process, so what a test changes there can reach the next one.
 */
#include "monitor/alerts/AlertChannel.h"
#include "monitor/alerts/NotificationChannel.h"
#include "monitor/app/Monitor.h"
#include "monitor/settings/StorePasswordKeeper.h"
#include "monitor/window/AlertOptionsDialog.h"
#include "secrets/KeychainSecretStore.h"
#include "tests/common/ScriptedSmtpServer.h"
#include "tests/monitor/alerts/AlertWindowFixture.h"
#include "tests/monitor/alerts/NotificationDesk.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace
{

// Notifications are the one channel these settings switch on, so the outcome logged for the alert
// is the notification's own. SayWhy adds the "Reason:" line to the body.
const QByteArray NotificationsOn = "[Options]\nNotifications=1\nSayWhy=1\n";

// Standard error, kept in a file while the object lives.
class StandardErrorCapture
{
public:
    // Redirects descriptor 2 itself rather than a C++ stream, so output from Qt, the C library and
    // the program all lands in the file.
    StandardErrorCapture()
    {
        // The file has no descriptor until it is opened, so this must come before handle() is
        // used.
        m_file.open();
        // The real standard error is duplicated before dup2 replaces it; in the other order there
        // would be nothing left to go back to.
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    // Covers a test that leaves early on a failed ASSERT without having called Text().
    ~StandardErrorCapture() { restore(); }
    // Ends the capture as well as reading it: whatever is written afterwards goes to the real
    // standard error.
    QString Text()
    {
        // Must come before the seek. Descriptor 2 shares its file position with m_file, so a write
        // arriving after seek(0) would land on top of the captured text.
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore()
    {
        // Makes a second call harmless: Text() restores first, and the destructor then finds -1
        // and does nothing.
        if (m_saved < 0)
            return;
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    // Members are destroyed after the destructor's body, so descriptor 2 has left the file by the
    // time the file is removed.
    QTemporaryFile m_file;
    // Duplicate of the original standard error, owned by this object; -1 once it has been given
    // back.
    int m_saved = -1;
};

// The window on a desktop of its own: a private session bus with a real notification server.
class Notifications : public AlertWindow
{
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // its bus.
    void SetUp() override
    {
        AlertWindow::SetUp();
        ASSERT_TRUE(desk.Start()) << desk.Diagnostics().toStdString();
    }
    // The desk is a member, destroyed only with the fixture, so the bus side is still there while
    // the window is taken down.
    void TearDown() override { AlertWindow::TearDown(); }
    // ASSERT in a helper returns from the helper only; callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE so that the test stops too.
    void startServer() { ASSERT_TRUE(desk.StartServer()) << desk.Diagnostics().toStdString(); }
    // Qt counts a minimized window as visible, so isVisible() alone would be true before the
    // window has come forward.
    bool inView() const { return form->isVisible() && !(form->windowState() & Qt::WindowMinimized); }

    NotificationDesk desk;
};

} // namespace

TEST_F(Notifications, AnOutageShowsACriticalNotificationThatStaysWithTheSiteAndTheReason)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(openWindowWith(NotificationsOn));
    const QDateTime detected = declareOutage();

    // The wait may run out and return fewer calls, which is why the size is asserted before the
    // first element is read.
    const QList<NotifyCall> shown = desk.WaitForNotifications(1);
    ASSERT_EQ(shown.size(), 1);
    const NotifyCall& n = shown[0];
    EXPECT_EQ(n.appName, QStringLiteral("Tavisent"));
    // An id of 0 asks the server for a new notification instead of replacing an earlier one.
    EXPECT_EQ(n.replacesId, 0u);
    EXPECT_EQ(n.summary, QStringLiteral("http://localhost/ is down"));
    EXPECT_EQ(
        n.body,
        QStringLiteral("Web Site http://localhost/ is down since 01:05:09 PM.\nReason: connection refused"));
    // Hints are kept with their bus type, so the test also requires a byte; 2 is the critical
    // urgency, 1 the normal one.
    EXPECT_EQ(n.hints.value(QStringLiteral("urgency")), QStringLiteral("byte 2"));
    EXPECT_EQ(n.hints.value(QStringLiteral("desktop-entry")), QStringLiteral("string org.tavisent.tavisent"));
    // Actions travel as a flat list of pairs, the key followed by its label: one button here, with
    // the key "open".
    EXPECT_EQ(n.actions, (QStringList{QStringLiteral("open"), QStringLiteral("Open")}));
    EXPECT_EQ(n.expireTimeout, 0) << "stays until dismissed";
    EXPECT_EQ(ui->state(), QStringLiteral("Running in alert mode"));
    // Opening the window logs 1, and the outage adds 2 and 4. Waiting for the full list ensures
    // that the last entry read below is the alert's and not an earlier one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedCodes() == std::vector<int>{1, 2, 4}; }, 5000));
    EXPECT_EQ(lastLogEntry(), EventLogText::AlertEntry(detected, AlertOutcome::Sent));
}

TEST_F(Notifications, OpenBringsTheWindowForward)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(openWindowWith(NotificationsOn));
    declareOutage();
    ASSERT_EQ(desk.WaitForNotifications(1).size(), 1);
    form->setWindowState(Qt::WindowMinimized);
    // Proves the starting point; if the window were still in view, the wait below would pass
    // without the action doing anything.
    ASSERT_FALSE(inView());

    ASSERT_TRUE(desk.InvokeAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return inView(); }, 5000));
}

// The server's leave to come forward (its ActivationToken signal, sent before the action) is left
// where Qt's Wayland plugin takes it at the window's next activation; one for a notification of
// another program is not. The signal is sent here by hand, as the server would.
TEST_F(Notifications, TheServersActivationTokenIsHandedToTheWindowsActivation)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(openWindowWith(NotificationsOn));
    // A token inherited from the environment would make the first check fail and the later wait
    // pass at once.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    declareOutage();
    const QList<NotifyCall> shown = desk.WaitForNotifications(1);
    ASSERT_EQ(shown.size(), 1);
    // Runs a separate process and returns its exit code, so 0 means that the signal was sent, not
    // that the window has handled it.
    const auto sendToken = [](uint id, const QString& token) {
        return QProcess::execute(QStringLiteral("dbus-send"),
                                 {QStringLiteral("--session"), QStringLiteral("--type=signal"),
                                  QStringLiteral("/org/freedesktop/Notifications"),
                                  QStringLiteral("org.freedesktop.Notifications.ActivationToken"),
                                  QStringLiteral("uint32:%1").arg(id), QStringLiteral("string:") + token});
    };
    // The server's id plus 1000 stands for a notification that the window did not raise.
    ASSERT_EQ(sendToken(shown[0].answeredId + 1000, QStringLiteral("not-ours")), 0);
    // A round trip on the bus after it, and the signal has been read.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    // Nothing can be polled for when the right result is no change, so the events simply run for a
    // while.
    QTest::qWait(300);
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    ASSERT_EQ(sendToken(shown[0].answeredId, QStringLiteral("token-from-the-compositor")), 0);
    EXPECT_TRUE(QTest::qWaitFor([] { return qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"); }, 5000));
    EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), "token-from-the-compositor");
    // The environment is shared by the tests of this process, so the token must not stay behind.
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

TEST_F(Notifications, TheRecoveryReplacesTheOutagesNotificationWithANormalOne)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(openWindowWith(NotificationsOn));
    declareOutage();
    const QList<NotifyCall> first = desk.WaitForNotifications(1);
    ASSERT_EQ(first.size(), 1);

    // The outage was stamped 01:05:09 PM; 65 seconds later gives the 01:06:14 PM and the "1 min 5
    // s" expected below.
    clock.AdvanceSeconds(65);
    inet->Report(IInet::icResponseCompleted);
    ASSERT_EQ(ui->state(), QStringLiteral("Running in safe mode"));
    // The desk's list is cumulative: the outage's call is still element 0, so the recovery is
    // awaited as the second.
    const QList<NotifyCall> both = desk.WaitForNotifications(2);
    ASSERT_EQ(both.size(), 2);
    const NotifyCall& up = both[1];
    // The window has to remember the id the server answered for the outage and send it back; the
    // server then answers with that same id.
    EXPECT_EQ(up.replacesId, first[0].answeredId);
    EXPECT_EQ(up.answeredId, first[0].answeredId) << "the same notification, replaced";
    EXPECT_EQ(up.summary, QStringLiteral("http://localhost/ is up again"));
    EXPECT_EQ(
        up.body,
        QStringLiteral("Web Site http://localhost/ is up again at 01:06:14 PM; it was down for 1 min 5 s."));
    EXPECT_EQ(up.hints.value(QStringLiteral("urgency")), QStringLiteral("byte 1"));
    // Here -1 leaves the time on screen to the server, unlike the outage's 0, which never expires.
    EXPECT_EQ(up.expireTimeout, -1);
}

TEST_F(Notifications, WithoutAServerTheAlertGoesOnWithOneDiagnosticLine)
{
    ASSERT_NO_FATAL_FAILURE(openWindowWith(NotificationsOn));
    // Created after the window is open, so start-up messages are not captured.
    StandardErrorCapture standardError;
    const QDateTime detected = declareOutage();
    EXPECT_EQ(ui->state(), QStringLiteral("Running in alert mode"));
    EXPECT_TRUE(ui->alerts()->AlarmSounding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedCodes() == std::vector<int>{1, 2, 4}; }, 5000));
    EXPECT_EQ(lastLogEntry(), EventLogText::AlertEntry(detected, AlertOutcome::Failed))
        << "the only channel on failed";
    const QString said = standardError.Text();
    // Only lines that mention the notification are counted; unrelated output from Qt or the
    // platform does not disturb the count of one.
    const QStringList lines = said.split('\n', Qt::SkipEmptyParts).filter(QStringLiteral("notification"));
    ASSERT_EQ(lines.size(), 1) << said.toStdString();
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("Tavisent: no desktop notification shown for http://localhost/: ")))
        << said.toStdString();
    EXPECT_TRUE(boxes.empty());
}

// No session bus at all (none in the environment's address): the notification is a failed channel,
// said in one line, and as the only channel on, the alert's log line says it failed. The session
// bus is one per process, so the case runs in a process of its own.
TEST_F(AlertWindow, WithoutASessionBusTheNotificationIsAFailedChannelWithOneLine)
{
    // In this style the child runs the program afresh up to the statement instead of continuing
    // from a fork, so it does not inherit a bus connection that an earlier test has made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child prints its findings after Text() has given standard error back, because the parent
    // matches its pattern against that stream. The closing "logged, failed, lines" summary shows
    // which condition broke. _Exit skips the normal clean-up, hence the explicit flush before it.
    EXPECT_EXIT(
        {
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavisent-no-bus");
            openWindowWith(NotificationsOn);
            StandardErrorCapture standardError;
            const QDateTime detected = declareOutage();
            const bool logged = QTest::qWaitFor(
                [&] {
                    return loggedCodes() == std::vector<int>{1, 2, 4};
                },
                5000);
            const bool failed = lastLogEntry() == EventLogText::AlertEntry(detected, AlertOutcome::Failed);
            const QStringList lines =
                standardError.Text().split('\n', Qt::SkipEmptyParts).filter(QStringLiteral("notification"));
            for (const QString& line : lines)
                std::fprintf(stderr, "%s\n", qPrintable(line));
            std::fprintf(stderr, "logged %d, failed %d, lines %d\n", int(logged), int(failed),
                         int(lines.size()));
            std::fflush(stderr);
            std::_Exit(logged && failed && lines.size() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "Tavisent: no desktop notification shown for http://localhost/: there is no session bus to reach a "
        "notification server on \\(.*\\)\n"
        "logged 1, failed 1, lines 1");
}

TEST_F(Notifications, TheDialogSaysSoWhenTheOptionIsTickedWithoutAServer)
{
    // The round without a server must come first: the second starts one, and nothing in the loop
    // stops it again.
    for (const bool serverRuns : {false, true}) {
        SCOPED_TRACE(serverRuns ? "a server answers" : "no server");
        if (serverRuns) {
            ASSERT_NO_FATAL_FAILURE(startServer());
        }
        AlertOptionsDialog dialog(AlertOptions{}, nullptr);
        // The dialog gets its check from outside; here it is the real query to the bus, so the
        // answer depends on whether the server runs.
        dialog.SetNotificationCheck([](QObject* context, std::function<void(Result<void>)> answer) {
            NotificationChannel::AskForServer(context, std::move(answer));
        });
        dialog.show();
        auto* status = dialog.findChild<QLabel*>(QStringLiteral("notificationStatus"));
        QTest::qWait(300);
        EXPECT_TRUE(status->isHidden()) << "not asked while the option is off";
        dialog.findChild<QCheckBox*>(QStringLiteral("notifications"))->setChecked(true);
        // With a server the label must stay hidden, so the events run for a while before looking;
        // without one its appearance can be polled.
        if (serverRuns) {
            QTest::qWait(300);
            EXPECT_TRUE(status->isHidden()) << status->text().toStdString();
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return status->isVisible(); }, 5000));
            EXPECT_TRUE(
                status->text().startsWith(QStringLiteral("No desktop notification will be shown: no desktop "
                                                         "notification server answers")))
                << status->text().toStdString();
        }
    }
}

namespace
{

// Refuses points the mail settings at a closed port, Takes at the scripted server; Off leaves
// e-mail unticked.
enum class Mail { Off, Refuses, Takes };

struct TestButtonRow {
    const char* name;
    Mail mail;
    bool notifications;
    bool server;
    QStringList results; // the dialog's rows, each matched at its start
    bool netSend = false;
};

// Expected results stand in sorted order, because the test sorts what the dialog lists before
// comparing by position: "Desktop notification" comes before "E-mail". The names become part of
// the test names, so they must be unique and made of letters and digits.
const TestButtonRow kTestRows[] = {
    {"NothingOn", Mail::Off, false, false, {"No channel is switched on, so no test was sent."}},
    {"MailTaken", Mail::Takes, false, false, {"E-mail: sent to ops@example.org"}},
    {"MailRefused",
     Mail::Refuses,
     false,
     false,
     {"E-mail: not sent to ops@example.org: Email Sending Error: "}},
    {"NotificationShown", Mail::Off, true, true, {"Desktop notification: sent"}},
    {"NoNotificationServer",
     Mail::Off,
     true,
     false,
     {"Desktop notification: not sent: no desktop notification server answers"}},
    {"MailTakenNoNotificationServer",
     Mail::Takes,
     true,
     false,
     {"Desktop notification: not sent: no desktop notification server answers",
      "E-mail: sent to ops@example.org"}},
    {"NetworkMessage", Mail::Off, false, false, {"Network message: sent to alpha"}, true},
};

// The messenger stand-in first on the path, keeping what each call got in `inbox`.
class MessengerStandIn
{
public:
    explicit MessengerStandIn(const QString& inbox) : m_oldPath(qgetenv("PATH"))
    {
        QDir().mkpath(inbox);
        qputenv("PATH", QByteArray(TAVISENT_SOURCE_DIR "/tests/common/peers:") + m_oldPath);
        qputenv("TAVISENT_MESSENGER_INBOX", inbox.toLocal8Bit());
    }
    // Both variables are process-wide, so they are put back for the tests that follow.
    ~MessengerStandIn()
    {
        qputenv("PATH", m_oldPath);
        qunsetenv("TAVISENT_MESSENGER_INBOX");
    }

private:
    QByteArray m_oldPath;
};

class TestButton : public Notifications, public ::testing::WithParamInterface<TestButtonRow>
{
};

} // namespace

TEST_P(TestButton, ListsEachChannelsResultInTheDialog)
{
    const TestButtonRow& row = GetParam();
    if (row.server) {
        ASSERT_NO_FATAL_FAILURE(startServer());
    }
    ScriptedSmtpServer mailServer;
    const QString inbox = sb.Root() + QStringLiteral("/messenger");
    MessengerStandIn messenger(inbox);
    QByteArray settings;
    // Keys belong to the section above them, so the switches must be written before the [Alert]
    // heading. NetSend occurs twice with two meanings: 1 at the top switches the channel on,
    // "alpha" under [Alert] is the recipient.
    if (row.netSend)
        settings += "NetSend=1\n";
    if (row.mail != Mail::Off || row.netSend)
        settings += "SendEmail=" + QByteArray(row.mail != Mail::Off ? "1" : "0") +
                    "\nMailServer=127.0.0.1\nMailSender=monitor@example.org\n"
                    "[Alert]\nEmail=ops@example.org\nNetSend=alpha\n";
    // The scripted server exists in every row, but only a refusing row is given another port, a
    // closed one.
    settings += "[Options]\nMailPort=" +
                QByteArray::number(row.mail == Mail::Refuses ? ClosedPort() : mailServer.Port()) + "\n";
    ASSERT_NO_FATAL_FAILURE(openWindowWith(settings));

    // The dialog as the person sees it: the channel ticked there counts, before OK.
    QStringList listed;
    // Must be queued before the menu action, which does not return while the modal dialog is open;
    // the timer fires inside the dialog's own event loop. Without a dialog it returns, and the
    // empty list fails the size check below.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QCheckBox*>(QStringLiteral("notifications"))->setChecked(row.notifications);
        dialog->findChild<QPushButton*>(QStringLiteral("testAlert"))->click();
        auto* results = dialog->findChild<QListWidget*>(QStringLiteral("testResults"));
        (void)QTest::qWaitFor([&] { return results->count() >= row.results.size(); }, 10000);
        // Time for a surplus result to turn up, which the wait above would not notice as it stops
        // at the expected count.
        QTest::qWait(100);
        for (int i = 0; i < results->count(); ++i)
            listed << results->item(i)->text();
        // Closes the dialog so that trigger() below can return, without accepting the ticked
        // option.
        dialog->reject();
    });
    ui->find<QAction>(QStringLiteral("mnuOptions"))->trigger();

    ASSERT_EQ(listed.size(), row.results.size()) << listed.join('|').toStdString();
    // Channels may finish in any order, so the comparison must not depend on it.
    QStringList sorted = listed;
    sorted.sort();
    for (int i = 0; i < row.results.size(); ++i)
        EXPECT_TRUE(sorted[i].startsWith(row.results[i])) << sorted[i].toStdString();
    EXPECT_TRUE(boxes.empty()) << "no box per channel";
    if (row.mail == Mail::Takes) {
        EXPECT_TRUE(mailServer.Data.contains("Subject: Message Subject:   Web Alert (test)\r\n"))
            << mailServer.Data.constData();
    }
    if (row.netSend) {
        QStringList done;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !(done = QDir(inbox).entryList({QStringLiteral("*.done")})).isEmpty(); }, 5000));
        // The wait above is not fatal, so the list can still be empty here.
        if (!done.isEmpty()) {
            // Dropping the five characters of ".done" gives the stem shared by the files of one
            // call: "x.done" leads to "x.stdin".
            const QString stem = inbox + '/' + done[0].chopped(5);
            EXPECT_TRUE(
                Sandbox::ReadAll(stem + ".stdin").startsWith("Message Subject:   Web Alert (test)\r\n"));
        }
    }
    EXPECT_EQ(loggedCodes(), std::vector<int>{1}) << "a test is no outage";
}

INSTANTIATE_TEST_SUITE_P(Channels, TestButton, ::testing::ValuesIn(kTestRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The test's e-mail asks the secret store for its password and waits for it (here in vain) with the
// events going on: meanwhile the site goes down. Its alert goes out as the saved options say, not as
// the test's options (no notification, no reason, the saved webhook), and the saved options are what
// the monitor holds throughout and after.
TEST_F(Notifications, AnOutageWhileATestStartsIsAlertedAsTheSavedOptionsSay)
{
    ASSERT_TRUE(desk.StartSilentSecretStore()) << desk.Diagnostics().toStdString();
    ASSERT_NO_FATAL_FAILURE(startServer());
    // The transfer control is scripted: neither webhook is reached, and each failure names its peer.
    ASSERT_NO_FATAL_FAILURE(openWindowWith(
        "DisplayMessage=1\nSendEmail=1\nMailServer=127.0.0.1\nMailSender=monitor@example.org\n"
        "[Alert]\nEmail=ops@example.org\n"
        "[Options]\nMailSecurity=starttls\nMailUser=night\nWebhookUrl=http://127.0.0.1:8101/saved\n"));
    auto* monitor = ui->find<Monitor>(QStringLiteral("Monitor"));
    const AlertOptions saved = monitor->Options();
    // Both options must be off in the saved set, or the checks below could not tell it from the
    // test's set.
    ASSERT_FALSE(saved.Notifications);
    ASSERT_FALSE(saved.SayWhy);
    AlertOptions shown = saved;
    shown.Notifications = true;
    shown.SayWhy = true;
    OutboundOptions outbound = LoadOutboundOptions();
    outbound.WebhookUrl = QStringLiteral("http://127.0.0.1:8202/shown");
    ui->start();
    // Keeps hold of the control that is running the site's check now, so that the timer reports on
    // this one whatever inet points to later.
    ScriptedInet* check = inet;
    ASSERT_TRUE(check->executing);

    // While the test's e-mail waits for the store, the check finds the server refusing.
    std::optional<AlertOptions> heldMeanwhile;
    // Fires while sendTest is still waiting for the silent store and running events. The optional
    // stays empty if it did not, which the first assertion after the call detects.
    QTimer::singleShot(300, [&] {
        heldMeanwhile = monitor->Options();
        check->Report(IInet::icError, IInet::ErrorCannotConnect);
    });
    QStringList results;
    const int started = monitor->sendTest(
        shown, outbound, [&](const QString& channel, const QString& tried, const ChannelResult& r) {
            results << channel + (r.delivered ? " sent to " : " not sent to ") + tried;
        });

    ASSERT_TRUE(heldMeanwhile.has_value()) << "the site did not go down while the test started";
    EXPECT_FALSE(heldMeanwhile->Notifications) << "the test's options stood in for the saved ones";
    EXPECT_FALSE(heldMeanwhile->SayWhy);
    EXPECT_TRUE(*heldMeanwhile == saved);
    EXPECT_EQ(ui->state(), QStringLiteral("Running in alert mode"));
    // Notification, e-mail and webhook are started; each reports once through the callback,
    // possibly after sendTest has returned.
    EXPECT_EQ(started, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 3; }, 10000))
        << results.join('|').toStdString();
    results.sort();
    // The notification has no recipient, so its line ends right after "sent to ".
    EXPECT_EQ(results, (QStringList{"Desktop notification sent to ", "E-mail not sent to ops@example.org",
                                    "Webhook not sent to 127.0.0.1:8202"}))
        << results.join('|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedCodes() == std::vector<int>{1, 2, 4}; }, 10000));

    // The outage: no notification, no reason, and the saved webhook tried.
    const QList<NotifyCall> notified = desk.WaitForNotifications(2, 1500);
    ASSERT_GE(notified.size(), 1);
    EXPECT_EQ(notified.size(), 1) << "only the test's";
    EXPECT_FALSE(notified[0].summary.endsWith(QStringLiteral(" is down")))
        << notified[0].summary.toStdString();
    // The prefix matches an outage message and a test message alike, so a count of one also shows
    // that the test opened no such box.
    QStringList localMessages;
    for (const ShownBox& box : boxes)
        if (box.prompt.startsWith(QStringLiteral("Message Subject:   Web Alert")))
            localMessages << box.prompt;
    ASSERT_EQ(localMessages.size(), 1) << localMessages.join('|').toStdString();
    EXPECT_FALSE(localMessages[0].contains(QStringLiteral("Reason:"))) << localMessages[0].toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->findChild<QMessageBox*>(QStringLiteral("channelFailure")); }, 5000));
    const QString failure = form->findChild<QMessageBox*>(QStringLiteral("channelFailure"))->text();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Webhook Sending Error: "))) << failure.toStdString();
    // The ports tell the two webhooks apart: 8101 is the saved one, 8202 the one given to the
    // test.
    EXPECT_TRUE(failure.contains(QStringLiteral("127.0.0.1:8101"))) << failure.toStdString();

    // Afterwards the saved options are as they were, in the monitor and in the file.
    EXPECT_TRUE(monitor->Options() == saved);
    const QByteArray file = Sandbox::ReadAll(sb.SettingsFile());
    // "/shown" occurs only in the test's webhook address, so finding it would mean that the test's
    // options had been written to the file.
    EXPECT_FALSE(file.contains("/shown")) << file.constData();
    EXPECT_FALSE(file.contains("Notifications=1")) << file.constData();
}

TEST_F(Notifications, ASecretStoreThatNeverAnswersCostsTheAlertAtMostTwoSeconds)
{
    ASSERT_TRUE(desk.StartSilentSecretStore()) << desk.Diagnostics().toStdString();
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(
        openWindowWith("SendEmail=1\nMailServer=127.0.0.1\nMailSender=monitor@example.org\n"
                       "[Alert]\nEmail=ops@example.org\n"
                       "[Options]\nNotifications=1\nMailSecurity=starttls\nMailUser=night\n"));
    // Started before the outage is declared, so that time spent blocked inside that call counts
    // too.
    QElapsedTimer wall;
    wall.start();
    const QDateTime detected = declareOutage();
    EXPECT_EQ(ui->state(), QStringLiteral("Running in alert mode"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedCodes() == std::vector<int>{1, 2, 4}; }, 10000));
    // The limit lies between the two waits: 2 s plus some slack passes, 30 s cannot.
    EXPECT_LT(wall.elapsed(), 4000) << "the store's wait at an alert is 2 s, not 30";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].prompt.startsWith(
        QStringLiteral("Email Sending Error: The desktop's secret store did not answer within 2 s")))
        << boxes[0].prompt.toStdString();
    EXPECT_EQ(desk.WaitForNotifications(1).size(), 1) << "the notification went out all the same";
    // One delivered channel is enough for Sent, even though the e-mail failed; Failed is expected
    // above where the only channel failed.
    EXPECT_EQ(lastLogEntry(), EventLogText::AlertEntry(detected, AlertOutcome::Sent));
}

TEST_F(Notifications, TheOptionsDialogIsOnScreenBeforeTheSecretStoreAnswers)
{
    ASSERT_TRUE(desk.StartSilentSecretStore()) << desk.Diagnostics().toStdString();
    // Declared before the dialog, which holds a pointer to it, so it is destroyed after the
    // dialog.
    StorePasswordKeeper keeper(std::make_unique<KeychainSecretStore>(1500));
    AlertOptions current;
    current.Security = MailSecurity::StartTls;
    current.MailUser = QStringLiteral("night");
    QElapsedTimer wall;
    wall.start();
    AlertOptionsDialog dialog(current, &keeper);
    dialog.show();
    // Below the 1500 allowed to the store, so a dialog that sat out the store's wait before
    // showing would go over the limit.
    EXPECT_LT(wall.elapsed(), 1000);
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("mailPassword"));
    EXPECT_EQ(password->placeholderText(), QStringLiteral("Looking in the secret store..."));
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("secretStoreStatus"));
    // The failure arrives later, through the event loop, and shows up as a status text in the open
    // dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->isVisible(); }, 5000));
    EXPECT_TRUE(status->text().contains(QStringLiteral("did not answer"))) << status->text().toStdString();
}
