#include "components/msinet/Inet.h"

#include "components/msinet/HttpHead.h"
#include "components/msinet/RequestExtras.h"
#include "platform/interfaces/PlatformError.h"
#ifndef QT_NO_SSL
#include "platform/interfaces/TrustStore.h"
#endif

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QNetworkProxy>
#include <QTcpSocket>
#ifndef QT_NO_SSL
#include <QSslError>
#include <QSslSocket>
#endif

namespace
{

// The header sections of one answer, interim ones included, may take this much; an answer that
// goes on beyond it is not one we can use, and what a server sends beyond it is not kept.
constexpr qsizetype kHeadLimit = 64 * 1024;
// What the socket may read ahead of us from the network, and what one read takes at most.
constexpr qint64 kReadBufferBytes = 16 * 1024;
// The connection must stand within this, over all of the server's addresses together; Windows
// gives up a dropped connection after about 21 s.
constexpr int kConnectLimitMs = 20 * 1000;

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

// The address as it will be requested, taken as a browser takes a typed address: blanks around it
// trimmed, tabs and line breaks inside dropped, what may not stand in a path or query (a space, a
// quote) percent-encoded, http when no scheme is written. A host that is no host name stays refused.
QUrl requestUrl(const QString& address)
{
    QString text = address.trimmed();
    text.removeIf([](QChar c) { return c == '\t' || c == '\r' || c == '\n'; });
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));
    QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        throw PlatformError(
            IInet::icBadUrl,
            QStringLiteral("URL is malformed: \"%1\" is not an http or https address").arg(address));
    return url;
}

// "host:port" with the port always written, an IPv6 address in brackets: the target of CONNECT.
QByteArray hostAndPort(const QString& host, quint16 port)
{
    const QByteArray name = host.toLatin1();
    return (host.contains(':') ? '[' + name + ']' : name) + ':' + QByteArray::number(port);
}

QByteArray proxyLogin(const ProxyChoice& proxy)
{
    if (proxy.user.isEmpty())
        return {};
    return "Proxy-Authorization: Basic " + (proxy.user + ':' + proxy.password).toUtf8().toBase64() + "\r\n";
}

// The request as it goes on the wire: no body, and the server is asked to close after answering.
// To a proxy a plain request names the whole address; through a tunnel it goes as to the server.
QByteArray requestText(const QString& method, const QUrl& url, const ProxyChoice& proxy, bool secure)
{
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    const QByteArray host = url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
    QByteArray login;
    if (!proxy.Direct() && !secure) {
        target.prepend(url.scheme().toLower().toLatin1() + "://" + host);
        login = proxyLogin(proxy);
    }
    return method.toLatin1() + ' ' + target + " HTTP/1.1\r\nHost: " + host +
           "\r\nUser-Agent: Tavisent URL Control\r\nAccept: */*\r\n" + login + "Connection: close\r\n\r\n";
}

QByteArray tunnelText(const QString& host, quint16 port, const ProxyChoice& proxy)
{
    const QByteArray target = hostAndPort(host, port);
    return "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\nUser-Agent: Tavisent URL Control\r\n" +
           proxyLogin(proxy) + "\r\n";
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
    // The limits are promises of the control's own; a coarse timer may keep them 5 % early.
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    m_connectLimit.setSingleShot(true);
    m_connectLimit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_deadline, &QTimer::timeout, &m_context, [this] { onDeadline(); });
    QObject::connect(&m_connectLimit, &QTimer::timeout, &m_context, [this] { onConnectLimit(); });
}

Inet::~Inet()
{
    m_lookup.reset();
    m_trustPreparation.reset();
    if (m_socket != nullptr) {
        QObject::disconnect(m_socket, nullptr, &m_context, nullptr);
        m_socket->abort();
        delete m_socket;
    }
}

void Inet::Execute(const QString& url, const QString& operation)
{
    execute(url, operation, {}, {}, false);
}

void Inet::Execute(const QString& url, const QString& operation, const QByteArray& data,
                   const QString& requestHeaders)
{
    execute(url, operation, data, requestHeaders, true);
}

void Inet::execute(const QString& url, const QString& operation, const QByteArray& data,
                   const QString& requestHeaders, bool extended)
{
    if (m_executing)
        throw PlatformError(icExecuting, QStringLiteral("Still executing last request"));
    const QString op = operation.isEmpty() ? QStringLiteral("GET") : operation.toUpper();
    const bool withBody = extended && RequestExtras::TakesBody(op);
    if (op != QStringLiteral("GET") && op != QStringLiteral("HEAD") && !withBody)
        throw PlatformError(5, QStringLiteral("Invalid procedure call or argument: the operation \"%1\" "
                                              "is not supported (%2 are)")
                                   .arg(operation, extended ? QStringLiteral("GET, HEAD, POST and PUT")
                                                            : QStringLiteral("GET and HEAD")));
    if (!data.isEmpty() && !withBody)
        throw PlatformError(5, QStringLiteral("Invalid procedure call or argument: a request body goes with "
                                              "POST and PUT only, not with %1")
                                   .arg(op));
    const QByteArray extraHeaders = RequestExtras::HeaderLines(requestHeaders);
    if (!url.isEmpty())
        m_url = url;
    const QUrl target = requestUrl(m_url);

    m_operation = op;
    m_extended = extended;
    m_extraHeaders = extraHeaders;
    m_data = data;
    m_withBody = withBody;
    m_finalUrl = target;
    m_redirects = 0;
    m_answerProblem.clear();
    m_certificateEnds.clear();
    m_executing = true;
    m_done = false;
    m_lastState = icNone;
    m_responseCode = 0;
    m_responseInfo.clear();
    if (m_timeoutSeconds > 0)
        m_deadline.start(m_timeoutSeconds * 1000);
    request(target);
}

// One request of the Execute under way: to its URL, or to where a redirect sent it. Its states go
// on from the last one reported, so the owner hears of the redirects' hops only in what they cost.
void Inet::request(const QUrl& target)
{
    m_secure = target.scheme().toLower() == QStringLiteral("https");
    m_host = target.host(QUrl::FullyEncoded);
    m_port = quint16(target.port(m_secure ? 443 : 80));
    m_proxy = m_proxyMemo.For(target, QDeadlineTimer::current().deadline());
    m_request = requestText(m_operation, target, m_proxy, m_secure);
    if (m_extended)
        m_request = RequestExtras::Extend(m_request, m_extraHeaders, m_data, m_withBody);
    // A body asked for may come compressed, in the codings undone as it comes.
    if (m_bodyLimit > 0)
        m_request.insert(m_request.lastIndexOf("Connection: close\r\n"),
                         "Accept-Encoding: gzip, deflate\r\n");
    m_body.reset();
    m_bodyReportQueued = false;
    m_finalHead.clear();
    m_tunnelRequest = m_secure && !m_proxy.Direct() ? tunnelText(m_host, m_port, m_proxy) : QByteArray();
    m_addresses.clear();
    m_nextAddress = 0;
    m_address.clear();
    m_head.clear();
    m_sslCode = 0;
    m_phase = Phase::Resolving;
    advanceTo(icHostResolvingHost);

    // Through a proxy only the proxy's name is ours to resolve; the site's is the proxy's business.
    const QString peer = m_proxy.Direct() ? m_host : m_proxy.host;
    const QHostAddress literal(peer);
    if (!literal.isNull()) {
        // An address needs no resolver. Connecting starts here; whatever the socket reports, even at
        // once, only queues states, so nothing reaches the owner before Execute has returned.
        m_addresses.append(literal);
        advanceTo(icHostResolved);
        m_phase = Phase::Connecting;
        m_connectClock.start();
        connectNext();
    } else {
        m_lookup = NameLookup::Start(peer, &m_context,
                                     [this](const NameLookup::Result& result) { onResolved(result); });
    }
}

// A redirect's headers are in: true when the request goes on to its Location, as a browser's does.
// Beyond the limit the request completes at this answer, with the reason.
bool Inet::followRedirect(QByteArrayView head, int status)
{
    if (m_redirectLimit <= 0 || m_extended)
        return false;
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return false;
    const QByteArray location = HttpHead::Field(head, "Location");
    if (location.isEmpty())
        return false;
    const QUrl next = m_finalUrl.resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
    const QString scheme = next.scheme().toLower();
    if (!next.isValid() || next.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return false;
    if (m_redirects >= m_redirectLimit) {
        m_answerProblem = QStringLiteral("more than %1 redirects").arg(m_redirectLimit);
        return false;
    }
    ++m_redirects;
    m_finalUrl = next.adjusted(QUrl::RemoveFragment);
    dropSocket();
    m_lookup.reset();
    m_connectLimit.stop();
    request(m_finalUrl);
    return true;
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

void Inet::onResolved(const NameLookup::Result& result)
{
    if (m_done)
        return;
    m_lookup.reset();
    if (result.outcome != NameLookup::Outcome::Found) {
        // A proxy whose name is unknown cannot be reached; the site's name may be fine.
        if (!m_proxy.Direct())
            finish(icError, ErrorCannotConnect,
                   describe(ErrorCannotConnect) +
                       QStringLiteral(": the name of the proxy %1 could not be resolved (%2)")
                           .arg(m_proxy.Authority(), result.reason));
        // Only the resolver's definite word makes a mistyped name; one that could not be asked
        // leaves the site unreachable, which is an outage.
        else if (result.outcome == NameLookup::Outcome::NoSuchName)
            finish(icError, ErrorNameNotResolved, describe(ErrorNameNotResolved));
        else
            finish(icError, ErrorCannotConnect,
                   describe(ErrorCannotConnect) +
                       QStringLiteral(": the name %1 could not be resolved: the resolver did not answer (%2)")
                           .arg(m_host, result.reason));
        return;
    }
    m_addresses = result.addresses;
    advanceTo(icHostResolved);
    m_phase = Phase::Connecting;
    m_connectClock.start();
    connectNext();
}

// Connects to the next of the peer's addresses; a name with several (::1 and 127.0.0.1) is tried
// address by address until one takes the connection. Each attempt gets an even share of what is left
// of the connection limit, so one address that drops the attempts leaves time for the others.
void Inet::connectNext()
{
#ifndef QT_NO_SSL
    // A trust store not yet read is read on a worker; the connection waits for it, the event loop
    // does not.
    if (m_secure && !TrustStore::Ready()) {
        if (!m_trustPreparation)
            m_trustPreparation = TrustStore::Prepare(&m_context, [this] {
                m_trustPreparation.reset();
                if (!m_done)
                    connectNext();
            });
        return;
    }
#endif
    dropSocket();
    m_address = m_addresses.value(m_nextAddress++);
    const qint64 left = m_addresses.size() - m_nextAddress + 1;
    const qint64 remaining = qMax<qint64>(0, kConnectLimitMs - m_connectClock.elapsed());
    m_connectLimit.start(int(remaining / left));
    advanceTo(icConnecting);
    const quint16 port = m_proxy.Direct() ? m_port : m_proxy.port;
#ifndef QT_NO_SSL
    if (m_secure) {
        if (!QSslSocket::supportsSsl()) {
            finish(icError, ErrorSecureChannel,
                   describe(ErrorSecureChannel) + QStringLiteral(": no TLS library"));
            return;
        }
        auto* socket = new QSslSocket();
        // The same trust store as the mail socket's.
        socket->setSslConfiguration(TrustStore::ClientConfiguration());
        m_socket = socket;
        watchCertificates(socket);
        QObject::connect(socket, &QSslSocket::encrypted, &m_context, [this] { onSessionReady(); });
        QObject::connect(socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), &m_context,
                         [this](const QList<QSslError>& errors) { m_sslCode = sslCodeOf(errors); });
    } else
#endif
    {
        if (m_secure) {
            finish(icError, ErrorSecureChannel,
                   describe(ErrorSecureChannel) + QStringLiteral(": no TLS support"));
            return;
        }
        m_socket = new QTcpSocket();
    }
    // The proxy, if any, is ours to speak to; Qt is not to pick one of its own.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(kReadBufferBytes);
    QObject::connect(m_socket, &QAbstractSocket::connected, &m_context, [this] { onTcpConnected(); });
    QObject::connect(m_socket, &QAbstractSocket::bytesWritten, &m_context, [this] { onBytesWritten(); });
    QObject::connect(m_socket, &QAbstractSocket::readyRead, &m_context, [this] { onReadyRead(); });
    QObject::connect(m_socket, &QAbstractSocket::errorOccurred, &m_context,
                     [this](QAbstractSocket::SocketError e) { onSocketError(int(e)); });
    QObject::connect(m_socket, &QAbstractSocket::disconnected, &m_context, [this] { onDisconnected(); });
#ifndef QT_NO_SSL
    if (m_secure && m_proxy.Direct()) {
        // Connected by address, the certificate checked against the name in the URL.
        static_cast<QSslSocket*>(m_socket)->connectToHostEncrypted(m_address.toString(), port, m_host);
        return;
    }
#endif
    m_socket->connectToHost(m_address, port);
}

void Inet::onTcpConnected()
{
    if (m_done || m_socket == nullptr || m_phase != Phase::Connecting)
        return;
    if (!m_tunnelRequest.isEmpty()) {
        // The proxy must reach the site within what is left of the connection limit.
        m_phase = Phase::Tunnel;
        m_connectLimit.start(int(qMax<qint64>(0, kConnectLimitMs - m_connectClock.elapsed())));
        startAnswer();
        m_socket->write(m_tunnelRequest);
        return;
    }
    m_connectLimit.stop();
    if (m_secure) {
        // The handshake follows; its end is onSessionReady.
        m_phase = Phase::Handshake;
        return;
    }
    onSessionReady();
}

void Inet::onTunnelAnswer(QByteArrayView head, int status, const QString& info)
{
    const int32_t failure = HttpHead::ProxyFailure(head, status, true);
    if (failure != 0) {
        finish(icError, failure,
               describe(failure) +
                   QStringLiteral(": the proxy %1 answered \"%2\" to CONNECT %3")
                       .arg(m_proxy.Authority(), info, QString::fromLatin1(hostAndPort(m_host, m_port))));
        return;
    }
#ifndef QT_NO_SSL
    m_connectLimit.stop();
    m_phase = Phase::Handshake;
    // The tunnel stands: the handshake goes through it to the site, whose name the certificate must
    // carry.
    auto* socket = static_cast<QSslSocket*>(m_socket);
    socket->setPeerVerifyName(m_host);
    socket->startClientEncryption();
#endif
}

// The connection to the site stands (through the TLS handshake, where there is one): the request
// goes out.
void Inet::onSessionReady()
{
    if (m_done || m_socket == nullptr)
        return;
    m_phase = Phase::Requesting;
    startAnswer();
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
    if (m_phase == Phase::Requesting && m_socket->bytesToWrite() == 0 && m_lastState >= icRequesting)
        advanceTo(icRequestSent);
}

// The answer to what goes out next (CONNECT or the request) starts with the whole header budget.
void Inet::startAnswer()
{
    m_head.clear();
    m_headStart = m_searchFrom = 0;
    m_headBudget = kHeadLimit;
}

void Inet::onReadyRead()
{
    if (m_done || m_socket == nullptr)
        return;
    if (m_phase == Phase::Body) {
        readBody();
        return;
    }
    // During the TLS handshake the bytes are the socket's own.
    if (m_phase != Phase::Tunnel && m_phase != Phase::Requesting)
        return;
    if (m_phase == Phase::Requesting)
        advanceTo(icReceivingResponse);
    const Phase phase = m_phase;
    // Never more at a time than the socket's buffer, and never beyond what the header budget
    // leaves (one byte more tells an answer that goes on beyond it).
    while (!m_done && m_phase == phase && m_socket->bytesAvailable() > 0) {
        const qint64 room = m_headBudget - (m_head.size() - m_headStart) + 1;
        m_head += m_socket->read(qBound<qint64>(1, room, kReadBufferBytes));
        if (!takeHeads())
            return;
    }
}

// Takes the complete header sections read so far: interim answers are passed over, the first final
// one ends the tunnel's set-up or the request. False when nothing more is to be read.
bool Inet::takeHeads()
{
    for (;;) {
        const qsizetype end = HttpHead::End(m_head, m_headStart, m_searchFrom);
        const qsizetype length = (end < 0 ? m_head.size() : end) - m_headStart;
        if (length > m_headBudget) {
            finish(icError, ErrorInvalidServerResponse,
                   describe(ErrorInvalidServerResponse) +
                       QStringLiteral(": the headers go on beyond %1 KiB").arg(kHeadLimit / 1024));
            return false;
        }
        if (end < 0) {
            // Keep only the section still coming, once per read rather than once per interim answer.
            m_head.remove(0, m_headStart);
            m_headStart = 0;
            m_searchFrom = HttpHead::NextSearchFrom(m_head, 0);
            return true;
        }
        const QByteArrayView head(m_head.constData() + m_headStart, length);
        QString info;
        const int status = HttpHead::Status(head, &info);
        if (status == 0) {
            finish(icError, ErrorInvalidServerResponse,
                   describe(ErrorInvalidServerResponse) + QStringLiteral(": no HTTP status line"));
            return false;
        }
        if (HttpHead::IsInterim(status)) {
            // The real answer follows on the same connection, within the same budget.
            m_headBudget -= length;
            m_headStart = m_searchFrom = end;
            continue;
        }
        if (m_phase == Phase::Tunnel) {
            onTunnelAnswer(head, status, info);
            return false;
        }
        if (!m_proxy.Direct() && !m_secure) {
            const int32_t failure = HttpHead::ProxyFailure(head, status, false);
            if (failure != 0) {
                finish(icError, failure,
                       describe(failure) +
                           QStringLiteral(": the proxy %1 answered \"%2\"").arg(m_proxy.Authority(), info));
                return false;
            }
        }
        // The status line and the headers are in: the server answered. The body is of no interest,
        // unless it was asked for.
        if (followRedirect(head, status))
            return false;
        m_finalHead = head.toByteArray();
        advanceTo(icResponseReceived);
        // Beyond the redirect limit the answer is the last redirect's; its body is not the page.
        if (m_answerProblem.isEmpty() && m_bodyLimit > 0 && startBody(status, info, end))
            return false;
        finish(icResponseCompleted, 0, info);
        return false;
    }
}

void Inet::onSocketError(int socketError)
{
    if (m_done || m_socket == nullptr)
        return;
    // Whatever arrived before the end may be the whole answer, or a redirect to follow on another
    // connection, whose ending is not this one's.
    const QAbstractSocket* socket = m_socket;
    onReadyRead();
    if (m_done || m_socket != socket)
        return;
    if (m_phase == Phase::Body) {
        bodyEnded(m_body->Closed());
        return;
    }
    const int32_t code = errorCodeOf(socketError);
    if (m_phase == Phase::Connecting && code == ErrorCannotConnect) {
        if (m_nextAddress < m_addresses.size() && m_connectClock.elapsed() < kConnectLimitMs) {
            connectNext();
            return;
        }
        const bool refused = socketError == int(QAbstractSocket::ConnectionRefusedError);
        finish(icError, code,
               describe(code) + QStringLiteral(": %1 %2").arg(
                                    peerText(m_address), refused ? QStringLiteral("refused the connection")
                                                                 : QStringLiteral("cannot be reached")));
        return;
    }
    QString info = describe(code);
    if (code == ErrorConnectionReset || code == ErrorSecureChannel || code == ErrorOperationCancelled)
        info += QStringLiteral(": ") + m_socket->errorString();
    finish(icError, code, info + throughProxy());
}

void Inet::onDisconnected()
{
    // A close without an error report still ends the request.
    onSocketError(int(QAbstractSocket::RemoteHostClosedError));
}

void Inet::onConnectLimit()
{
    if (m_done)
        return;
    if (m_phase == Phase::Connecting && m_nextAddress < m_addresses.size() &&
        m_connectClock.elapsed() < kConnectLimitMs) {
        connectNext();
        return;
    }
    if (m_phase == Phase::Tunnel)
        finish(icError, ErrorCannotConnect,
               describe(ErrorCannotConnect) +
                   QStringLiteral(": the proxy %1 did not reach %2 within %3 seconds")
                       .arg(m_proxy.Authority(), QString::fromLatin1(hostAndPort(m_host, m_port)))
                       .arg(kConnectLimitMs / 1000));
    else
        finish(icError, ErrorCannotConnect,
               describe(ErrorCannotConnect) + QStringLiteral(": no answer from %1 within %2 seconds")
                                                  .arg(peerText(m_address))
                                                  .arg(kConnectLimitMs / 1000));
}

void Inet::onDeadline()
{
    if (m_done)
        return;
    // A connection that never stood is a server that cannot be connected to, however short the
    // limit was set.
    if (m_phase == Phase::Connecting || m_phase == Phase::Tunnel)
        finish(icError, ErrorCannotConnect,
               describe(ErrorCannotConnect) +
                   QStringLiteral(": no connection within %1 seconds").arg(m_timeoutSeconds) +
                   throughProxy());
    else
        finish(icError, ErrorTimeout,
               describe(ErrorTimeout) +
                   QStringLiteral(": no complete answer within %1 seconds").arg(m_timeoutSeconds) +
                   throughProxy());
}

int32_t Inet::errorCodeOf(int socketError) const
{
    const bool connected = m_phase != Phase::Resolving && m_phase != Phase::Connecting;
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

QString Inet::peerText(const QHostAddress& address) const
{
    if (!m_proxy.Direct())
        return QStringLiteral("the proxy %1").arg(m_proxy.Authority());
    return QStringLiteral("%1 port %2").arg(address.toString()).arg(m_port);
}

QString Inet::throughProxy() const
{
    return m_proxy.Direct() ? QString() : QStringLiteral(" (through the proxy %1)").arg(m_proxy.Authority());
}

// Ends the running request and reports its outcome; StillExecuting and ResponseCode change just as
// the final state is reported, so the owner always reads the values of the state it is handling.
void Inet::finish(int16_t state, int32_t code, const QString& info)
{
    m_done = true;
    m_deadline.stop();
    m_connectLimit.stop();
    m_lookup.reset();
    m_trustPreparation.reset();
    dropSocket();
    // A proxy variable that was not understood sent the request straight to the server: a failure
    // says so, since the network may need the proxy.
    const QString said = state == icError && !m_proxy.problem.isEmpty()
                             ? info + QStringLiteral(" (") + m_proxy.problem + ')'
                             : info;
    QMetaObject::invokeMethod(
        &m_context,
        [this, state, code, info = said] {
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
