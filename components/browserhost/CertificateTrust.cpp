#include "components/browserhost/CertificateTrust.h"

#include "platform/interfaces/TrustStore.h"

#include <QSslConfiguration>
#include <QSslError>

namespace CertificateTrust
{

bool VerifiesAgainst(const QList<QSslCertificate>& chain, const QString& host,
                     const QList<QSslCertificate>& authorities)
{
    if (chain.isEmpty() || authorities.isEmpty() || host.isEmpty())
        return false;
    // QSslCertificate::verify takes its authorities from the default configuration; the helper makes
    // no TLS connection of its own, so the default is ours to set.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    if (conf.caCertificates() != authorities) {
        conf.setCaCertificates(authorities);
        QSslConfiguration::setDefaultConfiguration(conf);
    }
    return QSslCertificate::verify(chain, host).isEmpty();
}

bool AcceptRefused(const QList<QSslCertificate>& chain, const QString& host)
{
    const TrustStore::Authorities named = TrustStore::Named();
    return named.named && VerifiesAgainst(chain, host, named.certificates);
}

} // namespace CertificateTrust
