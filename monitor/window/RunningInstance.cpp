#include "RunningInstance.h"

#include "Diagnostics.h"
#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace
{
// What a later start says; anything else on the socket is ignored.
constexpr char kForward[] = "forward\n";
// A later start knocks at once; a client that connects and says nothing only holds a descriptor, and
// enough of them would leave the monitor none for its checks.
constexpr int kKnockWaitMs = 1000;
constexpr int kMostHeld = 8;
} // namespace

RunningInstance::RunningInstance(const QString& name, QObject* parent)
    : QObject(parent), m_path(socketPath(SingleInstance::LockFolder(), name))
{
}

QString RunningInstance::socketPath(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name + QStringLiteral(".forward");
}

RunningInstance::~RunningInstance() = default;

bool RunningInstance::Listen()
{
    if (m_path.isEmpty()) {
        Diagnostic(QStringLiteral("a second start cannot bring this window forward: there is no private "
                                  "folder for its socket"));
        return false;
    }
    m_server = new QLocalServer(this);
    // Only this user may knock, even where the runtime folder is a shared fallback.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever holds the instance lock owns the socket: one left by a killed instance goes.
    QLocalServer::removeServer(m_path);
    if (!m_server->listen(m_path)) {
        Diagnostic(QStringLiteral("a second start cannot bring this window forward: %1: %2")
                       .arg(m_path, m_server->errorString()));
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &RunningInstance::onConnection);
    return true;
}

void RunningInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_held >= kMostHeld) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_held;
        connect(socket, &QObject::destroyed, this, [this] { --m_held; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kKnockWaitMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A few bytes at most; a peer that sends more is not read further.
            const QByteArray said = socket->read(sizeof kForward);
            if (said == kForward)
                emit forwardRequested();
            socket->disconnectFromServer();
        });
    }
}

bool RunningInstance::CallForward(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kForward, qint64(sizeof kForward - 1));
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}
