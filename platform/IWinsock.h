#pragma once

#include "ComObject.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

// MSWinsockLib.Winsock: a TCP client socket with the control's states and events.
class IWinsock : public ComObject
{
public:
    enum StateConstants : int16_t {
        sckClosed = 0,
        sckOpen = 1,
        sckListening = 2,
        sckConnectionPending = 3,
        sckResolvingHost = 4,
        sckHostResolved = 5,
        sckConnecting = 6,
        sckConnected = 7,
        sckClosing = 8,
        sckError = 9,
    };
    enum ProtocolConstants : int16_t { sckTCPProtocol = 0, sckUDPProtocol = 1 };

    virtual int16_t State() const = 0;
    virtual void Close() = 0;
    virtual int32_t LocalPort() const = 0;
    virtual void SetLocalPort(int32_t port) = 0;
    virtual int16_t Protocol() const = 0;
    virtual void SetProtocol(int16_t protocol) = 0;
    virtual void Connect(const QString& remoteHost, int32_t remotePort) = 0;
    virtual QString LocalHostName() const = 0;
    // Queues the bytes and returns at once.
    virtual void SendData(const QByteArray& data) = 0;
    // Everything received and not yet taken.
    virtual QByteArray GetData() = 0;
    // Bytes handed to SendData that the system has not yet sent.
    virtual int64_t BytesToSend() const = 0;

    // Events; the owner sets them for as long as it listens.
    std::function<void(int32_t bytesTotal)> DataArrival;
    std::function<void(int16_t number, const QString& description)> Error;
    // Progress of sending, so a sender can wait for the queue to drain.
    std::function<void()> SendProgress;
};
