/*
 * Turns a Qt socket error into the control's error number and a sentence that names the server.
 * The Qt code picks the case; where one code covers several causes, the reset flag, the system's
 * text or the list of certificate errors decides between them. The function keeps no state, so the
 * caller has to gather these facts before the socket loses them.
 */
#include "components/mswinsck/SocketErrorText.h"

#include "platform/interfaces/IWinsock.h"

#include <QStringList>

SocketFailure DescribeSocketError(QAbstractSocket::SocketError error, bool reset, const QString& host,
                                  int32_t port, const QString& systemText, const QList<QSslError>& sslErrors)
{
    const QString where = QStringLiteral("%1 port %2").arg(host).arg(port);
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return {IWinsock::sckHostNotFound,
                QStringLiteral("Host not found: no address is known for the name \"%1\"; check the "
                               "server's name and this computer's name service")
                    .arg(host)};
    case QAbstractSocket::ConnectionRefusedError:
        return {IWinsock::sckConnectionRefused,
                QStringLiteral("Connection refused: nothing accepts connections on %1; check the server's "
                               "name and that its service is running")
                    .arg(where)};
    case QAbstractSocket::SocketTimeoutError:
        return {IWinsock::sckTimedout,
                QStringLiteral("Connection timed out: %1 did not answer; check that the server is up and "
                               "reachable from this computer")
                    .arg(where)};
    case QAbstractSocket::RemoteHostClosedError:
        if (reset)
            return {IWinsock::sckConnectionReset,
                    QStringLiteral("Connection reset: %1 dropped the connection abruptly").arg(where)};
        return {IWinsock::sckConnectAborted, QStringLiteral("Connection closed by %1").arg(where)};
    // Qt uses this code for several network failures, so the system's text decides: "Connection
    // timed out" gives sckTimedout with the same advice as a timeout of Qt's own, "No route to
    // host" gives sckNetworkUnreachable.
    case QAbstractSocket::NetworkError:
        if (systemText.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
            return {IWinsock::sckTimedout,
                    QStringLiteral("Connection timed out: %1 did not answer; check that the server is up "
                                   "and reachable from this computer")
                        .arg(where)};
        return {IWinsock::sckNetworkUnreachable,
                QStringLiteral("Network unreachable: %1 cannot be reached from this computer (%2)")
                    .arg(where, systemText)};
    case QAbstractSocket::SslHandshakeFailedError:
        // With certificate errors at hand the handshake failed over trust, and the user can act on
        // the reasons. Without them it failed for another cause, such as no protocol in common,
        // and only the system's text can tell it.
        if (!sslErrors.isEmpty()) {
            QStringList reasons;
            for (const QSslError& e : sslErrors)
                reasons << e.errorString();
            // Several certificates of one chain can raise the same error; each text is named once,
            // in the order of its first appearance.
            reasons.removeDuplicates();
            return {IWinsock::sckCertificateInvalid,
                    QStringLiteral("The certificate of %1 is not trusted: %2; check the server's name, and "
                                   "that the authority that signed its certificate is in this computer's "
                                   "trust store")
                        .arg(where, reasons.join(QStringLiteral("; ")))};
        }
        return {IWinsock::sckSecureChannelFailed,
                QStringLiteral("The encrypted connection to %1 failed: %2").arg(where, systemText)};
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return {IWinsock::sckSecureChannelFailed,
                QStringLiteral("The encrypted connection to %1 failed: %2").arg(where, systemText)};
    // A code without a case of its own still gets a number and the system's text, so no failure
    // goes unreported.
    default:
        return {IWinsock::sckConnectAborted,
                QStringLiteral("Connection to %1 failed: %2").arg(where, systemText)};
    }
}
