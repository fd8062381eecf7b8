/*
 * Builds two unrelated authorities and three server certificates by running openssl in a temporary
 * folder. The constructor chains the steps with &&, authorities first because signing reads their
 * .pem and .key files; the first failure stops the rest, and its text in m_error makes Made()
 * false. Steps find each other's files by name, as `ca` stands for ca.pem and ca.key.
 */
#include "tests/common/TestCertificates.h"

#include <QFile>
#include <QProcess>

TestCertificates::TestCertificates()
{
    const QString loopback = QStringLiteral("DNS:localhost,IP:127.0.0.1");
    (void)(makeAuthority(QStringLiteral("ca")) && makeAuthority(QStringLiteral("stranger")) &&
           issue(QStringLiteral("ca"), QStringLiteral("server"), loopback, m_trusted) &&
           issue(QStringLiteral("stranger"), QStringLiteral("impostor"), loopback, m_untrusted) &&
           issue(QStringLiteral("ca"), QStringLiteral("elsewhere"), QStringLiteral("DNS:mail.example.test"),
                 m_otherName));
}

QString TestCertificates::AuthorityFile() const
{
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

bool TestCertificates::openssl(const QStringList& args)
{
    QProcess p;
    // Merged, so that what openssl prints to standard error reaches m_error too.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The commands name their files without a folder, so this decides where they are read and
    // written.
    p.setWorkingDirectory(m_dir.path());
    // Made as of twelve hours ago for three days, each certificate ends two and a half days from now:
    // a check however late in the second it was made counts two whole days left, never one.
    p.start(QStringLiteral("faketime"), QStringList{"-f", "-12h", "openssl"} + args);
    // The wait also fails when the program cannot be started or runs past 30 seconds.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2")
                      .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

// Self-signed, with the key left unencrypted (-nodes) so that no passphrase is asked for.
bool TestCertificates::makeAuthority(const QString& name)
{
    return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", name + ".key", "-out", name + ".pem", "-days", "3", "-subj",
                    "/CN=Tavisent test authority " + name, "-addext", "basicConstraints=critical,CA:TRUE",
                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

bool TestCertificates::issue(const QString& authority, const QString& name, const QString& names, Server& out)
{
    QFile ext(m_dir.filePath(name + QStringLiteral(".ext")));
    if (!ext.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("%1 cannot be written: %2").arg(ext.fileName(), ext.errorString());
        return false;
    }
    ext.write(
        "subjectAltName=" + names.toLatin1() +
        "\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n");
    // Closed before openssl runs, so that the buffered text is in the file when -extfile reads it.
    ext.close();
    if (!openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  name + ".key", "-out", name + ".csr", "-subj",
                  "/CN=" + names.section(',', 0, 0).section(':', 1)}) ||
        !openssl({"x509", "-req", "-in", name + ".csr", "-CA", authority + ".pem", "-CAkey",
                  authority + ".key", "-CAcreateserial", "-out", name + ".pem", "-days", "3", "-extfile",
                  name + ".ext"}))
        return false;
    // Filled only once both commands have succeeded; after a failure the paths stay empty.
    out = {m_dir.filePath(name + QStringLiteral(".pem")), m_dir.filePath(name + QStringLiteral(".key"))};
    return true;
}
