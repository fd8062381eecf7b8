#pragma once

#include "platform/interfaces/ComObject.h"
#include "platform/interfaces/PlatformError.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

// MSWinsockLib.Winsock: a TCP client socket with the control's states and events.
// Calls that cannot be made in the socket's present state throw PlatformError at once; failures of
// the connection itself arrive later through the Error event.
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
        sckClosing = 8, // the peer has closed its side; what it sent before can still be taken
        sckError = 9,
    };
    enum ProtocolConstants : int16_t { sckTCPProtocol = 0, sckUDPProtocol = 1 };

    // The control's error numbers, as the Error event and PlatformError carry them.
    enum ErrorConstants : int32_t {
        sckInvalidPropertyValue = 380,
        sckWrongProtocolOrState = 40006,
        sckInvalidOp = 40020,
        sckNetworkUnreachable = 10051,
        sckConnectAborted = 10053,
        sckConnectionReset = 10054,
        sckTimedout = 10060,
        sckConnectionRefused = 10061,
        sckHostNotFound = 11001,
        // An encrypted connection: the server's certificate is not trusted for its name, or the
        // TLS handshake failed.
        sckCertificateInvalid = 12045,
        sckSecureChannelFailed = 12157,
    };

    virtual int16_t State() const = 0;
    // Drops the connection at once (unsent data is discarded) and returns to sckClosed.
    virtual void Close() = 0;
    virtual int32_t LocalPort() const = 0;
    virtual void SetLocalPort(int32_t port) = 0;
    virtual int16_t Protocol() const = 0;
    virtual void SetProtocol(int16_t protocol) = 0;
    // Starts connecting and returns at once; success shows in State, failure in the Error event.
    virtual void Connect(const QString& remoteHost, int32_t remotePort) = 0;
    virtual QString LocalHostName() const = 0;
    // Queues the bytes (8-bit text) and returns at once.
    virtual void SendData(const QByteArray& data) = 0;
    // Everything received and not yet taken.
    virtual QByteArray GetData() = 0;
    // Bytes handed to SendData that the system has not yet taken from the queue.
    virtual int64_t BytesToSend() const = 0;
    // Hands what SendData queued to the system now, as far as it takes it without waiting, so a Close
    // right after it does not lose a last command.
    virtual void Flush() {}

    // TLS. The server's certificate is verified against the system's trust store for the name given
    // to Connect or ConnectEncrypted; where the SSL_CERT_FILE or SSL_CERT_DIR variable is set, the
    // certificates there are the trust store instead, as for OpenSSL's own tools. A failed check or
    // handshake arrives through the Error event; the Encrypted event says the connection is now
    // encrypted.
    // Connects and encrypts from the first byte on (a server's implicit TLS port, such as 465).
    virtual void ConnectEncrypted(const QString& remoteHost, int32_t remotePort)
    {
        (void)remoteHost;
        (void)remotePort;
        throw PlatformError(sckInvalidOp, QStringLiteral("This socket control cannot encrypt a connection"));
    }
    // Encrypts the connected plain connection from here on (STARTTLS). Received bytes not yet taken
    // are dropped: nothing the server sent in clear may pass as sent encrypted.
    virtual void StartEncryption()
    {
        throw PlatformError(sckInvalidOp, QStringLiteral("This socket control cannot encrypt a connection"));
    }
    virtual bool IsEncrypted() const { return false; }

    // Events; the owner sets them for as long as it listens.
    std::function<void(int32_t bytesTotal)> DataArrival;
    std::function<void(int32_t number, const QString& description)> Error;
    // Progress of sending, so a sender can wait for the queue to drain.
    std::function<void(int64_t bytesSent, int64_t bytesRemaining)> SendProgress;
    // The peer closed its side of the connection (State is now sckClosing).
    std::function<void()> PeerClosed;
    // The TLS handshake has completed.
    std::function<void()> Encrypted;
};
