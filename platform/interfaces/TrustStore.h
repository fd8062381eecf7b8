#pragma once

// The trust store for every TLS connection the program makes: the mail socket's and the transfer
// control's checks alike. Where OpenSSL's own variables SSL_CERT_FILE or SSL_CERT_DIR are set, the
// certificates they name are the trust store instead of the system's, as for OpenSSL's tools; a
// user with a private certificate authority names it there once for both. The files are read once
// for each value of the variables, not at each connection: reading and parsing a store costs far
// more than a frame. Header-only and Qt Network's, for the components that make TLS connections.

#include "platform/interfaces/OffThread.h"

#include <QList>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace TrustStore
{

struct Authorities {
    bool named = false; // the variables name a store; otherwise the system's store applies
    QList<QSslCertificate> certificates;
};

namespace Detail
{
struct Cache {
    QMutex mutex;
    QString file, dirs;
    bool read = false;
    Authorities authorities;
};
inline Cache& cache()
{
    static Cache c;
    return c;
}
} // namespace Detail

// True when what the variables name now has been read, or they name nothing: Named() returns at once.
inline bool Ready()
{
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    const QString dirs = qEnvironmentVariable("SSL_CERT_DIR");
    if (file.isEmpty() && dirs.isEmpty())
        return true;
    Detail::Cache& c = Detail::cache();
    QMutexLocker lock(&c.mutex);
    return c.read && c.file == file && c.dirs == dirs;
}

// What SSL_CERT_FILE and SSL_CERT_DIR (a list separated by ':') name, read once per value.
inline Authorities Named()
{
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    const QString dirs = qEnvironmentVariable("SSL_CERT_DIR");
    Detail::Cache& c = Detail::cache();
    QMutexLocker lock(&c.mutex);
    if (c.read && file == c.file && dirs == c.dirs)
        return c.authorities;
    Authorities out;
    out.named = !file.isEmpty() || !dirs.isEmpty();
    if (!file.isEmpty())
        out.certificates += QSslCertificate::fromPath(file, QSsl::Pem);
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        out.certificates += QSslCertificate::fromPath(dir + QStringLiteral("/*"), QSsl::Pem,
                                                      QSslCertificate::PatternSyntax::Wildcard);
    c.read = true;
    c.file = file;
    c.dirs = dirs;
    c.authorities = out;
    return out;
}

// Reads the store on a worker thread, so that the event loop never waits for a large one (the
// system's bundle takes tens of milliseconds to parse), then runs `then` on the thread of
// `receiver`. Dropping the returned handle first means `then` never runs; `receiver` must outlive
// the handle.
inline std::shared_ptr<void> Prepare(QObject* receiver, std::function<void()> then)
{
    return OffThread::Run<bool>(
        receiver,
        [] {
            Named();
            return true;
        },
        [then = std::move(then)](const bool&) { then(); });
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
