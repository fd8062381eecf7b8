#pragma once

#include "platform/interfaces/IWinsock.h"

#include <QString>
#include <cstdint>
#include <functional>

// A mail session's hold on the socket lent to it. While the hold lasts the socket's events reach the
// session instead of its owner, and no other session may take the socket: two sessions on one socket
// would both take every reply. The hold lives in the socket itself, in its DataArrival slot, so it
// ends with the session whatever way that ends, and a session created anywhere sees it.
class SocketHold
{
public:
    struct Listeners {
        std::function<void(int32_t bytesTotal)> arrival;
        std::function<void(int32_t number, const QString& description)> error;
        std::function<void(int64_t bytesSent, int64_t bytesRemaining)> progress;
        std::function<void()> peerClosed;
        std::function<void()> encrypted;
    };

    // Puts the session's listeners in the socket's event slots; the owner's go back at the end.
    SocketHold(IWinsock& socket, Listeners listeners);
    ~SocketHold();
    SocketHold(const SocketHold&) = delete;
    SocketHold& operator=(const SocketHold&) = delete;

    // Whether a session holds this socket right now.
    static bool IsHeld(const IWinsock& socket);

private:
    IWinsock& m_socket;
    Listeners m_owners;
};
