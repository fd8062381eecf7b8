/*
 * Accepts connections on loopback and cuts whole HTTP requests out of the bytes that arrive. Each
 * connection has its own socket and buffer, and a finished request goes to lists shared by all
 * connections. Everything runs on the event loop, so a test must let it run, as WaitForRequests
 * does, for requests to come in. The certificate passed to Listen decides between plain and TLS
 * for the connections that follow.
 */
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>

#include "tests/common/StderrCapture.h"
#include <fcntl.h>
#include <unistd.h>

// A loopback receiver of whole requests, plain or over TLS: it keeps each request's bytes (the head
// and as much body as its Content-Length says) with the moment it was complete, and answers it with
// `reply`, or never when `silent`.
class Receiver : public QTcpServer
{
public:
    bool Listen(const QString& certificate = {}, const QString& key = {}, quint16 port = 0)
    {
        // A certificate needs its key: if either file cannot be opened, nothing listens.
        if (!certificate.isEmpty()) {
            QFile c(certificate), k(key);
            if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
                return false;
            m_certificate = QSslCertificate(&c, QSsl::Pem);
            m_key = QSslKey(&k, QSsl::Rsa, QSsl::Pem);
            m_tls = true;
        }
        m_clock.start();
        return listen(QHostAddress::LocalHost, port);
    }
    quint16 Port() const { return serverPort(); }
    QList<QByteArray> Requests() const { return m_requests; }
    // Milliseconds from Listen to each complete request.
    QList<qint64> Arrivals() const { return m_arrivals; }
    bool WaitForRequests(int count, int timeoutMs)
    {
        // Counts all requests since the object was made, not just those after this call.
        return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
    }
    // The body of a request as received.
    static QByteArray Body(const QByteArray& request) { return request.mid(request.indexOf("\r\n\r\n") + 4); }

    // This and `silent` are read when a request completes, so a test may change them between
    // requests.
    QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    bool silent = false;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Serves plain connections too: a QSslSocket acts as an ordinary TCP socket until
        // encryption is started.
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        // Holds bytes across reads, since a request may arrive in pieces; it is freed along with
        // the socket.
        auto* pending = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [pending] { delete pending; });
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, pending] {
            *pending += socket->readAll();
            const qsizetype end = pending->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Stays 0 for a request without the field, which is then complete at its blank line.
            qsizetype length = 0;
            for (const QByteArray& line : pending->left(end).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // With the blank line at offset 100 and a Content-Length of 20, the request is
            // complete at 124 bytes: 100, the 4 of the separator, and the body.
            if (pending->size() < end + 4 + length)
                return;
            m_requests.append(pending->left(end + 4 + length));
            m_arrivals.append(m_clock.elapsed());
            pending->remove(0, end + 4 + length);
            if (!silent) {
                socket->write(reply);
                // Bytes still waiting to be written are sent before the connection closes. A
                // silent receiver leaves it open instead.
                socket->disconnectFromHost();
            }
        });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        if (m_tls) {
            // Both must be set before the handshake starts, as the server presents them in it.
            socket->setLocalCertificate(m_certificate);
            socket->setPrivateKey(m_key);
            socket->startServerEncryption();
        }
    }

private:
    bool m_tls = false;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QElapsedTimer m_clock;
    QList<QByteArray> m_requests;
    // Runs parallel to m_requests: the same index belongs to the same request.
    QList<qint64> m_arrivals;
};
