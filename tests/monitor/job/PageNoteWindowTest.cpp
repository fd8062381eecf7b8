#include "tests/common/Peers.h"
#include "tests/scenarios/checkcycle/CheckCycleFixture.h"

#include <QDir>
#include <QLabel>
#include <QSystemTrayIcon>

namespace
{

// The window loaded from a settings file the test writes, its transfer control scripted, the alert
// mail going to a real SMTP server (aiosmtpd) on a loopback port of its own.
class PageNoteWindow : public CheckCycleWindow
{
protected:
    void SetUp() override
    {
        CheckCycleEnvironment::SetUp();
        mailPort = FreePort();
        maildir = sb.Root() + "/mail";
        ASSERT_TRUE(StartMailPeer(smtp, QStringLiteral("127.0.0.1"), mailPort, maildir))
            << smtp.Diagnostics().toStdString();
        Sandbox::WriteAll(sb.SettingsFile(),
                          "[Settings]\nWebSite=https://a.example/\nCheckMinutes=1\nSendEmail=1\n"
                          "MailServer=127.0.0.1\nMailSender=monitor@example.org\n"
                          "[Alert]\nEmail=ops@example.org\n"
                          "[Options]\nMailPort=" +
                              QByteArray::number(mailPort) + "\nCertWarnDays=3\n");
        openWindow([](frmTavisent& f) { f.SetTrayAvailability([] { return true; }); });
    }
    QLabel* note() const { return form->findChild<QLabel*>(QStringLiteral("SB1_Note")); }

    quint16 mailPort = 0;
    QString maildir;
    Peer smtp;
};

TEST_F(PageNoteWindow, ACertificateAboutToEndIsShownBesideTheStateAndMailedOnceAsAWarning)
{
    EXPECT_EQ(note(), nullptr) << "nothing is added to the status bar while there is nothing to say";
    // 3 days and 1 hour is 3 days, as a person counts them.
    inet->certificateEnds = {clock.Now().toUTC().addSecs(3 * 86400 + 3600)};
    ui->start();
    ASSERT_FALSE(inet->requested.isEmpty());
    inet->Report(IInet::icResponseCompleted, 0, QStringLiteral("200 OK"));

    ASSERT_NE(note(), nullptr);
    EXPECT_EQ(note()->text(), "cert: 3 d") << "brief, in its narrow panel";
    EXPECT_EQ(note()->toolTip(), "certificate ends in 3 days");
    EXPECT_TRUE(note()->isVisible());
    EXPECT_TRUE(ui->panel(1)->isHidden()) << "the note stands in the user name's place";
    EXPECT_EQ(ui->state(), "Running in safe mode");
    // Both fit their panels whole.
    const QLabel* state = ui->panel(2);
    EXPECT_LE(state->fontMetrics().horizontalAdvance(state->text()), state->contentsRect().width())
        << "the state is cut: " << state->contentsRect().width() << " px";
    EXPECT_LE(note()->fontMetrics().horizontalAdvance(note()->text()), note()->contentsRect().width());
    ASSERT_TRUE(smtp.WaitFor("MESSAGE 1", 10000)) << smtp.Diagnostics().toStdString();
    const QByteArray mail = Sandbox::ReadAll(maildir + "/1.eml");
    EXPECT_TRUE(mail.contains("Subject: Message Subject:   Web Warning")) << mail.constData();
    EXPECT_TRUE(mail.contains("Attention! Web Site https://a.example/: certificate ends in 3 days (on "))
        << mail.constData();
    const std::vector<int> codes = LoggedCodes(sb.ProgramFolder() + "/Tavisent.log");
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 4), 0) << "a warning is no outage";

    // Minimised to the tray, the tip says it too; the next check sends no second mail.
    form->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui->tray()->toolTip(), "Tavisent: a.example is up\ncertificate ends in 3 days");
    clock.AdvanceSeconds(120);
    form->findChild<MonitorJob*>(QStringLiteral("MonitorJob"))->Timer1_Timer();
    inet->Report(IInet::icResponseCompleted, 0, QStringLiteral("200 OK"));
    QTest::qWait(300);
    EXPECT_FALSE(smtp.Output().contains("MESSAGE 2"));

    // Renewed: the note goes, from the window and the tip.
    inet->certificateEnds = {clock.Now().toUTC().addDays(90)};
    clock.AdvanceSeconds(120);
    form->findChild<MonitorJob*>(QStringLiteral("MonitorJob"))->Timer1_Timer();
    inet->Report(IInet::icResponseCompleted, 0, QStringLiteral("200 OK"));
    EXPECT_FALSE(note()->isVisible());
    EXPECT_FALSE(ui->panel(1)->isHidden()) << "the user name is back";
    EXPECT_EQ(ui->tray()->toolTip(), "Tavisent: a.example is up");
}

} // namespace
