#pragma once

#include "platform/interfaces/IWinsock.h"

#include <QList>
#include <QSslError>
#include <QSslSocket>

#include <functional>
#include <memory>

// The socket control on QSslSocket, which is a plain TCP socket until it is asked to encrypt.
// Received bytes are moved into a buffer of our own as they arrive, so what the peer sent before it
// closed can still be taken with GetData.
class Winsock final : public IWinsock
{
public:
    Winsock();
    ~Winsock() override;

    int16_t State() const override { return m_state; }
    void Close() override;
    int32_t LocalPort() const override;
    void SetLocalPort(int32_t port) override;
    int16_t Protocol() const override { return m_protocol; }
    void SetProtocol(int16_t protocol) override;
    void Connect(const QString& remoteHost, int32_t remotePort) override;
    QString LocalHostName() const override;
    void SendData(const QByteArray& data) override;
    QByteArray GetData() override;
    int64_t BytesToSend() const override;
    void Flush() override;
    void ConnectEncrypted(const QString& remoteHost, int32_t remotePort) override;
    void StartEncryption() override;
    bool IsEncrypted() const override { return m_socket.isEncrypted(); }

private:
    void onStateChanged(QAbstractSocket::SocketState state);
    void onReadyRead();
    void onBytesWritten(qint64 bytes);
    void onError(QAbstractSocket::SocketError error);
    void onEncrypted();
    void prepareConnect(const QString& remoteHost, int32_t remotePort);
    void applyTrustStore();
    // Runs `then` once the trust store is read: at once, or from the event loop after a worker read it.
    void whenTrusted(std::function<void()> then);
    bool peerReset() const;
    void watchConnection();
    void releaseWatch();
    QString stateName() const;

    QSslSocket m_socket;
    QList<QSslError> m_sslErrors; // why the last handshake did not trust the server
    QByteArray m_received;
    QString m_remoteHost;
    int32_t m_remotePort = 0;
    int32_t m_localPort = 0;
    int16_t m_protocol = sckTCPProtocol;
    int16_t m_state = sckClosed;
    int m_watchFd = -1;                       // a duplicate of the connection's descriptor, see peerReset
    std::shared_ptr<void> m_trustPreparation; // the trust store being read on a worker; Close drops it
};
