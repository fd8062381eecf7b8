#pragma once

#include "IInet.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

class QAbstractSocket;
class QHostInfo;

// The transfer control on a socket of the caller's own thread: resolving, connecting and the HTTP
// exchange all run on its event loop, with no hand-over to another thread. A response counts once
// its status line and headers are in; the connection is then closed and the body never read, so a
// large or endless body costs nothing. Redirects are answers, not followed.
class Inet final : public IInet
{
public:
    Inet();
    ~Inet() override;

    QString URL() const override { return m_url; }
    void SetURL(const QString& url) override { m_url = url; }
    bool StillExecuting() const override { return m_executing; }
    int32_t ResponseCode() const override { return m_responseCode; }
    QString ResponseInfo() const override { return m_responseInfo; }
    int32_t RequestTimeout() const override { return m_timeoutSeconds; }
    void SetRequestTimeout(int32_t seconds) override { m_timeoutSeconds = seconds < 0 ? 0 : seconds; }
    void Execute(const QString& url, const QString& operation) override;

private:
    void advanceTo(int16_t state);
    void progress();
    void onResolved(const QHostInfo& info);
    void connectNext();
    void onConnected();
    void onBytesWritten();
    void onReadyRead();
    void onSocketError(int socketError);
    void onDisconnected();
    void onIdleTimeout();
    void finish(int16_t state, int32_t code, const QString& info);
    void dropSocket();
    int32_t errorCodeOf(int socketError) const;

    // Receiver of the socket's signals and of the queued state reports; going away with the object
    // takes every pending report with it.
    QObject m_context;
    QAbstractSocket* m_socket = nullptr;
    QTimer m_idle;
    QString m_url;
    int32_t m_timeoutSeconds = 60;
    bool m_executing = false;
    bool m_done = false;
    int16_t m_lastState = icNone;
    int m_lookupId = -1;

    // The request under way.
    bool m_secure = false;
    QString m_host;
    quint16 m_port = 0;
    QByteArray m_request;
    QList<QHostAddress> m_addresses;
    int m_nextAddress = 0;
    QByteArray m_head;
    int32_t m_sslCode = 0;

    int32_t m_responseCode = 0;
    QString m_responseInfo;
};
