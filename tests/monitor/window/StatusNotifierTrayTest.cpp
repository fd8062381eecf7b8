#include "monitor/alerts/AlertPause.h"
#include "tests/common/TiedProcess.h"
#include "tests/monitor/window/WindowFixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

// The tray icon on a desktop that shows its icons as StatusNotifierItems (KDE, GNOME with the
// AppIndicator extension): a private session bus with a watcher and its host on it, an X server of
// the test's own, and the host's questions asked over D-Bus as the desktop asks them.

namespace
{

constexpr const char* kInside = "TAVISENT_SNI_SESSION";
const QString kPeers = QStringLiteral(TAVISENT_SOURCE_DIR "/tests/monitor/window/peers");
const QString kPython = QStringLiteral("/usr/bin/python3");

bool inside()
{
    return qEnvironmentVariableIsSet(kInside);
}

// The window on the desktop of the session this test runs in.
class OnStatusNotifierDesktop : public WindowTest
{
protected:
    void SetUp() override
    {
        if (!inside())
            GTEST_SKIP() << "runs only inside the session StatusNotifierTray.* makes for it";
        WindowTest::SetUp();
    }

    // What the desktop's host asks of the item (see peers/sni_client.py); the window keeps
    // answering while it waits.
    QStringList host(const QStringList& args, int wantedExit = 0)
    {
        QProcess client;
        client.start(kPython, QStringList{kPeers + "/sni_client.py"} + args);
        const bool ended = QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 10000);
        EXPECT_TRUE(ended) << "the host's call did not end: " << args.join(' ').toStdString();
        if (!ended) {
            client.kill();
            client.waitForFinished(2000);
        }
        EXPECT_EQ(client.exitCode(), wantedExit)
            << args.join(' ').toStdString() << ": " << client.readAllStandardError().toStdString();
        return QString::fromUtf8(client.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // Minimised, the window goes to the tray and its icon registers with the watcher.
    void toTheTray()
    {
        form->show();
        form->setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible() && ui->tray()->isVisible(); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host({"items"}).isEmpty(); }, 10000))
            << "the icon never registered as a StatusNotifierItem";
    }
};

QString programPath(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

TEST_F(OnStatusNotifierDesktop, ExportsItsMenuAndComesBackAtActivation)
{
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable()) << "Qt did not take the watcher's host for a tray";
    ASSERT_NO_FATAL_FAILURE(toTheTray());
    EXPECT_EQ(host({"layout"}), QStringList({
                                    "1|Restore|standard|on",
                                    "1|Silence Alarm|standard|off",
                                    "1|Pause Alerts|standard|on",
                                    "2|30 Minutes|standard|on",
                                    "2|1 Hour|standard|on",
                                    "2|4 Hours|standard|on",
                                    "2|Until Resumed|standard|on",
                                    "2||separator|on",
                                    "2|Resume Alerts|standard|off",
                                    "1|Load Times...|standard|on",
                                    "1|Alert Options...|standard|on",
                                    "1|Exit|standard|on",
                                }));
    EXPECT_TRUE(host({"tip"}).contains("Tavisent: right click for menu"));

    host({"activate"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }, 5000)) << "a click brings the window back";
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(ui->tray()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return host({"items"}).isEmpty(); }, 5000))
        << "the icon went from the desktop with the window back";
}

TEST_F(OnStatusNotifierDesktop, ItsExportedMenuPausesAlertsAndTheTipSaysUntilWhen)
{
    ASSERT_NO_FATAL_FAILURE(toTheTray());
    host({"click", "Until Resumed"});
    auto* pause = ui->find<AlertPause>(QStringLiteral("AlertPause"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pause->Paused(); }, 5000)) << "the click did not reach the menu";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return host({"tip"}).contains("Tavisent: alerts paused until resumed"); }, 5000));
    host({"click", "Resume Alerts"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pause->Paused(); }, 5000));
}

// Runs the cases above in a session of their own: a private session bus with the watcher on it, and
// an X server of the test's own, since Qt shows StatusNotifierItems only on a real display platform.
TEST(StatusNotifierTray, OnAPrivateSessionBusWithAWatcher)
{
    if (inside())
        GTEST_SKIP() << "already inside";
    for (const char* program : {"dbus-run-session", "dbus-send", "xvfb-run"})
        if (programPath(program).isEmpty())
            GTEST_SKIP() << program
                         << " is not installed, so no desktop session of the test's own can be made";
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import dbus, gi")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-dbus or python3-gi is not installed, so there is no watcher";

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInside), QStringLiteral("1"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("XDG_CURRENT_DESKTOP");
    env.remove("QT_QPA_PLATFORMTHEME");
    // The watcher is up once its name has an owner on the bus; then the tests start on their display.
    const QString session =
        QStringLiteral(
            "%1 %2/sni_watcher.py >/dev/null & "
            "for i in $(seq 100); do dbus-send --session --print-reply --dest=org.freedesktop.DBus "
            "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher "
            "| grep -q 'boolean true' && exec xvfb-run -a \"$0\" \"$@\"; sleep 0.1; done; "
            "echo 'the watcher never came'; exit 1")
            .arg(kPython, kPeers);
    QProcess child;
    TieToTest(child);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(programPath("dbus-run-session"),
                {"--", "sh", "-c", session, QCoreApplication::applicationFilePath(),
                 "--gtest_filter=OnStatusNotifierDesktop.*"});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the session did not end within 120 s";
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.toStdString();
}
