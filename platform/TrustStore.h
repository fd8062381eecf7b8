#pragma once

// The trust store for every TLS connection the program makes: the mail socket's and the transfer
// control's checks alike. Where OpenSSL's own variables SSL_CERT_FILE or SSL_CERT_DIR are set, the
// certificates they name are the trust store instead of the system's, as for OpenSSL's tools; a
// user with a private certificate authority names it there once for both. The files are read once
// for each value of the variables, not at each connection: reading and parsing a store costs far
// more than a frame. Header-only and Qt Network's, for the components that make TLS connections.

#include <QList>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

namespace TrustStore
{

struct Authorities {
    bool named = false; // the variables name a store; otherwise the system's store applies
    QList<QSslCertificate> certificates;
};

// What SSL_CERT_FILE and SSL_CERT_DIR (a list separated by ':') name, read once per value.
inline Authorities Named()
{
    static QMutex mutex;
    static QString readFile, readDirs;
    static bool read = false;
    static Authorities cached;
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    const QString dirs = qEnvironmentVariable("SSL_CERT_DIR");
    QMutexLocker lock(&mutex);
    if (read && file == readFile && dirs == readDirs)
        return cached;
    Authorities out;
    out.named = !file.isEmpty() || !dirs.isEmpty();
    if (!file.isEmpty())
        out.certificates += QSslCertificate::fromPath(file, QSsl::Pem);
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        out.certificates += QSslCertificate::fromPath(dir + QStringLiteral("/*"), QSsl::Pem,
                                                      QSslCertificate::PatternSyntax::Wildcard);
    read = true;
    readFile = file;
    readDirs = dirs;
    cached = out;
    return out;
}

// The configuration a client connection starts from: the peer verified against the trust store.
inline QSslConfiguration ClientConfiguration()
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const Authorities named = Named();
    if (named.named)
        conf.setCaCertificates(named.certificates);
    return conf;
}

} // namespace TrustStore
