#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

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

// The process's resident memory in KiB.
long ResidentKiB();

// Runs the current test again in a network namespace of its own, where loopback and every port
// (25 for mail, 139 for the messenger) belong to it alone. Returns true in that inner run; in the
// outer run it reports the inner run's outcome and returns false. Where no namespace can be made it
// returns true at once, and the test runs on the machine's own loopback.
bool InPrivateNetwork();
