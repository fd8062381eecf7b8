/*
 * Compares the texts built from a hand-made alert event with those of AlertText or with fixed
 * strings, for the mail, the local message, the network message and the notification. The wording
 * tests start from outage() and change only the kind, reason or detail they are about. The last
 * test turns to the log and checks that entries for different outcomes keep one length.
 */
#include "monitor/alerts/AlertWording.h"
#include "monitor/logs/EventLogText.h"
#include "monitor/rules/AlertText.h"

#include <gtest/gtest.h>

namespace
{

AlertEvent outage(const QString& reason = {})
{
    AlertEvent e;
    e.kind = AlertKind::Down;
    e.url = QStringLiteral("  http://example.org/ ");
    e.reason = reason;
    e.time = QDateTime(QDate(2026, 3, 14), QTime(16, 7, 41));
    return e;
}

} // namespace

TEST(AlertWording, WithoutAReasonEveryTextIsTheMonitorsOwn)
{
    const AlertEvent e = outage();
    const QString subject = AlertText::Subject();
    const QString body = AlertText::Body(e.url, e.time, e.time);
    const AlertWording::Text mail = AlertWording::Mail(e);
    EXPECT_EQ(mail.subject, subject);
    EXPECT_EQ(mail.body, body);
    EXPECT_EQ(AlertWording::LocalMessage(e), AlertText::LocalMessage(subject, body));
    EXPECT_EQ(AlertWording::NetworkMessage(e), AlertText::NetworkMessage(subject, body));
}

TEST(AlertWording, AReasonIsOneLastLineOfTheMailTheLocalMessageAndTheNotification)
{
    const AlertEvent e = outage(QStringLiteral("connection refused"));
    const QString body = AlertText::Body(e.url, e.time, e.time);
    EXPECT_EQ(AlertWording::Mail(e).body, body + QStringLiteral("\r\nReason: connection refused"));
    EXPECT_EQ(AlertWording::LocalMessage(e), AlertText::LocalMessage(AlertText::Subject(), body) +
                                                 QStringLiteral("\r\nReason: connection refused"));
    EXPECT_TRUE(AlertWording::Notification(e).body.endsWith(QStringLiteral("\nReason: connection refused")));
    // The right side comes from an event with no reason, so equality shows that a reason leaves
    // this text unchanged.
    EXPECT_EQ(AlertWording::NetworkMessage(e), AlertWording::NetworkMessage(outage()))
        << "the network message carries the alert only";
}

TEST(AlertWording, TheNotificationNamesTheSiteAndWhen)
{
    const AlertWording::Text n = AlertWording::Notification(outage());
    EXPECT_EQ(n.subject, QStringLiteral("http://example.org/ is down"));
    // The event's 16:07:41 has to appear on the 12-hour clock, as 04:07:41 PM.
    EXPECT_EQ(n.body, QStringLiteral("Web Site http://example.org/ is down since 04:07:41 PM."));
}

TEST(AlertWording, ATestSaysSoInTheSubjectOfTheMailAndTheNetworkMessage)
{
    AlertEvent e = outage();
    e.kind = AlertKind::Test;
    EXPECT_EQ(AlertWording::Mail(e).subject, QStringLiteral("Message Subject:   Web Alert (test)"));
    EXPECT_TRUE(AlertWording::NetworkMessage(e).startsWith(
        QStringLiteral("Message Subject:   Web Alert (test)\r\n")));
    // The event still has the address and time of an outage; only its kind keeps the mail from
    // claiming one.
    EXPECT_FALSE(AlertWording::Mail(e).body.contains(QStringLiteral("is down")));
}

TEST(AlertWording, AWarningCarriesItsOwnText)
{
    AlertEvent e = outage();
    e.kind = AlertKind::Warning;
    e.detail = QStringLiteral("the certificate ends in 5 days");
    EXPECT_TRUE(AlertWording::Mail(e).body.contains(
        QStringLiteral("http://example.org/: the certificate ends in 5 days")));
    EXPECT_EQ(AlertWording::Notification(e).body, e.detail);
}

TEST(AlertLogLine, AFailedOrPausedAlertEndsInTheColumnOfASentOne)
{
    const QDateTime at(QDate(2026, 3, 14), QTime(16, 7, 41));
    const QString sent = EventLogText::AlertEntry(at, AlertOutcome::Sent);
    EXPECT_EQ(sent, EventLogText::Entry(4, at));
    EXPECT_TRUE(sent.endsWith(QStringLiteral("   Alert sent")));
    const struct {
        AlertOutcome outcome;
        QString response;
    } rows[] = {
        {AlertOutcome::Failed, QStringLiteral(" Alert failed")},
        {AlertOutcome::Paused, QStringLiteral(" Alert paused")},
    };
    for (const auto& row : rows) {
        const QString entry = EventLogText::AlertEntry(at, row.outcome);
        EXPECT_EQ(EventLogText::AlertResponseText(row.outcome), row.response);
        EXPECT_EQ(entry.size(), sent.size()) << row.response.toStdString();
        // The sent ending is three blanks and "Alert sent", 3 + 10 = 13 characters; " Alert
        // failed" and " Alert paused" are one blank and 12 characters, also 13. Cutting 13 and
        // adding the response must therefore give the whole entry, and a new wording for the sent
        // ending needs this number changed with it.
        EXPECT_EQ(entry, sent.chopped(13) + row.response);
    }
}
