/*
 * Starts one named test of the running binary again in a child process, under a launcher command
 * that can give it a session bus of its own. The session name reaches the child in an environment
 * variable, and the caller gets back the exit code and merged output.
 */
#include "tests/secrets/KeyringSession.h"
#include "tests/common/TiedProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

ChildRun runInSession(const QString& session, const QStringList& launcher, const QString& test,
                      const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSessionVariable), session);
    // The keyring's files and sockets live in the test's own folder, never in the user's.
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    QDir().mkpath(home + "/run");
    // The XDG base directory specification asks for a runtime folder that only its owner can
    // enter.
    QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess child;
    TieToTest(child);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The launcher must not be empty. The test binary and its filter follow it as last arguments.
    child.start(launcher.first(), launcher.mid(1) + QStringList{QCoreApplication::applicationFilePath(),
                                                                "--gtest_filter=" + test});
    ChildRun run;
    if (!child.waitForFinished(90000)) {
        // The exit code stays at -1 here, so a hang passes for neither success nor kNoKeyring.
        child.kill();
        child.waitForFinished(5000);
        run.output = "the child did not end within 90 s: " + child.readAll();
        return run;
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = child.readAll();
    return run;
}

QString programPath(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QStringList keyringLauncher()
{
    // A fresh keyring folder: the daemon makes the login keyring with this password and unlocks it.
    const QString shell = QStringLiteral("printf %s keyring-of-the-test | gnome-keyring-daemon --unlock "
                                         "--components=secrets >/dev/null || exit %1; exec \"$0\" \"$@\"")
                              .arg(kNoKeyring);
    // After "sh -c script", the binary's path becomes $0 and the filter $@, which exec then runs.
    // The pipeline's status is the daemon's, so a failed daemon ends the shell with 77.
    return {programPath("dbus-run-session"), "--", "sh", "-c", shell};
}
