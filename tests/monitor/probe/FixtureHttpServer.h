#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

// A loopback HTTP server for the probe's real browser. Each route answers after a delay of its
// own; every request is counted by path.
class FixtureHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Reply {
        int delayMs = 0;
        int status = 200;
        QByteArray contentType = "text/html";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    FixtureHttpServer();
    quint16 Port() const { return m_server.serverPort(); }
    QString Url(const QString& path) const;
    void Route(const QString& path, Reply reply) { m_routes.insert(path, std::move(reply)); }
    int Requests(const QString& path) const { return m_counts.value(path); }

    // A loopback port on which nothing listens.
    static quint16 ClosedPort();

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Reply> m_routes;
    QHash<QString, int> m_counts;
};
