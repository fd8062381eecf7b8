/*
 * Plays the login manager on a private bus: a dbus-daemon of the system kind is started,
 * org.freedesktop.login1 is owned on it, and PrepareForSleep signals are sent from that
 * connection. Start has to succeed first, since the announcements go through the named connection
 * it opens. The destructor closes that connection before it kills the bus.
 */
#include "tests/common/LoginManagerPeer.h"

#include "tests/common/BareSessionBus.h"
#include "tests/common/TiedProcess.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDir>

LoginManagerPeer::~LoginManagerPeer()
{
    if (!m_connection.isEmpty())
        QDBusConnection::disconnectFromBus(m_connection);
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }
}

bool LoginManagerPeer::Start()
{
    m_config.setFileTemplate(QDir::tempPath() + QStringLiteral("/tavisent-system-bus-XXXXXX.conf"));
    if (!m_config.open()) {
        m_diagnostics = QStringLiteral("no bus configuration: %1").arg(m_config.errorString());
        return false;
    }
    m_config.write(BareBusConfig("system"));
    // The daemon reads the file by its name from another process, so the text must have left our
    // buffer before the start.
    m_config.flush();
    TieToTest(m_bus);
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + m_config.fileName(), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(5000)) {
        m_diagnostics = QStringLiteral("dbus-daemon does not start: %1").arg(m_bus.errorString());
        return false;
    }
    // The address may already be in the buffer; waiting for more output would then run into the 5
    // seconds and fail.
    if (!m_bus.canReadLine() && !m_bus.waitForReadyRead(5000)) {
        m_diagnostics = QStringLiteral("dbus-daemon gave no address: %1")
                            .arg(QString::fromLocal8Bit(m_bus.readAllStandardError()));
        return false;
    }
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    // One connection name per peer, so two peers in one process do not share a connection.
    m_connection = QStringLiteral("login1-%1").arg(quintptr(this), 0, 16);
    QDBusConnection login = QDBusConnection::connectToBus(m_address, m_connection);
    if (!login.isConnected()) {
        m_diagnostics = QStringLiteral("no connection to %1: %2").arg(m_address, login.lastError().message());
        return false;
    }
    if (!login.registerService(QStringLiteral("org.freedesktop.login1"))) {
        m_diagnostics =
            QStringLiteral("org.freedesktop.login1 cannot be owned: %1").arg(login.lastError().message());
        return false;
    }
    return true;
}

bool LoginManagerPeer::Announce(bool goingToSleep)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << goingToSleep;
    // Picks up the connection Start opened by its name. True means the signal was queued for
    // sending, not that a listener got it.
    return QDBusConnection(m_connection).send(signal);
}

bool LoginManagerPeer::AnnounceWakeUpUntilHeard(const std::function<bool()>& heard, int attempts)
{
    // A listener can hear the wake-up more than once, when a signal arrives just after heard() has
    // given up on it.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!Announce(false))
            return false;
        if (heard())
            return true;
    }
    return false;
}
