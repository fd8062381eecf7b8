/*
 * Answers each connection with one routed reply, or a 404 for an unknown path, and then closes it.
 * Sockets, timers and replies all run on the owner's event loop, so nothing is served while a test
 * blocks without processing events.
 */
#include "tests/monitor/probe/FixtureHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

FixtureHttpServer::FixtureHttpServer()
{
    // Port 0 lets the system pick a free port, which Url() then reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

QString FixtureHttpServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
}

quint16 FixtureHttpServer::ClosedPort()
{
    // Binding first yields a port that was free a moment ago; closing it leaves nobody listening
    // there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void FixtureHttpServer::serve(QTcpSocket* socket)
{
    // One request per connection: the browser gets "Connection: close" with every answer.
    if (socket->property("answered").toBool())
        return;
    // A request may arrive in pieces, so the bytes are kept on the socket until the blank line
    // ends the head.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n"))
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
    ++m_counts[path];

    Reply reply;
    if (auto it = m_routes.constFind(path); it != m_routes.constEnd())
        reply = it.value();
    else
        reply = {0, 404, "text/html", "<html><body>not here</body></html>", {}};
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Fixture\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n" + reply.body;
    // With the socket as context, the pending answer is dropped if the browser disconnects and the
    // socket is deleted first.
    QTimer::singleShot(reply.delayMs, socket, [socket, out] {
        socket->write(out);
        socket->disconnectFromHost();
    });
}
