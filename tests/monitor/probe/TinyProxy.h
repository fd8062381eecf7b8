#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's tinyproxy, started on loopback with a configuration and a log of its own in a temporary
// folder, for as long as the object lives. Every request it takes is passed on to an upstream HTTP
// proxy on loopback (a fixture server), so a site name that resolves nowhere is still reached, and
// only through this proxy.
class TinyProxy
{
public:
    static constexpr char Program[] = "/usr/bin/tinyproxy";

    explicit TinyProxy(quint16 upstreamPort);
    ~TinyProxy();

    // Empty when it runs; otherwise why it does not.
    QString Failure() const { return m_failure; }
    // "http://127.0.0.1:PORT"
    QString Url() const;
    QByteArray Log() const;

private:
    bool startOn(quint16 port, quint16 upstreamPort);

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_failure;
};
