/*
 * Sends a failing webhook alert whose bearer token lies in a real keyring, then searches for
 * traces of the token. The parent pass starts a keyring session and runs the same test in it. The
 * child stores the token, lets an AlertDispatcher send a test alert to a local Receiver, and
 * checks the request, the failure text and the sandbox's files. The parent then checks the child's
 * merged output and the files of the session's home folder.
 */
#include "monitor/alerts/AlertDispatcher.h"
#include "monitor/outbound/WebhookChannel.h"
#include "monitor/settings/OutboundOptions.h"
#include "monitor/settings/StorePasswordKeeper.h"
#include "platform/core/CreateObject.h"
#include "secrets/KeychainSecretStore.h"
#include "tests/common/Receiver.h"
#include "tests/common/ResponderSurface.h"
#include "tests/common/Sandbox.h"
#include "tests/secrets/KeyringSession.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

const QString kToken = QStringLiteral("tk_Keyring-only-9f3b1c");

using NoSurface = ResponderSurface;

} // namespace

// The webhook's bearer token comes from a real gnome-keyring at each alert, and goes nowhere else:
// not into the settings file, not into the diagnostic line of a failed alert, not into any file in
// clear.
TEST(WebhookToken, ComesFromTheKeyringAndIsNeverWrittenOrLogged)
{
    if (qEnvironmentVariable(kSessionVariable) == QLatin1String("token")) {
        Sandbox sb;
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        // Written through a store object of its own, apart from the one the keeper reads with, and
        // before the alert asks for the token.
        KeychainSecretStore(20000).WritePassword(QLatin1String(kTokenService),
                                                 QLatin1String(kWebhookTokenAccount), kToken);

        Receiver receiver;
        // The error answer makes the alert fail, which yields the failure text and diagnostic line
        // to be searched. The zero length tells the client that no body follows.
        receiver.reply = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n";
        ASSERT_TRUE(receiver.Listen());
        OutboundOptions options;
        // The port is read after Listen has succeeded.
        options.WebhookUrl = QStringLiteral("http://127.0.0.1:%1/hook").arg(receiver.Port());
        ASSERT_TRUE(SaveOutboundOptions(options));

        StorePasswordKeeper tokens(std::make_unique<KeychainSecretStore>(20000),
                                   QLatin1String(kTokenService));
        NoSurface surface;
        MonitorSettings settings;
        settings.WebSite = QStringLiteral("http://site.test/");
        const AlertOptions alertOptions;
        AlertDispatcher alerts(settings, alertOptions, surface);
        TestAlert test{alertOptions, {}};
        // The URL comes back from the saved options. The channel gets a function instead of the
        // token; it refers to tokens, which is declared before alerts and so outlives it.
        test.channels.push_back(std::make_unique<WebhookChannel>(
            LoadOutboundOptions().WebhookUrl, WebhookFormat::Json,
            [&](TokenDone done) { tokens.Read(QLatin1String(kWebhookTokenAccount), std::move(done)); }));
        QString failure;
        alerts.SendTest(std::move(test), [&](const QString&, const QString&, const ChannelResult& result) {
            failure = result.why;
        });
        // Keeps the event loop running while it waits, and ends as soon as a reason has arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failure.isEmpty(); }, 20000));
        // One failed alert means one request. It must be an ASSERT, as front() below needs an
        // element.
        ASSERT_EQ(receiver.Requests().size(), 1);
        // Printed for the parent to see that it went out, and so that the parent's check that the
        // output holds no token would catch a leak.
        const bool sent =
            receiver.Requests().front().contains(("\r\nAuthorization: Bearer " + kToken + "\r\n").toUtf8());
        // Given a plain bool, so a failure message cannot print the request with the token in it.
        EXPECT_TRUE(sent);
        printf("TOKEN SENT %s\n", sent ? "yes" : "no");
        EXPECT_FALSE(failure.contains(kToken));
        for (QDirIterator it(sb.Root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            EXPECT_FALSE(Sandbox::ReadAll(it.next()).contains(kToken.toUtf8()))
                << it.filePath().toStdString();
        // Shows that the options did reach the settings file; one never written would hold no
        // token either.
        EXPECT_TRUE(Sandbox::ReadAll(sb.SettingsFile()).contains("WebhookUrl="));
        SetComponentFolder({});
        return;
    }
    for (const char* program : {"dbus-run-session", "gnome-keyring-daemon"})
        if (programPath(program).isEmpty())
            GTEST_SKIP() << program << " is not installed, so no keyring of the test's own can be started";
    QTemporaryDir home;
    const ChildRun run = runInSession(
        "token", keyringLauncher(), "WebhookToken.ComesFromTheKeyringAndIsNeverWrittenOrLogged", home.path());
    if (run.exitCode == kNoKeyring)
        GTEST_SKIP() << "gnome-keyring-daemon could not start in a D-Bus session of its own: "
                     << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("TOKEN SENT yes")) << run.output.toStdString();
    // The diagnostic line of the failed alert is in the output, the token is not.
    EXPECT_TRUE(
        run.output.contains("Tavisent: Webhook alert not sent: the answer was \"500 Internal Server Error\""))
        << run.output.toStdString();
    // Covers standard output and standard error, since runInSession merges them.
    EXPECT_FALSE(run.output.contains(kToken.toUtf8())) << run.output.toStdString();
    // The keyring's own files lie here, so this also checks that the token is not stored in them
    // as plain text.
    for (QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        EXPECT_FALSE(Sandbox::ReadAll(it.next()).contains(kToken.toUtf8())) << it.filePath().toStdString();
}
