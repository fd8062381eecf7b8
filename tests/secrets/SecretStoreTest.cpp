/*
 * Checks the secret stores behind ISecretStore with two shared routines, one for a store that
 * works and one for a store that does not answer. The keychain tests run in two passes. Without a
 * matching session variable a test acts as parent: it prepares a folder and a launcher, starts
 * itself again through runInSession and judges the child's exit code and output. In the child the
 * variable selects the branch that does the real checks and returns before the launching code,
 * which keeps the child from starting further children.
 */
#include "secrets/KeychainSecretStore.h"
#include "secrets/MemorySecretStore.h"
#include "tests/common/BareSessionBus.h"
#include "tests/secrets/KeyringSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{

const QString kService = QStringLiteral("Tavisent test");
// The "ä" takes two bytes in UTF-8, so a store that loses non-ASCII characters fails the
// comparison.
const QString kPassword = QStringLiteral("correct horse battery stäple");

// What every secret store does, whichever is behind the interface.
void keepsPasswordsByServiceAndAccount(ISecretStore& store)
{
    const QString other = QStringLiteral("Tavisent test, other service");
    // Clears what an earlier run may have left, so that the first read has to find nothing.
    store.DeletePassword(kService, "alice@mail.example.test");
    store.DeletePassword(kService, "bob@mail.example.test");
    store.DeletePassword(other, "alice@mail.example.test");
    EXPECT_EQ(store.ReadPassword(kService, "alice@mail.example.test"), std::nullopt);

    store.WritePassword(kService, "alice@mail.example.test", kPassword);
    store.WritePassword(kService, "bob@mail.example.test", QStringLiteral("bob's"));
    EXPECT_EQ(store.ReadPassword(kService, "alice@mail.example.test"), kPassword);
    EXPECT_EQ(store.ReadPassword(kService, "bob@mail.example.test"), QStringLiteral("bob's"));
    // Same account under a service that was never written: the account name alone must not find an
    // entry.
    EXPECT_EQ(store.ReadPassword(other, "alice@mail.example.test"), std::nullopt);

    // A second write for the same service and account must replace the first value.
    store.WritePassword(kService, "alice@mail.example.test", QStringLiteral("changed"));
    EXPECT_EQ(store.ReadPassword(kService, "alice@mail.example.test"), QStringLiteral("changed"));

    store.DeletePassword(kService, "alice@mail.example.test");
    EXPECT_EQ(store.ReadPassword(kService, "alice@mail.example.test"), std::nullopt);
    EXPECT_EQ(store.ReadPassword(kService, "bob@mail.example.test"), QStringLiteral("bob's"));
    store.DeletePassword(kService, "alice@mail.example.test"); // nothing stored: no error
    store.DeletePassword(kService, "bob@mail.example.test");
}

// Every call of a store that does not answer throws NoSecretStore with a description that says so.
void saysSoOnEveryCall(ISecretStore& store, int boundMs)
{
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"read", [&] { (void)store.ReadPassword(kService, "alice"); }},
        {"write", [&] { store.WritePassword(kService, "alice", kPassword); }},
        {"delete", [&] { store.DeletePassword(kService, "alice"); }},
    };
    for (const auto& [name, call] : calls) {
        QElapsedTimer t;
        t.start();
        try {
            call();
            // ADD_FAILURE does not end the function, so the remaining calls are still tried.
            ADD_FAILURE() << name << " did not fail";
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.Number(), ISecretStore::NoSecretStore) << name << ": " << e.what();
            EXPECT_TRUE(e.Description().startsWith("No secret store answers on this desktop")) << e.what();
            // Matters for the write, the one call that is handed the password and could quote it
            // in its error.
            EXPECT_FALSE(e.Description().contains(kPassword)) << e.what();
        }
        // The timer starts anew for each call, so the bound holds per call and not for the three
        // together.
        EXPECT_LT(t.elapsed(), boundMs) << name;
    }
}

} // namespace

TEST(MemorySecretStoreTest, KeepsPasswordsByServiceAndAccount)
{
    MemorySecretStore store;
    keepsPasswordsByServiceAndAccount(store);
}

TEST(MemorySecretStoreTest, ActsAsADesktopWithoutStoreWhenToldTo)
{
    MemorySecretStore store;
    store.Answering = false;
    saysSoOnEveryCall(store, 1000);
}

TEST(KeychainSecretStoreTest, KeepsPasswordsInARealGnomeKeyring)
{
    if (qEnvironmentVariable(kSessionVariable) == QLatin1String("keyring")) {
        KeychainSecretStore store(20000);
        keepsPasswordsByServiceAndAccount(store);
        // Left in the keyring for the check below: nothing of it may stand in a file in clear.
        store.WritePassword(kService, "carol@mail.example.test", kPassword);
        // Read through a second store object, so a value kept only inside the first one would not
        // be found.
        EXPECT_EQ(KeychainSecretStore(20000).ReadPassword(kService, "carol@mail.example.test"), kPassword);
        int files = 0;
        // HOME is the folder the parent passed in, and the data, config and runtime folders lie
        // below it, so one walk covers them all. Without QDir::Hidden, dot files would be left
        // out.
        for (QDirIterator it(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            ++files;
            const QByteArray bytes = f.readAll();
            EXPECT_FALSE(bytes.contains(kPassword.toUtf8())) << f.fileName().toStdString();
            // Searches for the in-memory UTF-16 form too: 28 characters make 56 bytes.
            EXPECT_FALSE(bytes.contains(
                QByteArray(reinterpret_cast<const char*>(kPassword.utf16()), kPassword.size() * 2)))
                << f.fileName().toStdString();
        }
        // With no file read, the checks in the loop would pass without having looked at anything.
        EXPECT_GT(files, 0) << "the keyring wrote no file";
        return;
    }
    for (const char* program : {"dbus-run-session", "gnome-keyring-daemon"})
        if (programPath(program).isEmpty())
            GTEST_SKIP() << program << " is not installed, so no keyring of the test's own can be started";
    QTemporaryDir home;
    const ChildRun run =
        runInSession("keyring", keyringLauncher(),
                     "KeychainSecretStoreTest.KeepsPasswordsInARealGnomeKeyring", home.path());
    // Has to come before the exit code check: 77 means that the daemon did not start, which skips
    // the test, while other non-zero codes fail it.
    if (run.exitCode == kNoKeyring)
        GTEST_SKIP() << "gnome-keyring-daemon could not start in a D-Bus session of its own: "
                     << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // GoogleTest also exits with 0 when the filter matches no test or the test was skipped. Only
    // this line shows that the one test ran and passed.
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

TEST(KeychainSecretStoreTest, SaysSoWhenNoSecretStoreAnswersOrItHangs)
{
    const QString session = qEnvironmentVariable(kSessionVariable);
    if (session == QLatin1String("silent")) {
        // A store that takes the calls and never answers: each call ends at its bound.
        KeychainSecretStore store(2000);
        QElapsedTimer t;
        t.start();
        try {
            (void)store.ReadPassword(kService, "alice");
            ADD_FAILURE() << "the read did not fail";
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.Number(), ISecretStore::StoreTimedOut) << e.what();
            EXPECT_EQ(e.Description(),
                      "The desktop's secret store did not answer within 2 s (service \"Tavisent "
                      "test\", account \"alice\"); it may be waiting to be unlocked");
        }
        // The lower bound shows that the call really waited its 2000 ms, with 100 ms of slack for
        // timers; a store refused at once would fail here.
        EXPECT_GE(t.elapsed(), 1900);
        EXPECT_LT(t.elapsed(), 10000);
        return;
    }
    if (session == QLatin1String("bare") || session == QLatin1String("nobus")) {
        // Refused at once, long before the wait's bound.
        KeychainSecretStore store(20000);
        // 15000 lies below the store's own 20000, so a call that gives up only when its wait runs
        // out fails the check.
        saysSoOnEveryCall(store, 15000);
        return;
    }
    if (programPath("dbus-run-session").isEmpty())
        GTEST_SKIP()
            << "dbus-run-session is not installed, so no D-Bus session of the test's own can be made";
    QTemporaryDir home;
    // A session bus that starts no service on demand, so nothing provides a secret store on it.
    const QString config = home.filePath("bare-session.conf");
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(BareSessionBusConfig());
    // Closing writes out the buffered text; the bus daemon reads this file when the first case
    // starts.
    f.close();
    struct Case {
        const char* session;
        QStringList launcher;
    };
    // The hanging store is up once its name has an owner on the bus.
    const QString silent = QStringLiteral(
        "/usr/bin/python3 " TAVISENT_SOURCE_DIR "/tests/secrets/peers/silent_secret_service.py & "
        "for i in $(seq 100); do dbus-send --session --print-reply --dest=org.freedesktop.DBus "
        "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets "
        "| grep -q 'boolean true' && exec \"$0\" \"$@\"; sleep 0.1; done; exit 1");
    // The silent script asks for the name up to 100 times with pauses of 0.1 s, so for 10 s plus
    // the time of the calls. Once the name is owned, it replaces itself with the test binary;
    // otherwise it exits with 1 and the case fails. In the nobus case, env sets the address and
    // then runs the binary that runInSession appends.
    const std::vector<Case> cases = {
        {"bare", {programPath("dbus-run-session"), "--config-file=" + config, "--"}},
        {"silent", {programPath("dbus-run-session"), "--config-file=" + config, "--", "sh", "-c", silent}},
        // No session bus at all: the address names a socket that does not exist.
        {"nobus", {"/usr/bin/env", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + home.filePath("no-bus")}},
    };
    // The hanging store is a few lines of python3-dbus.
    QProcess probe;
    // The same interpreter path as in the silent script, so the answer holds for that script. If
    // it cannot be started, waitForFinished returns false.
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbus")});
    const bool hangingStoreCanRun =
        probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    for (const Case& c : cases) {
        // Leaves out this one case; the other two need no Python.
        if (QLatin1String(c.session) == QLatin1String("silent") && !hangingStoreCanRun)
            continue;
        const ChildRun run =
            runInSession(c.session, c.launcher,
                         "KeychainSecretStoreTest.SaysSoWhenNoSecretStoreAnswersOrItHangs", home.path());
        EXPECT_EQ(run.exitCode, 0) << c.session << ": " << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test"))
            << c.session << ": " << run.output.toStdString();
    }
    // Comes after the loop so that the other cases have run. A failure recorded there still
    // counts, as GoogleTest ranks it above a skip.
    if (!hangingStoreCanRun)
        GTEST_SKIP() << "python3-dbus is not installed, so the store that never answers was not tried";
}
