/*
 * Checks that a mail error box left open does not delay the rest of an alert. Each row points the
 * mail at a closed port or at a scripted server that greets with 554, then declares an outage. The
 * onBox hook records the window's state and the alarm while the box is up and moves the test's
 * clock on, so the log entry can be checked against the moment of detection.
 */
#include "tests/common/ScriptedSmtpServer.h"
#include "tests/monitor/alerts/AlertWindowFixture.h"

#include <QTcpServer>

namespace
{

enum class MailServer { Refuses, Answers554 };

struct MailFailureRow {
    const char* name;
    MailServer server;
    bool localMessage;
    // Expected to be false as soon as one channel delivered the alert, even though the mail
    // failed.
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
    // The DisplayMessage line has to stay ahead of "[Alert]", or it would fall out of the
    // [Settings] section that openWindowWith opens.
    ASSERT_NO_FATAL_FAILURE(openWindowWith(
        QByteArray("SendEmail=1\nMailServer=127.0.0.1\nMailSender=monitor@example.org\n") +
        (row.localMessage ? "DisplayMessage=1\n" : "") +
        "[Alert]\nEmail=ops@example.org\n[Options]\nMailPort=" + QByteArray::number(port) + "\n"));

    // What the window shows while the mail's error box is up; the person reads it 36 s later.
    QString stateAtTheBox;
    bool alarmAtTheBox = false;
    QString mailBox;
    // Set before the outage is declared, so that no box is missed. The local message, known by its
    // first words, is passed over; otherwise it could be taken for the mail's error.
    onBox = [&](const QString& prompt) {
        if (prompt.startsWith(QStringLiteral("Message Subject:")))
            return;
        mailBox = prompt;
        stateAtTheBox = ui->state();
        alarmAtTheBox = ui->alerts()->AlarmSounding();
        // Moves the test's clock, not real time. An entry stamped when the box closes would be 36
        // s later than `detected`, and the last check would fail.
        clock.AdvanceSeconds(36);
    };
    const QDateTime detected = declareOutage();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !mailBox.isEmpty(); }, 10000));
    // Code 4 is the alert's own entry, so its arrival shows that the log line has been written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedCodes() == std::vector<int>{1, 2, 4}; }, 5000));
    EXPECT_EQ(stateAtTheBox, QStringLiteral("Running in alert mode")) << mailBox.toStdString();
    EXPECT_TRUE(alarmAtTheBox);
    if (row.server == MailServer::Answers554)
        EXPECT_TRUE(mailBox.contains(QStringLiteral("554"))) << mailBox.toStdString();
    else
        EXPECT_TRUE(mailBox.startsWith(QStringLiteral("Email Sending Error: "))) << mailBox.toStdString();
    EXPECT_EQ(lastLogEntry(), EventLogText::AlertEntry(detected, row.logSaysFailed))
        << "the detection's time, not the click's";
}

INSTANTIATE_TEST_SUITE_P(Servers, MailFailure, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });
