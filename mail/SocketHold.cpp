/*
 * Swaps a session's callbacks into the socket's five event slots and restores the owner's on
 * destruction, so the socket must outlive the hold.
 */
#include "mail/SocketHold.h"

#include <utility>

namespace
{
// The session's DataArrival listener, of a type of its own so that the slot shows who listens.
struct HeldArrival {
    std::function<void(int32_t)> listener;
    void operator()(int32_t bytesTotal) const { listener(bytesTotal); }
};
} // namespace

SocketHold::SocketHold(IWinsock& socket, Listeners listeners) : m_socket(socket)
{
    // Saved before the slots are overwritten below; the values fill Listeners by position, so
    // their order must match its fields.
    m_owners = {std::move(socket.DataArrival), std::move(socket.Error), std::move(socket.SendProgress),
                std::move(socket.PeerClosed), std::move(socket.Encrypted)};
    socket.DataArrival = HeldArrival{std::move(listeners.arrival)};
    socket.Error = std::move(listeners.error);
    socket.SendProgress = std::move(listeners.progress);
    socket.PeerClosed = std::move(listeners.peerClosed);
    socket.Encrypted = std::move(listeners.encrypted);
}

SocketHold::~SocketHold()
{
    m_socket.DataArrival = std::move(m_owners.arrival);
    m_socket.Error = std::move(m_owners.error);
    m_socket.SendProgress = std::move(m_owners.progress);
    m_socket.PeerClosed = std::move(m_owners.peerClosed);
    m_socket.Encrypted = std::move(m_owners.encrypted);
}

bool SocketHold::IsHeld(const IWinsock& socket)
{
    // target() matches the exact stored type, so an owner's plain lambda gives null here.
    return socket.DataArrival.target<HeldArrival>() != nullptr;
}
