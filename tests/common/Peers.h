#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A peer process the test starts on loopback (web server, mail server, sound server ...). It is
// stopped when the object goes.
class Peer
{
public:
    ~Peer() { Stop(); }

    // Starts the program and waits (at most timeoutMs) for a line of its output that begins with
    // `ready`; the rest of that line is kept as ReadyValue().
    bool Start(const QString& program, const QStringList& arguments, const QByteArray& ready,
               int timeoutMs = 15000);
    void Stop();
    bool Running() const { return m_process.state() != QProcess::NotRunning; }
    QByteArray ReadyValue() const { return m_readyValue; }
    // Everything the peer has printed so far; WaitFor lets the event loop run meanwhile.
    QByteArray Output();
    bool WaitFor(const QByteArray& needle, int timeoutMs);
    QString Diagnostics();

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_readyValue;
};

// Python with the Debian packages the peers use.
QString SystemPython();
QString PeersFolder();

// A loopback port nothing listened on a moment ago.
quint16 FreePort();

// A real mail server (aiosmtpd, smtp_peer.py) on `port` of `address`, keeping each message it accepts
// in `maildir` (made if missing); `more` are its further arguments (a delay before each answer to the
// data).
bool StartMailPeer(Peer& smtp, const QString& address, quint16 port, const QString& maildir,
                   const QStringList& more = {});

// The process's resident memory in KiB.
long ResidentKiB();

// Runs the current test again in a network namespace of its own, where loopback and every port
// (25 for mail, 139 for the messenger) belong to it alone. Returns true in that inner run; in the
// outer run it reports the inner run's outcome and returns false. Where no namespace can be made it
// returns true at once, and the test runs on the machine's own loopback.
bool InPrivateNetwork();

// As InPrivateNetwork, and the inner run also sees `hosts` as its /etc/hosts (in a mount namespace
// of its own), so that names of the test's choosing resolve to the addresses it gives them. Where
// no such namespaces can be made the test is skipped, since the names would not resolve.
bool InPrivateNetworkWithHosts(const QByteArray& hosts);

// As InPrivateNetworkWithHosts, with only localhost in /etc/hosts and `resolvConf` as the inner run's
// /etc/resolv.conf, so that every other name goes to a resolver of the test's choosing.
bool InPrivateNetworkWithResolver(const QByteArray& resolvConf);

// A listener whose accept queue is full: it never accepts, and the kernel drops every further
// attempt to connect to it unanswered, as with a machine that is switched off or a firewall that
// drops the attempts. The queue is filled by connections of its own, which it keeps.
class FullQueueListener
{
public:
    FullQueueListener() = default;
    FullQueueListener(const FullQueueListener&) = delete;
    FullQueueListener& operator=(const FullQueueListener&) = delete;
    ~FullQueueListener();

    // Port 0 takes a free one.
    bool Listen(const QHostAddress& address, quint16 port = 0);
    quint16 Port() const { return m_port; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    quint16 m_port = 0;
};

// Clears every proxy variable (http_proxy, HTTPS_PROXY, no_proxy ... in both cases) for the life of
// the object and puts them back afterwards, so that a test sees only the proxy it sets itself.
class ProxyEnvironment
{
public:
    ProxyEnvironment();
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;
    ~ProxyEnvironment();

    static const QList<QByteArray>& Names();

private:
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
};
