#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The tests that need a D-Bus session of their own run again in a child process started in one.
// The variable tells the child which session it is in.
inline constexpr const char* kSessionVariable = "TAVISENT_SECRETS_SESSION";

// Exit code of the session's shell when no keyring daemon could be started in it.
inline constexpr int kNoKeyring = 77;

struct ChildRun {
    int exitCode = -1;
    QByteArray output;
};

// Runs the test `test` of this binary again under `launcher`, with its home, data, config and
// runtime folders in `home`, never the user's; its output (both streams) is kept.
ChildRun runInSession(const QString& session, const QStringList& launcher, const QString& test,
                      const QString& home);

QString programPath(const char* name);

// The launcher of a fresh gnome-keyring, its login keyring unlocked, in a session bus of its own.
QStringList keyringLauncher();
