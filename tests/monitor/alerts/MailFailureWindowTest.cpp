/*
 * Runs the loaded window against loopback mail servers that refuse, stay silent or take the mail,
 * and checks what the window, the alarm and the log do meanwhile. A test writes the settings,
 * opens the window, installs an onBox callback or a timer to play the person, and then calls
 * declareOutage(). The callbacks record what they see in locals, which are checked afterwards. The
 * test clock moves only when told, so a log entry's time shows which moment it was taken from.
 */
#include "tests/common/ScriptedSmtpServer.h"
#include "tests/monitor/alerts/AlertWindowFixture.h"
#include "tests/scenarios/extras/ExtrasFixture.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace
{

enum class MailServer { Refuses, Answers554 };

struct MailFailureRow {
    const char* name;
    MailServer server;
    bool localMessage;
    // Chooses between the Failed and the Sent form of the entry. Code 4 is expected in the log
    // either way, so the codes alone cannot tell the two apart.
    bool logSaysFailed;
};

const MailFailureRow kRows[] = {
    {"Refused", MailServer::Refuses, false, true},
    {"Answers554", MailServer::Answers554, false, true},
    // The local message reached the person, so the alert was not lost.
    {"RefusedWithTheLocalMessage", MailServer::Refuses, true, false},
};

class MailFailure : public AlertWindow, public ::testing::WithParamInterface<MailFailureRow>
{
};

} // namespace

TEST_P(MailFailure, TheErrorBoxHoldsBackNeitherTheRedWindowNorTheAlarmNorTheLogLine)
{
    const MailFailureRow& row = GetParam();
    ScriptedSmtpServer refusing;
    refusing.Greeting = {ScriptedSmtpServer::Action::Reply, {"554 no mail service here\r\n"}};
    const quint16 port = row.server == MailServer::Refuses ? ClosedPort() : refusing.Port();
    // openWindowWith() puts this text straight after its own [Settings] header, so the first keys
    // belong to that section. DisplayMessage has to stand before the [Alert] line, or it would
    // land in another section.
    ASSERT_NO_FATAL_FAILURE(openWindowWith(
        QByteArray("SendEmail=1\nMailServer=127.0.0.1\nMailSender=monitor@example.org\n") +
        (row.localMessage ? "DisplayMessage=1\n" : "") +
        "[Alert]\nEmail=ops@example.org\n[Options]\nMailPort=" + QByteArray::number(port) + "\n"));

    // What the window shows while the mail's error box is up; the person reads it 36 s later.
    QString stateAtTheBox;
    bool alarmAtTheBox = false;
    QString mailBox;
    onBox = [&](const QString& prompt) {
        // The local message also arrives through onBox; passing over it leaves mailBox to the
        // mail's error alone.
        if (prompt.startsWith(QStringLiteral("Message Subject:")))
            return;
        mailBox = prompt;
        stateAtTheBox = ui->state();
        alarmAtTheBox = ui->alerts()->AlarmSounding();
        // Moves the clock while the box is still up, so an entry stamped after the click would be
        // 36 s later than `detected` and fail the last check.
        clock.AdvanceSeconds(36);
    };
    const QDateTime detected = declareOutage();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !mailBox.isEmpty(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedCodes() == std::vector<int>{1, 2, 4}; }, 5000));
    EXPECT_EQ(stateAtTheBox, QStringLiteral("Running in alert mode")) << mailBox.toStdString();
    EXPECT_TRUE(alarmAtTheBox);
    if (row.server == MailServer::Answers554)
        EXPECT_TRUE(mailBox.contains(QStringLiteral("554"))) << mailBox.toStdString();
    else
        EXPECT_TRUE(mailBox.startsWith(QStringLiteral("Email Sending Error: "))) << mailBox.toStdString();
    EXPECT_EQ(lastLogEntry(), EventLogText::AlertEntry(detected, row.logSaysFailed ? AlertOutcome::Failed
                                                                                   : AlertOutcome::Sent))
        << "the detection's time, not the click's";
}

// The row's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Servers, MailFailure, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{

// Ends in the middle of a line: the caller appends the port and a line feed. It begins with
// [Settings] keys, so further keys of that section go in front of it.
const QByteArray kMailTo = "SendEmail=1\nMailServer=127.0.0.1\nMailSender=monitor@example.org\n"
                           "[Alert]\nEmail=ops@example.org\n[Options]\nMailPort=";

} // namespace

TEST_F(AlertWindow, AClosedWindowLogsTheOutageWhoseMailStillWaitsBeforeItsClosing)
{
    // A mail server that takes the connection and says nothing until told to refuse.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Null until the mail's connection arrives, which is how the timer below knows that the
    // session has begun. It also turns null again if the socket is deleted.
    QPointer<QTcpSocket> client;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { client = silent.nextPendingConnection(); });
    ASSERT_NO_FATAL_FAILURE(openWindowWith(kMailTo + QByteArray::number(silent.serverPort()) + "\n"));

    // The person closes the window 4 s into the mail's wait for a greeting; the server refuses
    // afterwards, which ends the session.
    std::vector<int> codesBeforeClose;
    std::vector<int> codesAtClose;
    QDateTime closedAt;
    bool refused = false;
    QTimer person;
    person.setInterval(20);
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (!client)
            return;
        // `client` stays set after this tick, so without the stop a later tick could close the
        // window and write to the socket again.
        person.stop();
        codesBeforeClose = loggedCodes();
        clock.AdvanceSeconds(4);
        closedAt = clock.Now();
        form->close();
        // Read as soon as close() returns and before the server answers, so both entries must have
        // been written during the close itself.
        codesAtClose = loggedCodes();
        client->write("554 not now\r\n");
        client->disconnectFromHost();
        refused = true;
    });
    person.start();
    const QDateTime detected = declareOutage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused; }, 10000)) << "the mail never reached the server";

    EXPECT_EQ(codesBeforeClose, (std::vector<int>{1, 2})) << "the line waits for the mail server";
    EXPECT_EQ(codesAtClose, (std::vector<int>{1, 2, 4, 6})) << "in time order";
    const QString log = QString::fromLatin1(Sandbox::ReadAll(logPath()));
    // The alert's entry must come directly before the closing one and keep the earlier time:
    // detection at T, closing at T + 4 s. With the mail still undecided, the expected outcome is
    // Sent.
    EXPECT_TRUE(log.endsWith(EventLogText::AlertEntry(detected, AlertOutcome::Sent) +
                             EventLogText::Entry(kProgramCloses, closedAt)))
        << log.toStdString();
    // The session ends later: the outage stays in the log once, before the close.
    QTest::qWait(300);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4, 6}));
}

TEST_F(AlertWindow, TheLocalMessageWaitsForItsOkWhileTheWindowIsRedAndTheAlarmSounds)
{
    ScriptedSmtpServer mailServer;
    ASSERT_NO_FATAL_FAILURE(
        openWindowWith("DisplayMessage=1\n" + kMailTo + QByteArray::number(mailServer.Port()) + "\n"));
    QString stateAtTheBox;
    QString captionAtTheBox;
    QColor colourAtTheBox;
    bool alarmAtTheBox = false;
    bool alarmTicked = false;
    bool mailStarted = false;
    std::vector<int> loggedAtTheBox;
    onBox = [&](const QString& prompt) {
        if (!prompt.startsWith(QStringLiteral("Message Subject:")))
            return;
        stateAtTheBox = ui->state();
        captionAtTheBox = form->windowTitle();
        colourAtTheBox = SurfaceColour(form.get());
        alarmAtTheBox = ui->alerts()->AlarmSounding();
        // While the box waits the mail goes out and the alarm blinks the window's picture.
        mailStarted = QTest::qWaitFor([&] { return mailServer.DataComplete; }, 5000);
        const QImage before = form->windowIcon().pixmap(32, 32).toImage();
        alarmTicked =
            QTest::qWaitFor([&] { return form->windowIcon().pixmap(32, 32).toImage() != before; }, 3000);
        // Taken once the wait for the mail's data is over, so an alert entry missing here is held
        // back by the box and not by the mail.
        loggedAtTheBox = loggedCodes();
        clock.AdvanceSeconds(10); // the person clicks OK 10 s later
    };
    const QDateTime detected = declareOutage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stateAtTheBox.isEmpty(); }, 5000)) << "no local message";

    EXPECT_EQ(stateAtTheBox, QStringLiteral("Running in alert mode"));
    EXPECT_EQ(captionAtTheBox, QStringLiteral("localhost/  is down"));
    EXPECT_GT(colourAtTheBox.red(), 100) << "the window is red";
    EXPECT_EQ(colourAtTheBox.blue(), 0);
    EXPECT_TRUE(alarmAtTheBox);
    EXPECT_TRUE(mailStarted) << "the mail does not wait for the box";
    EXPECT_TRUE(alarmTicked) << "the alarm does not wait for the box";
    EXPECT_EQ(loggedAtTheBox, (std::vector<int>{1, 2})) << "the line waits for every channel, the box too";
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedCodes() == std::vector<int>{1, 2, 4}; }, 5000));
    EXPECT_EQ(lastLogEntry(), EventLogText::AlertEntry(detected, AlertOutcome::Sent));
}
