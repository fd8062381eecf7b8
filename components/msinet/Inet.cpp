#include "Inet.h"

#include "PlatformError.h"

#include <QHostInfo>
#include <QMetaObject>
#include <QNetworkProxy>
#include <QTcpSocket>
#ifndef QT_NO_SSL
#include <QSslError>
#include <QSslSocket>
#endif

namespace
{

// A header section longer than this is not an answer we can use; what a server sends beyond it is
// not kept.
constexpr qsizetype kHeadLimit = 64 * 1024;
// What the socket may read ahead of us from the network.
constexpr qint64 kReadBufferBytes = 16 * 1024;

QString describe(int32_t code)
{
    switch (code) {
    case IInet::ErrorTimeout:
        return QStringLiteral("The operation timed out");
    case IInet::ErrorNameNotResolved:
        return QStringLiteral("The server name or address could not be resolved");
    case IInet::ErrorOperationCancelled:
        return QStringLiteral("The operation was canceled");
    case IInet::ErrorCannotConnect:
        return QStringLiteral("A connection with the server could not be established");
    case IInet::ErrorConnectionAborted:
        return QStringLiteral("The connection with the server was terminated abnormally");
    case IInet::ErrorConnectionReset:
        return QStringLiteral("The connection with the server was reset");
    case IInet::ErrorSecCertDateInvalid:
        return QStringLiteral("The date in the certificate is invalid or has expired");
    case IInet::ErrorSecCertCnInvalid:
        return QStringLiteral("The host name in the certificate is invalid or does not match");
    case IInet::ErrorInvalidCa:
        return QStringLiteral("The certificate authority is invalid or incorrect");
    case IInet::ErrorInvalidServerResponse:
        return QStringLiteral("The server returned an invalid or unrecognized response");
    case IInet::ErrorSecureChannel:
        return QStringLiteral("An error occurred in the secure channel support");
    default:
        return QStringLiteral("An internal error occurred");
    }
}

// The address as it will be requested: blanks trimmed, http taken when no scheme is written.
QUrl requestUrl(const QString& address)
{
    QString text = address.trimmed();
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        throw PlatformError(
            IInet::icBadUrl,
            QStringLiteral("URL is malformed: \"%1\" is not an http or https address").arg(address));
    return url;
}

// The request as it goes on the wire: no body, and the server is asked to close after answering.
QByteArray requestText(const QString& method, const QUrl& url)
{
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    const QByteArray host = url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
    return method.toLatin1() + ' ' + target + " HTTP/1.1\r\nHost: " + host +
           "\r\nUser-Agent: Tavisent URL Control\r\nAccept: */*\r\nConnection: close\r\n\r\n";
}

// Where the header section in `head` ends (the index just past its blank line), or -1 while it has
// not ended yet. `from` is where new bytes began, so a long section is not searched again.
qsizetype headEnd(const QByteArray& head, qsizetype from)
{
    for (qsizetype i = qMax<qsizetype>(0, from - 3); i < head.size(); ++i) {
        if (head[i] != '\n')
            continue;
        if (i + 1 < head.size() && head[i + 1] == '\n')
            return i + 2;
        if (i + 2 < head.size() && head[i + 1] == '\r' && head[i + 2] == '\n')
            return i + 3;
    }
    return -1;
}

// The status of a complete header section, "404 Not Found"; the code is 0 when the first line is
// not an HTTP status line.
int statusOf(const QByteArray& head, QString* info)
{
    const qsizetype eol = head.indexOf('\n');
    const QByteArray line = head.left(eol < 0 ? head.size() : eol).trimmed();
    if (!line.startsWith("HTTP/"))
        return 0;
    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return 0;
    const QByteArray rest = line.mid(space + 1).trimmed();
    const QByteArray digits = rest.left(3);
    bool ok = false;
    const int code = digits.toInt(&ok);
    if (!ok || digits.size() != 3 || code < 100 || (rest.size() > 3 && rest[3] != ' '))
        return 0;
    *info = QString::fromLatin1(rest).trimmed();
    return code;
}

#ifndef QT_NO_SSL
int32_t sslCodeOf(const QList<QSslError>& errors)
{
    for (const QSslError& e : errors) {
        switch (e.error()) {
        case QSslError::CertificateExpired:
        case QSslError::CertificateNotYetValid:
            return IInet::ErrorSecCertDateInvalid;
        case QSslError::HostNameMismatch:
            return IInet::ErrorSecCertCnInvalid;
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
        case QSslError::InvalidCaCertificate:
            return IInet::ErrorInvalidCa;
        default:
            break;
        }
    }
    return IInet::ErrorSecureChannel;
}
#endif

} // namespace

Inet::Inet()
{
    m_idle.setSingleShot(true);
    QObject::connect(&m_idle, &QTimer::timeout, &m_context, [this] { onIdleTimeout(); });
}

Inet::~Inet()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    if (m_socket != nullptr) {
        QObject::disconnect(m_socket, nullptr, &m_context, nullptr);
        m_socket->abort();
        delete m_socket;
    }
}

void Inet::Execute(const QString& url, const QString& operation)
{
    if (m_executing)
        throw PlatformError(icExecuting, QStringLiteral("Still executing last request"));
    const QString op = operation.isEmpty() ? QStringLiteral("GET") : operation.toUpper();
    if (op != QStringLiteral("GET") && op != QStringLiteral("HEAD"))
        throw PlatformError(5, QStringLiteral("Invalid procedure call or argument: the operation \"%1\" "
                                              "is not supported (GET and HEAD are)")
                                   .arg(operation));
    if (!url.isEmpty())
        m_url = url;
    const QUrl target = requestUrl(m_url);

    m_secure = target.scheme().toLower() == QStringLiteral("https");
    m_host = target.host(QUrl::FullyEncoded);
    m_port = quint16(target.port(m_secure ? 443 : 80));
    m_request = requestText(op, target);
    m_addresses.clear();
    m_nextAddress = 0;
    m_head.clear();
    m_sslCode = 0;

    m_executing = true;
    m_done = false;
    m_lastState = icNone;
    m_responseCode = 0;
    m_responseInfo.clear();
    advanceTo(icHostResolvingHost);

    if (m_timeoutSeconds > 0)
        m_idle.start(m_timeoutSeconds * 1000);

    const QHostAddress literal(m_host);
    if (!literal.isNull()) {
        // An address needs no resolver. Connecting starts here; whatever the socket reports, even at
        // once, only queues states, so nothing reaches the owner before Execute has returned.
        m_addresses.append(literal);
        advanceTo(icHostResolved);
        connectNext();
    } else {
        m_lookupId =
            QHostInfo::lookupHost(m_host, &m_context, [this](const QHostInfo& info) { onResolved(info); });
    }
}

void Inet::progress()
{
    if (m_timeoutSeconds > 0 && m_idle.isActive())
        m_idle.start(m_timeoutSeconds * 1000);
}

// Reports every state from the last one reported up to `state`, in order, from the event loop.
void Inet::advanceTo(int16_t state)
{
    for (int16_t s = int16_t(m_lastState + 1); s <= state; ++s) {
        QMetaObject::invokeMethod(
            &m_context,
            [this, s] {
                if (StateChanged)
                    StateChanged(s);
            },
            Qt::QueuedConnection);
    }
    if (state > m_lastState)
        m_lastState = state;
}

void Inet::onResolved(const QHostInfo& info)
{
    if (m_done || info.lookupId() != m_lookupId)
        return;
    m_lookupId = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        finish(icError, ErrorNameNotResolved, describe(ErrorNameNotResolved));
        return;
    }
    m_addresses = info.addresses();
    progress();
    advanceTo(icHostResolved);
    connectNext();
}

// Connects to the next of the server's addresses; a name with several (::1 and 127.0.0.1) is tried
// address by address until one takes the connection.
void Inet::connectNext()
{
    dropSocket();
    const QHostAddress address = m_addresses.value(m_nextAddress++);
    advanceTo(icConnecting);
#ifndef QT_NO_SSL
    if (m_secure) {
        if (!QSslSocket::supportsSsl()) {
            finish(icError, ErrorSecureChannel,
                   describe(ErrorSecureChannel) + QStringLiteral(": no TLS library"));
            return;
        }
        auto* socket = new QSslSocket();
        m_socket = socket;
        QObject::connect(socket, &QSslSocket::encrypted, &m_context, [this] { onConnected(); });
        QObject::connect(socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), &m_context,
                         [this](const QList<QSslError>& errors) { m_sslCode = sslCodeOf(errors); });
        QObject::connect(socket, &QSslSocket::connected, &m_context, [this] { progress(); });
    } else
#endif
    {
        if (m_secure) {
            finish(icError, ErrorSecureChannel,
                   describe(ErrorSecureChannel) + QStringLiteral(": no TLS support"));
            return;
        }
        m_socket = new QTcpSocket();
        QObject::connect(m_socket, &QAbstractSocket::connected, &m_context, [this] { onConnected(); });
    }
    // Straight to the server, as the control has always gone: no proxy is looked up for it.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(kReadBufferBytes);
    QObject::connect(m_socket, &QAbstractSocket::bytesWritten, &m_context, [this] { onBytesWritten(); });
    QObject::connect(m_socket, &QAbstractSocket::readyRead, &m_context, [this] { onReadyRead(); });
    QObject::connect(m_socket, &QAbstractSocket::errorOccurred, &m_context,
                     [this](QAbstractSocket::SocketError e) { onSocketError(int(e)); });
    QObject::connect(m_socket, &QAbstractSocket::disconnected, &m_context, [this] { onDisconnected(); });
#ifndef QT_NO_SSL
    if (m_secure) {
        // Connected by address, the certificate checked against the name in the URL.
        static_cast<QSslSocket*>(m_socket)->connectToHostEncrypted(address.toString(), m_port, m_host);
        return;
    }
#endif
    m_socket->connectToHost(address, m_port);
}

void Inet::onConnected()
{
    if (m_done || m_socket == nullptr)
        return;
    progress();
    advanceTo(icConnected);
    advanceTo(icRequesting);
    QAbstractSocket* socket = m_socket;
    socket->write(m_request);
    // Out at once rather than on the socket's next write notification; a failure on the way has
    // already ended the request and let the socket go.
    if (m_socket == socket)
        socket->flush();
}

void Inet::onBytesWritten()
{
    if (m_done || m_socket == nullptr)
        return;
    progress();
    if (m_socket->bytesToWrite() == 0 && m_lastState >= icRequesting)
        advanceTo(icRequestSent);
}

void Inet::onReadyRead()
{
    if (m_done || m_socket == nullptr || m_lastState < icRequesting)
        return;
    progress();
    advanceTo(icReceivingResponse);
    while (m_socket->bytesAvailable() > 0) {
        const qsizetype from = m_head.size();
        m_head += m_socket->read(kHeadLimit + 4 - from);
        const qsizetype end = headEnd(m_head, from);
        if (end < 0) {
            if (m_head.size() > kHeadLimit) {
                finish(icError, ErrorInvalidServerResponse,
                       describe(ErrorInvalidServerResponse) +
                           QStringLiteral(": the headers go on beyond %1 KiB").arg(kHeadLimit / 1024));
                return;
            }
            continue;
        }
        QString info;
        const int status = statusOf(m_head, &info);
        if (status == 0) {
            finish(icError, ErrorInvalidServerResponse,
                   describe(ErrorInvalidServerResponse) + QStringLiteral(": no HTTP status line"));
            return;
        }
        if (status >= 100 && status < 200 && status != 101) {
            // An interim answer; the real one follows on the same connection.
            m_head.remove(0, end);
            continue;
        }
        // The status line and the headers are in: the server answered. The body is of no interest.
        advanceTo(icResponseReceived);
        finish(icResponseCompleted, 0, info);
        return;
    }
}

void Inet::onSocketError(int socketError)
{
    if (m_done || m_socket == nullptr)
        return;
    // Whatever arrived before the end may be the whole answer.
    onReadyRead();
    if (m_done)
        return;
    const int32_t code = errorCodeOf(socketError);
    if (m_lastState < icConnected && code == ErrorCannotConnect && m_nextAddress < m_addresses.size()) {
        connectNext();
        return;
    }
    QString info = describe(code);
    if (code == ErrorConnectionReset || code == ErrorSecureChannel || code == ErrorOperationCancelled)
        info += QStringLiteral(": ") + m_socket->errorString();
    finish(icError, code, info);
}

void Inet::onDisconnected()
{
    // A close without an error report still ends the request.
    onSocketError(int(QAbstractSocket::RemoteHostClosedError));
}

void Inet::onIdleTimeout()
{
    if (m_done)
        return;
    finish(icError, ErrorTimeout, describe(ErrorTimeout));
}

int32_t Inet::errorCodeOf(int socketError) const
{
    const bool connected = m_lastState >= icConnected;
    switch (QAbstractSocket::SocketError(socketError)) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionRefusedError:
        return ErrorCannotConnect;
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::ProxyNotFoundError:
        return ErrorNameNotResolved;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return ErrorTimeout;
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::ProxyConnectionClosedError:
        // Closed after our request went out without a (complete) status line and headers: not an
        // HTTP answer. Closed before it went out: the connection broke off.
        return m_lastState >= icRequestSent ? ErrorInvalidServerResponse : ErrorConnectionAborted;
    case QAbstractSocket::SslHandshakeFailedError:
        return m_sslCode != 0 ? m_sslCode : ErrorSecureChannel;
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return ErrorSecureChannel;
    case QAbstractSocket::OperationError:
        return ErrorOperationCancelled;
    default:
        // A socket failure before the connection stood (unreachable network or host) means the
        // server cannot be connected to; afterwards the connection was lost.
        return connected ? ErrorConnectionReset : ErrorCannotConnect;
    }
}

// Ends the running request and reports its outcome; StillExecuting and ResponseCode change just as
// the final state is reported, so the owner always reads the values of the state it is handling.
void Inet::finish(int16_t state, int32_t code, const QString& info)
{
    m_done = true;
    m_idle.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    dropSocket();
    QMetaObject::invokeMethod(
        &m_context,
        [this, state, code, info] {
            m_executing = false;
            m_responseCode = code;
            m_responseInfo = info;
            if (StateChanged)
                StateChanged(state);
        },
        Qt::QueuedConnection);
}

// Closes the connection at once, whatever of the body is still on its way, and lets the socket go
// once the signal that brought us here has returned.
void Inet::dropSocket()
{
    if (m_socket == nullptr)
        return;
    QAbstractSocket* socket = m_socket;
    m_socket = nullptr;
    QObject::disconnect(socket, nullptr, &m_context, nullptr);
    socket->abort();
    socket->deleteLater();
}
