#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryFile>

#include <functional>

// The login manager (logind) as a program meets it on the system bus: a private bus of the system's
// kind on which the test owns org.freedesktop.login1 and announces the machine going to sleep and
// waking up again (PrepareForSleep true / false). A program reaches it through DBUS_SYSTEM_BUS_ADDRESS
// set to Address(); nothing of the machine's own system bus is touched.
class LoginManagerPeer
{
public:
    LoginManagerPeer() = default;
    ~LoginManagerPeer();
    LoginManagerPeer(const LoginManagerPeer&) = delete;
    LoginManagerPeer& operator=(const LoginManagerPeer&) = delete;

    // False, with the reason in Diagnostics(), when the bus cannot be started or the name not owned.
    bool Start();
    QString Address() const { return m_address; }
    QString Diagnostics() const { return m_diagnostics; }
    // False when the signal could not be sent.
    bool Announce(bool goingToSleep);
    // A listener's match reaches the bus some time after it asked, and a signal sent before that is
    // lost: announces the wake-up again until `heard()` (which waits a little itself) says it arrived,
    // `attempts` times at most.
    bool AnnounceWakeUpUntilHeard(const std::function<bool()>& heard, int attempts = 20);

private:
    QTemporaryFile m_config;
    QProcess m_bus;
    QString m_address;
    QString m_connection;
    QString m_diagnostics;
};
