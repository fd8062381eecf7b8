#pragma once

#include <QByteArray>
#include <QTcpServer>

// A loopback relay in front of a server that keeps every byte the client sent, as it crossed the
// wire: what an eavesdropper on the network would see.
class TcpTap : public QObject
{
public:
    explicit TcpTap(quint16 targetPort);
    quint16 Port() const { return m_server.serverPort(); }
    QByteArray FromClient;

private:
    void onConnection();

    QTcpServer m_server;
    quint16 m_target;
};
