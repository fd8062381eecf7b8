#pragma once

#include "tests/common/Peers.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

// Debian's tinyproxy, started by the test on 127.0.0.1 with a configuration file and a log of its
// own in `folder`, in the foreground. It runs in a mount namespace of its own where `hosts` is its
// /etc/hosts: names given there resolve for the proxy alone, so a site named by one of them can be
// reached only through the proxy. Stopped when the object goes.
class TinyProxy
{
public:
    // `config` is added to the configuration (BasicAuth, ...).
    bool Start(const QString& folder, const QByteArray& hosts, const QByteArray& config = {});
    quint16 Port() const { return m_port; }
    // "http://127.0.0.1:<port>", as a proxy variable names it.
    QString Url() const;
    QByteArray Log() const;
    QString Diagnostics();

private:
    Peer m_process;
    QString m_log;
    quint16 m_port = 0;
};

// Makes a certificate for `name` with its key (openssl, self-signed, the name as its subject
// alternative name) in `folder`; false where openssl cannot.
bool MakeTestCertificate(const QString& folder, const QString& name, QString* certificate, QString* key);

// Makes the certificates in the file `path` the trust store (SSL_CERT_FILE, with SSL_CERT_DIR
// cleared) for the life of the object, as a user with a private authority would.
class TrustedForTest
{
public:
    explicit TrustedForTest(const QString& path);
    TrustedForTest(const TrustedForTest&) = delete;
    TrustedForTest& operator=(const TrustedForTest&) = delete;
    ~TrustedForTest();

private:
    QByteArray m_file, m_dir;
    bool m_hadFile = false, m_hadDir = false;
};
