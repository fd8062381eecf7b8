#include "monitor/job/JobState.h"
#include "tests/scenarios/checkcycle/EndToEndFixture.h"
#include "tests/scenarios/extras/ExtrasFixture.h"

#include <QDir>
#include <QLabel>

namespace
{

// The window with its real components, against a real web server whose answer the test changes and
// a real mail server (aiosmtpd) on port 25, in a network of the test's own where it can have it.
class ExtrasEndToEnd : public EndToEnd
{
protected:
    void SetUp() override
    {
        RefuseBrowsers();
        EndToEnd::SetUp();
    }
    void TearDown() override
    {
        EndToEnd::TearDown();
        AllowBrowsers();
    }
    // A web server answering every request with `status` until answerWith says otherwise.
    bool startWebAnswering(const QByteArray& status)
    {
        statusFile = sb.Root() + "/status";
        answerWith(status);
        if (!web.Start(SystemPython(), {QStringLiteral(TAVISENT_EXTRAS_PEERS "/status_peer.py"), statusFile},
                       "PORT "))
            return false;
        address = QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(web.ReadyValue()));
        host = address.mid(7);
        return true;
    }
    void answerWith(const QByteArray& status) const { Sandbox::WriteAll(statusFile, status + "\n"); }
    // The settings a user left: the address watched, the e-mail alert to one address through the
    // test's mail server, and `more` (further sections) as written by hand. The window reads them.
    void openWindowWith(const QByteArray& more)
    {
        Sandbox::WriteAll(sb.SettingsFile(), "[Settings]\nWebSite=" + address.toLatin1() +
                                                 "\nSendEmail=1\nMailServer=" + kMailServer +
                                                 "\nMailSender=monitor@example.org\n"
                                                 "[Alert]\nEmail=\"ops@example.org\"\n" +
                                                 more);
        SetSettingsFolder(sb.ConfigFolder());
        openWindow();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_EQ(ui().text(FormIndex::WebSite)->text(), address);
    }
    // The accepted message `n`: its header lines and its body.
    QPair<QList<QByteArray>, QByteArray> message(int n) const
    {
        const QByteArray bytes = Sandbox::ReadAll(QStringLiteral("%1/%2.eml").arg(maildir).arg(n));
        const qsizetype split = bytes.indexOf("\r\n\r\n");
        EXPECT_GT(split, 0) << bytes.constData();
        return {bytes.left(split).split('\n'), bytes.mid(split + 4)};
    }

    static constexpr const char* kMailServer = "127.0.0.27";
    QString statusFile;
    QString address;
    QString host; // the address without its scheme, as the caption shows it
};

} // namespace

TEST_F(ExtrasEndToEnd, AnHttpErrorIsAnOutageWhenTheOptionsSaySoAndItsEndIsMailed)
{
    if (!InPrivateNetwork())
        return;
    ASSERT_TRUE(startWebAnswering("500 Internal Server Error")) << web.Diagnostics().toStdString();
    ASSERT_TRUE(startMailServer(kMailServer)) << smtp.Diagnostics().toStdString();
    ASSERT_NO_FATAL_FAILURE(openWindowWith("[Options]\nDownOnHttpError=1\nRecoveryMail=1\n"));

    ui().start();
    ASSERT_TRUE(waitForPanel(kAlert)) << ui().state().toStdString();
    EXPECT_TRUE(web.Output().contains("REQUEST / 500\n"));
    EXPECT_EQ(form->windowTitle(), host + "  is down");
    const QColor red = SurfaceColour(form.get());
    EXPECT_GT(red.red(), 100);
    EXPECT_EQ(red.blue(), 0);
    ASSERT_TRUE(smtp.WaitFor("MESSAGE 1\n", 5000)) << smtp.Diagnostics().toStdString();
    // The log line follows once the mail server has taken the message.
    EXPECT_TRUE(QTest::qWaitFor([&] { return loggedCodes() == std::vector<int>{1, 2, 4}; }, 5000));
    const auto [alertHeaders, alertBody] = message(1);
    EXPECT_TRUE(alertHeaders.contains("Subject: Message Subject:   Web Alert\r"));
    EXPECT_EQ(alertBody, AlertText::Body(address, clock.Now(), clock.Now()).toLatin1() + "\r\n");

    // The server answers again; the next check, a fail interval later, ends the outage.
    answerWith("200 OK");
    constexpr int64_t kOutageSeconds = 2 * 60 + 1;
    advanceClock(kOutageSeconds);
    ASSERT_TRUE(waitForPanel(kSafe)) << ui().state().toStdString();
    EXPECT_EQ(form->windowTitle(), host + "  is up");
    EXPECT_EQ(SurfaceColour(form.get()).red(), 0);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4, 5}));
    ASSERT_TRUE(smtp.WaitFor("MESSAGE 2\n", 5000)) << smtp.Diagnostics().toStdString();
    const auto [recoveryHeaders, recoveryBody] = message(2);
    EXPECT_TRUE(recoveryHeaders.contains("Subject: Message Subject:   Web Recovery\r"))
        << recoveryHeaders.join('\n').toStdString();
    EXPECT_TRUE(recoveryBody.contains(" is up again.")) << recoveryBody.toStdString();
    EXPECT_EQ(recoveryBody,
              AlertText::RecoveryBody(address, kOutageSeconds, clock.Now(), clock.Now()).toLatin1() + "\r\n");
    EXPECT_EQ(Sandbox::ReadAll(maildir + "/2.rcpt"), QByteArray("ops@example.org\n"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

TEST_F(ExtrasEndToEnd, WithTheDefaultOptionsAnHttpErrorChangesNothing)
{
    if (!InPrivateNetwork())
        return;
    ASSERT_TRUE(startWebAnswering("500 Internal Server Error")) << web.Diagnostics().toStdString();
    ASSERT_TRUE(startMailServer(kMailServer)) << smtp.Diagnostics().toStdString();
    ASSERT_NO_FATAL_FAILURE(openWindowWith({}));

    ui().start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->windowTitle() == host + "  is up"; }, 10000))
        << form->windowTitle().toStdString();
    EXPECT_TRUE(web.Output().contains("REQUEST / 500\n"));
    EXPECT_EQ(ui().state(), kSafe);
    EXPECT_EQ(SurfaceColour(form.get()).red(), 0);
    QTest::qWait(500);
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(QDir(maildir).isEmpty()) << "no mail for an answer";
    EXPECT_FALSE(Sandbox::ReadAll(sb.SettingsFile()).contains("[Options]"))
        << "a user who chose nothing keeps the file without the section";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

// One outage told alike by the recovery mail and the Load Times window: from its first failed check
// to the first answer, however long the alerts took to go out. Here the person at the computer reads
// the local message for 39 s before pressing OK, and the event log's entry of the outage is written
// only then.
TEST_F(ExtrasEndToEnd, TheRecoveryMailAndLoadTimesTellTheOutagesLengthAlike)
{
    if (!InPrivateNetwork())
        return;
    ASSERT_TRUE(startWebAnswering("500 Internal Server Error")) << web.Diagnostics().toStdString();
    ASSERT_TRUE(startMailServer(kMailServer)) << smtp.Diagnostics().toStdString();
    ASSERT_NO_FATAL_FAILURE(openWindowWith("[Options]\nDownOnHttpError=1\nRecoveryMail=1\n"));
    ui().check(FormIndex::DisplayMessage)->setChecked(true);
    constexpr int64_t kReading = 39;
    SetMsgBoxResponder([this](const QString& p, int, const QString&) {
        boxes << p;
        if (p.contains(QStringLiteral(" is down.")))
            clock.AdvanceSeconds(kReading);
        return int(Vb::vbOK);
    });

    ui().start();
    ASSERT_TRUE(waitForPanel(kAlert)) << ui().state().toStdString();
    answerWith("200 OK");
    // The next check a fail interval after the alert went out, which was 39 s after the failure.
    constexpr int64_t kOutageSeconds = kReading + 2 * 60 + 1;
    advanceClock(2 * 60 + 1);
    ASSERT_TRUE(waitForPanel(kSafe)) << ui().state().toStdString();
    ASSERT_TRUE(smtp.WaitFor("MESSAGE 2\n", 5000)) << smtp.Diagnostics().toStdString();
    // The alert's session and the recovery's run side by side: either may reach the server first.
    const int recovery = message(1).first.join('\n').contains("Web Recovery") ? 1 : 2;
    EXPECT_EQ(message(recovery).second,
              AlertText::RecoveryBody(address, kOutageSeconds, clock.Now(), clock.Now()).toLatin1() + "\r\n")
        << message(recovery).second.constData();

    // Load Times is a part of its own: its window is found as the user finds it, by its title.
    form->findChild<QAction*>(QStringLiteral("mnuLoadTimes"))->trigger();
    QWidget* loadTimes = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("Load Times"))
            loadTimes = w;
    ASSERT_NE(loadTimes, nullptr);
    auto* longest = loadTimes->findChild<QLabel*>(QStringLiteral("longestOutageLabel"));
    ASSERT_NE(longest, nullptr);
    static_assert(kOutageSeconds == 2 * 60 + 40);
    EXPECT_EQ(longest->text().toStdString(), "Longest outage: 2 min 40 s");
}
