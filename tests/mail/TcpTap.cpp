/*
 * Accepts clients on a loopback port chosen by the system, opens a connection to the target for
 * each and passes bytes both ways, adding what clients send to FromClient.
 */
#include "tests/mail/TcpTap.h"

#include <QTcpSocket>

TcpTap::TcpTap(quint16 targetPort) : m_target(targetPort)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &TcpTap::onConnection);
}

void TcpTap::onConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        auto* upstream = new QTcpSocket(this);
        client->setParent(this);
        // Bytes written before the upstream connection stands are held until it does.
        upstream->connectToHost(QHostAddress::LocalHost, m_target);
        connect(client, &QTcpSocket::readyRead, this, [this, client, upstream] {
            const QByteArray data = client->readAll();
            FromClient += data;
            upstream->write(data);
        });
        connect(upstream, &QTcpSocket::readyRead, this,
                [client, upstream] { client->write(upstream->readAll()); });
        // A close on one side is passed to the other. disconnectFromHost first sends what is still
        // queued, so the last bytes get through.
        connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
        connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    }
}
