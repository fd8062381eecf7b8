#pragma once

#include "monitor/logs/EventLogText.h"
#include "monitor/rules/AlertText.h"
#include "monitor/window/frmTavisent.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/core/Messenger.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Sound.h"
#include "platform/interfaces/IInet.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/SystemBeep.h"
#include "tests/common/FormDriver.h"
#include "tests/common/LoggedCodes.h"
#include "tests/common/Peers.h"
#include "tests/common/Sandbox.h"
#include "tests/common/TestClock.h"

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

inline const QString kSafe = QStringLiteral("Running in safe mode");
inline const QString kAlert = QStringLiteral("Running in alert mode");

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
        dirs.removeAll(PeersFolder());
        systemPath = dirs.join(':').toLocal8Bit();
        qputenv("PATH", PeersFolder().toLocal8Bit() + ":" + systemPath);
        qputenv("TAVISENT_MESSENGER_INBOX", inbox.toLocal8Bit());
    }
    void TearDown() override
    {
        form.reset();
        qputenv("PATH", oldPath);
        qunsetenv("TAVISENT_MESSENGER_INBOX");
        Sound::SetBeepHandler({});
        SetSystemBeepHook({});
        SetComponentFolder({});
    }

    void openWindow()
    {
        form = std::make_unique<frmTavisent>();
        ASSERT_TRUE(form->Form_Load());
    }
    FormDriver ui() const { return FormDriver(form.get()); }
    // Adds an entry to a recipient list as a person does: typed into its box, then the add picture.
    void addToList(int box, int addPicture, const QString& entry)
    {
        ui().text(box)->setText(entry);
        ui().click(ui().image2(addPicture));
    }
    bool startWeb(const char* mode, const QString& port = QStringLiteral("0"))
    {
        if (!web.Start(SystemPython(), {PeersFolder() + "/http_peer.py", QString::fromLatin1(mode), port},
                       "PORT "))
            return false;
        webPort = QString::fromLatin1(web.ReadyValue());
        return true;
    }
    std::vector<int> loggedCodes() const { return LoggedCodes(sb.ProgramFolder() + "/Tavisent.log"); }
    // A real mail server (aiosmtpd) on port 25 of `address`, keeping each message it accepts in
    // maildir; `more` are smtp_peer.py's further arguments (a delay before each answer to the data).
    bool startMailServer(const char* address, const QStringList& more = {})
    {
        maildir = sb.Root() + "/mail";
        return StartMailPeer(smtp, QString::fromLatin1(address), 25, maildir, more);
    }
    // Switches the e-mail alert on, to the addresses `to`, through the mail server `server`.
    void mailAlertsTo(const QString& server, const QStringList& to)
    {
        ui().check(FormIndex::SendEmail)->setChecked(true);
        for (const QString& address : to)
            addToList(FormIndex::EmailAddress, FormIndex::AddAddress, address);
        ui().text(FormIndex::MailServer)->setText(server);
        ui().text(FormIndex::MailSender)->setText(QStringLiteral("monitor@example.org"));
    }
    // Moves the clock on and lets the check timer look, as it does at the moment it was armed for.
    void advanceClock(int64_t seconds)
    {
        clock.AdvanceSeconds(seconds);
        ui().job()->Timer1_Timer();
    }
    bool waitForPanel(const QString& text, int timeoutMs = 15000)
    {
        return QTest::qWaitFor([&] { return ui().state() == text; }, timeoutMs);
    }
    // The messenger calls so far, as (arguments, standard input), in the order they were made.
    QList<QPair<QStringList, QByteArray>> messengerCalls() const
    {
        QList<QPair<QStringList, QByteArray>> calls;
        QDir d(inbox);
        QFileInfoList done = d.entryInfoList({"*.done"}, QDir::Files, QDir::Time | QDir::Reversed);
        for (const QFileInfo& f : done) {
            const QString stem = f.absoluteFilePath().chopped(5);
            QStringList args = QString::fromLocal8Bit(Sandbox::ReadAll(stem + ".args")).split('\n');
            args.removeLast();
            calls << qMakePair(args, Sandbox::ReadAll(stem + ".stdin"));
        }
        return calls;
    }

    ProxyEnvironment proxyEnvironment;
    Sandbox sb;
    TestClock clock{QDateTime(QDate(2026, 3, 14), QTime(21, 5, 9))};
    std::unique_ptr<frmTavisent> form;
    QStringList boxes;
    QString inbox;
    QByteArray oldPath;
    QByteArray systemPath;
    Peer web;
    QString webPort;
    Peer smtp;
    QString maildir;
};
