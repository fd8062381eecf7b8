#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// The probe's browser trusts what the checks trust. The engine reads the system's store and knows
// nothing of SSL_CERT_FILE or SSL_CERT_DIR; where they name a store, a certificate the engine refused
// is accepted only when its chain verifies against those authorities, for the page's host, with no
// error of any kind (expiry, name, purpose). Nothing is accepted without verifying it.
namespace CertificateTrust
{

// Whether `chain` (the server's certificate first) verifies for `host` against `authorities`.
// False for an empty chain or no authorities.
bool VerifiesAgainst(const QList<QSslCertificate>& chain, const QString& host,
                     const QList<QSslCertificate>& authorities);

// Whether the engine's refusal of `chain` for `host` is overruled: the variables name a store and
// the chain verifies against it.
bool AcceptRefused(const QList<QSslCertificate>& chain, const QString& host);

} // namespace CertificateTrust
