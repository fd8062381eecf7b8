#include "tests/scenarios/checkcycle/EndToEndFixture.h"

#include <QElapsedTimer>

// The server's machine is switched off: the connection attempts go unanswered. At the connection
// limit the check reports the server unreachable, and the outage alert goes out by mail.
TEST_F(EndToEnd, AMachineThatNeverAnswersIsAnOutageAndTheAlertIsMailed)
{
    if (!InPrivateNetwork())
        return;
    FullQueueListener dropping;
    ASSERT_TRUE(dropping.Listen(QHostAddress::LocalHost));
    ASSERT_TRUE(startMailServer("127.0.0.27")) << smtp.Diagnostics().toStdString();

    openWindow();
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(dropping.Port());
    ui().text(FormIndex::WebSite)->setText(address);
    mailAlertsTo(QStringLiteral("127.0.0.27"), {"ops@example.org"});
    ui().start();
    QElapsedTimer t;
    t.start();

    ASSERT_TRUE(waitForPanel(kAlert, 40000)) << ui().state().toStdString();
    EXPECT_GE(t.elapsed(), 19000) << "the attempt was not dropped but refused";
    EXPECT_EQ(form->windowTitle(), QStringLiteral("127.0.0.1:%1/  is down").arg(dropping.Port()));
    ASSERT_TRUE(smtp.WaitFor("MESSAGE 1\n", 10000)) << smtp.Diagnostics().toStdString();
    // The log line follows once the mail server has taken the message.
    EXPECT_TRUE(QTest::qWaitFor([&] { return loggedCodes() == std::vector<int>{1, 2, 4}; }, 5000));
    EXPECT_EQ(Sandbox::ReadAll(maildir + "/1.rcpt"), QByteArray("ops@example.org\n"));
    EXPECT_TRUE(Sandbox::ReadAll(maildir + "/1.eml").contains(address.toLatin1()));
}

// A server that keeps the answer coming without ever completing it (silence, one byte a second,
// interim answers without end) holds the check only until the 60 s deadline: nothing visible
// changes, and the next check runs at its time.
class EndToEndDeadline : public EndToEnd, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(EndToEndDeadline, ACheckNeverAnsweredInFullEndsAtTheDeadlineAndTheNextOneRuns)
{
    ASSERT_TRUE(startWeb(GetParam())) << web.Diagnostics().toStdString();
    openWindow();
    ui().text(FormIndex::WebSite)->setText(QStringLiteral("http://127.0.0.1:%1/").arg(webPort));
    const QString caption = form->windowTitle();
    ui().start();
    ASSERT_TRUE(web.WaitFor("REQUEST /\n", 5000)) << web.Diagnostics().toStdString();
    QElapsedTimer t;
    t.start();
    // The control lets the connection go at the deadline.
    ASSERT_TRUE(web.WaitFor("CLOSED ", 75000)) << web.Diagnostics().toStdString();
    EXPECT_GE(t.elapsed(), 55000);
    QTest::qWait(200);
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(ui().state(), kSafe);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2}));

    advanceClock(61);
    EXPECT_TRUE(QTest::qWaitFor([&] { return web.Output().count("REQUEST /\n") == 2; }, 10000))
        << web.Diagnostics().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, EndToEndDeadline, ::testing::Values("hang", "trickle", "interim"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });
