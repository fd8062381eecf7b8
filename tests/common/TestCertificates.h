#pragma once

#include <QString>
#include <QTemporaryDir>

// A certificate authority of the test's own, made with openssl, and server certificates it signs.
// A test makes the authority the trust store through SSL_CERT_FILE (see IWinsock), so nothing of
// the machine's own trust is involved.
class TestCertificates
{
public:
    TestCertificates();
    bool Made() const { return m_error.isEmpty(); }
    QString Error() const { return m_error; }
    QString AuthorityFile() const;

    struct Server {
        QString certificate; // PEM
        QString key;         // PEM
    };
    // A server certificate for localhost and 127.0.0.1, signed by this authority.
    Server Trusted() const { return m_trusted; }
    // The same names, signed by an authority that no trust store holds.
    Server Untrusted() const { return m_untrusted; }
    // Signed by this authority, but for mail.example.test only.
    Server OtherName() const { return m_otherName; }

private:
    bool makeAuthority(const QString& name);
    bool issue(const QString& authority, const QString& name, const QString& names, Server& out);
    bool openssl(const QStringList& args);

    QTemporaryDir m_dir;
    QString m_error;
    Server m_trusted;
    Server m_untrusted;
    Server m_otherName;
};
