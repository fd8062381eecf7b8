#include "Inet.h"

#include "PlatformError.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#ifndef QT_NO_SSL
#include <QSslError>
#endif

namespace
{

// While the headers are awaited Qt may read ahead into the body; this bounds what it keeps.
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
    dropReply();
    delete m_manager;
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

    if (m_manager == nullptr) {
        m_manager = new QNetworkAccessManager();
        // The control keeps no cache, cookies or proxy of its own: every check asks the server.
        m_manager->setCache(nullptr);
    }

    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tavisent URL Control"));
    // Our own limit counts time without progress; Qt's would surface as a plain cancellation.
    request.setTransferTimeout(0);

    m_executing = true;
    m_done = false;
    m_timedOut = false;
    m_lastState = icNone;
    m_sslCode = 0;
    m_responseCode = 0;
    m_responseInfo.clear();

    QNetworkReply* reply = op == QStringLiteral("HEAD") ? m_manager->head(request) : m_manager->get(request);
    m_reply = reply;
    reply->setReadBufferSize(kReadBufferBytes);
    advanceTo(icHostResolvingHost);

    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &m_context, [this] {
        progress();
        advanceTo(icConnecting);
    });
    QObject::connect(reply, &QNetworkReply::requestSent, &m_context, [this] {
        progress();
        advanceTo(icRequestSent);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_context, [this] { onHeaders(); });
    QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [this] {
        progress();
        // Read and drop, should anything arrive before the headers are acted on.
        if (m_reply)
            m_reply->skip(m_reply->bytesAvailable());
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &m_context, [this] { progress(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &m_context, [this] { progress(); });
#ifndef QT_NO_SSL
    QObject::connect(reply, &QNetworkReply::sslErrors, &m_context,
                     [this](const QList<QSslError>& errors) { m_sslCode = sslCodeOf(errors); });
#endif
    QObject::connect(reply, &QNetworkReply::finished, &m_context, [this] { onFinished(); });

    if (m_timeoutSeconds > 0)
        m_idle.start(m_timeoutSeconds * 1000);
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

void Inet::onHeaders()
{
    if (m_done || !m_reply)
        return;
    progress();
    if (!m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return;
    // The status line and the headers are in: the server answered. The body is of no interest.
    const QString info = QStringLiteral("%1 %2")
                             .arg(m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                             .arg(m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    advanceTo(icResponseReceived);
    finish(icResponseCompleted, 0, info.trimmed());
}

void Inet::onFinished()
{
    if (m_done || !m_reply)
        return;
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        onHeaders();
        return;
    }
    const int32_t code = errorCodeOf(m_reply->error());
    QString info = describe(code);
    if (code == ErrorInternal)
        info += QStringLiteral(": ") + m_reply->errorString();
    finish(icError, code, info);
}

void Inet::onIdleTimeout()
{
    if (m_done || !m_reply)
        return;
    m_timedOut = true;
    finish(icError, ErrorTimeout, describe(ErrorTimeout));
}

int32_t Inet::errorCodeOf(int networkError) const
{
    const bool requestSent = m_lastState >= icRequestSent;
    switch (QNetworkReply::NetworkError(networkError)) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return ErrorCannotConnect;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return ErrorNameNotResolved;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return ErrorTimeout;
    case QNetworkReply::OperationCanceledError:
        return m_timedOut ? ErrorTimeout : ErrorOperationCancelled;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        // Closed after our request went out without a status line: not an HTTP answer.
        return requestSent ? ErrorInvalidServerResponse : ErrorConnectionAborted;
    case QNetworkReply::SslHandshakeFailedError:
        return m_sslCode != 0 ? m_sslCode : ErrorSecureChannel;
    case QNetworkReply::ProtocolFailure:
        return ErrorInvalidServerResponse;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        // A socket failure before the connection stood (unreachable network or host) means the
        // server cannot be connected to; afterwards the connection was lost.
        return requestSent || m_lastState >= icConnected ? ErrorConnectionReset : ErrorCannotConnect;
    default:
        return ErrorInternal;
    }
}

// Ends the running request and reports its outcome; StillExecuting and ResponseCode change just as
// the final state is reported, so the owner always reads the values of the state it is handling.
void Inet::finish(int16_t state, int32_t code, const QString& info)
{
    m_done = true;
    m_idle.stop();
    dropReply();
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

void Inet::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    QObject::disconnect(reply, nullptr, &m_context, nullptr);
    // Either way the connection goes, so nothing more of the body is received. Qt finishes its own
    // handling of the headers first (it records an HTTP error such as 404 after announcing them), and a
    // reply that carries an HTTP error is closed rather than aborted, since Qt takes a second error amiss.
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (reply->isRunning()) {
                if (reply->error() == QNetworkReply::NoError)
                    reply->abort();
                else
                    reply->close();
            }
            reply->deleteLater();
        },
        Qt::QueuedConnection);
}
