#include "components/mswinsck/Winsock.h"

#include "components/mswinsck/SocketErrorText.h"
#include "platform/interfaces/PlatformError.h"
#include "platform/interfaces/TrustStore.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSslConfiguration>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

Winsock::Winsock()
{
    QObject::connect(&m_socket, &QAbstractSocket::stateChanged, &m_socket,
                     [this](QAbstractSocket::SocketState s) { onStateChanged(s); });
    QObject::connect(&m_socket, &QIODevice::readyRead, &m_socket, [this] { onReadyRead(); });
    // The TLS socket knows its descriptor only from here on, not yet when its state turns connected.
    QObject::connect(&m_socket, &QAbstractSocket::connected, &m_socket, [this] { watchConnection(); });
    QObject::connect(&m_socket, &QIODevice::bytesWritten, &m_socket, [this](qint64 n) { onBytesWritten(n); });
    QObject::connect(&m_socket, &QAbstractSocket::errorOccurred, &m_socket,
                     [this](QAbstractSocket::SocketError e) { onError(e); });
    // The errors are only stored, not ignored, so Qt lets the handshake fail and onError can then
    // name the reasons.
    QObject::connect(&m_socket, &QSslSocket::sslErrors, &m_socket,
                     [this](const QList<QSslError>& errors) { m_sslErrors = errors; });
    QObject::connect(&m_socket, &QSslSocket::encrypted, &m_socket, [this] { onEncrypted(); });
    QObject::connect(&m_socket, &QSslSocket::encryptedBytesWritten, &m_socket,
                     [this](qint64 n) { onBytesWritten(n); });
}

Winsock::~Winsock()
{
    // No event may reach an owner while the socket is being torn down.
    DataArrival = nullptr;
    Error = nullptr;
    SendProgress = nullptr;
    PeerClosed = nullptr;
    Encrypted = nullptr;
    QObject::disconnect(&m_socket, nullptr, &m_socket, nullptr);
    releaseWatch();
    m_socket.abort();
}

void Winsock::Close()
{
    m_trustPreparation.reset();
    // The state turns closed before abort(), so that an error raised while tearing down is dropped
    // by onError and does not reach the owner.
    m_state = sckClosed;
    releaseWatch();
    m_socket.abort();
    m_received.clear();
}

// While connected this is the port really in use, otherwise the one asked for, where 0 leaves the
// choice to the system.
int32_t Winsock::LocalPort() const
{
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        return m_socket.localPort();
    return m_localPort;
}

void Winsock::SetLocalPort(int32_t port)
{
    if (m_state != sckClosed)
        throw PlatformError(sckInvalidOp, QStringLiteral("Invalid operation at current state: LocalPort can "
                                                         "only be set while the socket is closed (%1)")
                                              .arg(stateName()));
    if (port < 0 || port > 65535)
        throw PlatformError(
            sckInvalidPropertyValue,
            QStringLiteral("Invalid property value: LocalPort %1 is not from 0 to 65535").arg(port));
    m_localPort = port;
}

void Winsock::SetProtocol(int16_t protocol)
{
    if (protocol != sckTCPProtocol)
        throw PlatformError(
            sckInvalidPropertyValue,
            QStringLiteral("Invalid property value: this socket speaks TCP (Protocol 0) only, "
                           "not Protocol %1")
                .arg(protocol));
    m_protocol = protocol;
}

// The arguments are checked before anything is changed, so a call refused for them leaves the
// buffers as they were. sckClosing and sckError are refused like an open connection: the owner
// must call Close first.
void Winsock::prepareConnect(const QString& remoteHost, int32_t remotePort)
{
    if (m_state != sckClosed)
        throw PlatformError(sckInvalidOp,
                            QStringLiteral("Invalid operation at current state: Connect needs a "
                                           "closed socket, this one is %1")
                                .arg(stateName()));
    if (remoteHost.trimmed().isEmpty())
        throw PlatformError(sckHostNotFound, QStringLiteral("Host not found: no server name was given"));
    if (remotePort <= 0 || remotePort > 65535)
        throw PlatformError(
            sckInvalidPropertyValue,
            QStringLiteral("Invalid property value: remote port %1 is not from 1 to 65535").arg(remotePort));
    m_remoteHost = remoteHost;
    m_remotePort = remotePort;
    m_received.clear();
    m_sslErrors.clear();
    releaseWatch();
    m_socket.abort();
    // Port 0 skips the bind and the system picks a port. A failed bind throws while m_state is
    // still closed, so another try needs no Close.
    if (m_localPort != 0 && !m_socket.bind(QHostAddress::AnyIPv4, quint16(m_localPort)))
        throw PlatformError(
            sckInvalidOp,
            QStringLiteral("Local port %1 cannot be used: %2").arg(m_localPort).arg(m_socket.errorString()));
    // Set here and not left to onStateChanged, because an encrypted connect may still be waiting
    // for the trust store and a second Connect must be refused meanwhile. A numeric address parses
    // as a QHostAddress and gives sckConnecting, a name gives sckResolvingHost.
    m_state = QHostAddress(remoteHost).isNull() ? sckResolvingHost : sckConnecting;
}

void Winsock::Connect(const QString& remoteHost, int32_t remotePort)
{
    prepareConnect(remoteHost, remotePort);
    m_socket.connectToHost(remoteHost, quint16(remotePort));
}

void Winsock::ConnectEncrypted(const QString& remoteHost, int32_t remotePort)
{
    // Checked before prepareConnect, so without TLS the control stays closed.
    if (!QSslSocket::supportsSsl())
        throw PlatformError(sckSecureChannelFailed,
                            QStringLiteral("This computer offers no TLS library to Qt (%1), so no "
                                           "encrypted connection can be made")
                                .arg(QSslSocket::activeBackend()));
    prepareConnect(remoteHost, remotePort);
    // Host and port are captured by value, since this may run from the event loop after the
    // caller's strings are gone.
    whenTrusted([this, remoteHost, remotePort] {
        applyTrustStore();
        m_socket.connectToHostEncrypted(remoteHost, quint16(remotePort));
    });
}

void Winsock::whenTrusted(std::function<void()> then)
{
    // A trust store not yet read is read on a worker; the connection waits for it, the event loop
    // does not.
    if (TrustStore::Ready()) {
        then();
        return;
    }
    m_trustPreparation = TrustStore::Prepare(&m_socket, [this, then = std::move(then)] {
        m_trustPreparation.reset();
        then();
    });
}

// The call returns before the handshake is done; its end is told through Encrypted or Error.
void Winsock::StartEncryption()
{
    if (m_state != sckConnected || m_socket.isEncrypted())
        throw PlatformError(
            sckWrongProtocolOrState,
            QStringLiteral("Invalid operation at current state: only a connected plain "
                           "connection can be encrypted, the connection to %1 port %2 is %3")
                .arg(m_remoteHost)
                .arg(m_remotePort)
                .arg(m_socket.isEncrypted() ? QStringLiteral("encrypted already") : stateName()));
    if (!QSslSocket::supportsSsl())
        throw PlatformError(sckSecureChannelFailed,
                            QStringLiteral("This computer offers no TLS library to Qt (%1), so no "
                                           "encrypted connection can be made")
                                .arg(QSslSocket::activeBackend()));
    // Plain bytes that came before the handshake are dropped, so GetData cannot hand them out as
    // if they had come encrypted.
    m_received.clear();
    m_sslErrors.clear();
    whenTrusted([this] {
        applyTrustStore();
        m_socket.startClientEncryption();
    });
}

void Winsock::applyTrustStore()
{
    // OpenSSL's own variables name a trust store in place of the system's; tests use them too.
    m_socket.setSslConfiguration(TrustStore::ClientConfiguration());
}

QString Winsock::LocalHostName() const
{
    QString name = QHostInfo::localHostName();
    if (!name.isEmpty())
        return name;
    // No name configured: the address this end of the connection uses stands in for it.
    return m_socket.localAddress().isNull() ? QStringLiteral("localhost")
                                            : m_socket.localAddress().toString();
}

// Puts the bytes into Qt's write buffer without waiting for the peer; SendProgress reports them as
// they go out. Empty data sends nothing but still needs an open connection.
void Winsock::SendData(const QByteArray& data)
{
    if (m_state != sckConnected)
        throw PlatformError(
            sckWrongProtocolOrState,
            QStringLiteral("Wrong protocol or connection state for the requested transaction or "
                           "request: the connection to %1 port %2 is %3")
                .arg(m_remoteHost)
                .arg(m_remotePort)
                .arg(stateName()));
    if (data.isEmpty())
        return;
    if (m_socket.write(data) != data.size())
        throw PlatformError(sckConnectAborted, QStringLiteral("Sending to %1 port %2 failed: %3")
                                                   .arg(m_remoteHost)
                                                   .arg(m_remotePort)
                                                   .arg(m_socket.errorString()));
}

// The swap leaves the buffer empty, so each byte is handed out once. The state is not checked,
// which lets the owner take what arrived before a close by the peer or a failure.
QByteArray Winsock::GetData()
{
    QByteArray out;
    out.swap(m_received);
    return out;
}

// On an encrypted connection data can wait twice, as plain bytes not yet encrypted and as
// encrypted bytes not yet sent, and both count. On a plain one the second term is 0.
int64_t Winsock::BytesToSend() const
{
    return m_socket.bytesToWrite() + m_socket.encryptedBytesToWrite();
}

void Winsock::Flush()
{
    if (m_state == sckConnected)
        m_socket.flush();
}

void Winsock::onStateChanged(QAbstractSocket::SocketState s)
{
    // Closed, closing and error are set where they happen, so Qt's own way back to "unconnected"
    // does not hide them.
    switch (s) {
    case QAbstractSocket::HostLookupState:
        m_state = sckResolvingHost;
        break;
    case QAbstractSocket::ConnectingState:
        m_state = sckConnecting;
        break;
    // For an encrypted connect this means TCP alone; the handshake follows and onEncrypted reports
    // its success.
    case QAbstractSocket::ConnectedState:
        m_state = sckConnected;
        break;
    case QAbstractSocket::UnconnectedState:
        releaseWatch();
        break;
    default:
        break;
    }
}

void Winsock::onReadyRead()
{
    const QByteArray chunk = m_socket.readAll();
    if (chunk.isEmpty())
        return;
    m_received += chunk;
    // The handler is told all that waits, not the size of this chunk: with 100 bytes untaken and
    // 50 new ones it gets 150, capped at INT32_MAX. Calling a copy keeps the running handler
    // intact when it replaces DataArrival.
    if (auto handler = DataArrival)
        handler(int32_t(qMin<qsizetype>(m_received.size(), INT32_MAX)));
}

void Winsock::onBytesWritten(qint64 bytes)
{
    if (auto handler = SendProgress)
        handler(bytes, BytesToSend());
}

void Winsock::onEncrypted()
{
    if (auto handler = Encrypted)
        handler();
}

bool Winsock::peerReset() const
{
    // Qt reports a reset and an orderly close alike, and has let go of its descriptor by then; our
    // own duplicate of it still shows the kernel's view: after the peer's FIN the connection waits
    // in CLOSE_WAIT, after a reset it is closed outright.
    if (m_watchFd < 0)
        return false;
    tcp_info info{};
    socklen_t len = sizeof info;
    // When the kernel gives no answer the end counts as an orderly close, as it does without a
    // duplicate.
    if (::getsockopt(m_watchFd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0)
        return false;
    return info.tcpi_state == TCP_CLOSE;
}

void Winsock::watchConnection()
{
    releaseWatch();
    const qintptr fd = m_socket.socketDescriptor();
    // The duplicate is not inherited by programs started from here. A failed fcntl returns -1,
    // which peerReset reads as no duplicate.
    if (fd >= 0)
        m_watchFd = ::fcntl(int(fd), F_DUPFD_CLOEXEC, 0);
}

void Winsock::releaseWatch()
{
    if (m_watchFd >= 0)
        ::close(m_watchFd);
    m_watchFd = -1;
}

// A RemoteHostClosedError goes one of two ways: after a reset the state is sckError and Error gets
// sckConnectionReset, after an orderly close the remaining bytes go to DataArrival and then
// PeerClosed is called.
void Winsock::onError(QAbstractSocket::SocketError error)
{
    if (m_state == sckClosed || m_state == sckError)
        return; // the owner closed the socket, or its failure has been reported already
    // peerReset reads the duplicate descriptor, so it must be asked before releaseWatch closes it.
    const bool reset = error == QAbstractSocket::RemoteHostClosedError && peerReset();
    releaseWatch();
    if (error == QAbstractSocket::RemoteHostClosedError && !reset) {
        // An orderly close by the peer is no error: the control waits in its closing state.
        // Bytes that arrived with the close are still in Qt's buffer.
        onReadyRead();
        m_state = sckClosing;
        if (auto handler = PeerClosed)
            handler();
        return;
    }
    // Set before the handler runs, so the owner sees sckError and a further error signal is
    // dropped at the top.
    m_state = sckError;
    const SocketFailure f =
        DescribeSocketError(error, reset, m_remoteHost, m_remotePort, m_socket.errorString(), m_sslErrors);
    if (auto handler = Error)
        handler(f.number, f.description);
}

// The texts end sentences such as "the connection to ... is closed by the peer", so a new one must
// read well after "is".
QString Winsock::stateName() const
{
    switch (m_state) {
    case sckClosed:
        return QStringLiteral("closed");
    case sckResolvingHost:
        return QStringLiteral("still resolving the host name");
    case sckConnecting:
        return QStringLiteral("still connecting");
    case sckConnected:
        return QStringLiteral("connected");
    case sckClosing:
        return QStringLiteral("closed by the peer");
    case sckError:
        return QStringLiteral("broken by an earlier error");
    default:
        return QStringLiteral("in state %1").arg(m_state);
    }
}
