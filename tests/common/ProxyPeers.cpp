/*
 * Runs a real proxy for tests and prepares certificates and the trust settings that go with them.
 * Starting the proxy writes its hosts and configuration files, launches it through a Peer inside a
 * mount namespace, then watches its log file until it accepts connections. The certificate helper
 * runs openssl, and the file it makes can be handed to the trust object, which swaps two
 * environment variables for its lifetime.
 */
#include "tests/common/ProxyPeers.h"

#include "tests/common/Sandbox.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTest>
#include <unistd.h>

bool TinyProxy::Start(const QString& folder, const QByteArray& hosts, const QByteArray& config)
{
    const QString hostsFile = folder + "/hosts";
    const QString configFile = folder + "/tinyproxy.conf";
    m_log = folder + "/tinyproxy.log";
    Sandbox::WriteAll(hostsFile, hosts);
    // A free port for it; should another program take it meanwhile, the next round picks another.
    for (int round = 0; round < 3; ++round) {
        {
            // The inner block closes the probe before the proxy starts; while it listened, the
            // proxy could not bind the same port.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return false;
            m_port = probe.serverPort();
        }
        // An old log could already hold "Accepting connections" and make this round look ready too
        // early.
        QFile::remove(m_log);
        Sandbox::WriteAll(configFile, "Port " + QByteArray::number(m_port) +
                                          "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
                                          "LogLevel Info\nLogFile \"" +
                                          m_log.toLocal8Bit() + "\"\nAllow 127.0.0.1\n" + config);
        // Without root, -r adds a user namespace in which the mount is permitted.
        const QString mode = geteuid() == 0 ? QStringLiteral("-m") : QStringLiteral("-rm");
        // The shell gets the hosts file as $0 and the configuration as $1. MOUNTED is printed only
        // if the bind worked, and exec lets the proxy take over the shell's process, so stopping
        // the Peer stops the proxy itself.
        if (!m_process.Start(QStringLiteral("unshare"),
                             {mode, "sh", "-c",
                              "mount --bind \"$0\" /etc/hosts && echo MOUNTED && exec tinyproxy -d -c \"$1\"",
                              hostsFile, configFile},
                             "MOUNTED"))
            return false;
        // Ends early when the proxy exits, for instance because its port was taken, so that the
        // next round need not wait out the ten seconds.
        if (QTest::qWaitFor([&] { return Log().contains("Accepting connections") || !m_process.Running(); },
                            10000) &&
            m_process.Running())
            return true;
        m_process.Stop();
    }
    return false;
}

QString TinyProxy::Url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QByteArray TinyProxy::Log() const
{
    return Sandbox::ReadAll(m_log);
}

QString TinyProxy::Diagnostics()
{
    return m_process.Diagnostics() + QString::fromLocal8Bit(Log());
}

bool MakeTestCertificate(const QString& folder, const QString& name, QString* certificate, QString* key)
{
    *certificate = folder + "/" + name + ".pem";
    *key = folder + "/" + name + ".key";
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    // For the name "site.test" this makes site.test.pem and site.test.key, valid for two days;
    // -nodes leaves the key without a passphrase, so nothing prompts for one.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", *key, "-out", *certificate,
                   "-days", "2", "-subj", "/CN=" + name, "-addext", "subjectAltName=DNS:" + name});
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

TrustedForTest::TrustedForTest(const QString& path)
    : m_file(qgetenv("SSL_CERT_FILE")), m_dir(qgetenv("SSL_CERT_DIR")),
      m_hadFile(qEnvironmentVariableIsSet("SSL_CERT_FILE")),
      m_hadDir(qEnvironmentVariableIsSet("SSL_CERT_DIR"))
{
    qputenv("SSL_CERT_FILE", QFile::encodeName(path));
    qunsetenv("SSL_CERT_DIR");
}

TrustedForTest::~TrustedForTest()
{
    // The flags tell a variable that was unset from one that was set but empty, which the saved
    // bytes alone would not show to a reader.
    if (m_hadFile)
        qputenv("SSL_CERT_FILE", m_file);
    else
        qunsetenv("SSL_CERT_FILE");
    if (m_hadDir)
        qputenv("SSL_CERT_DIR", m_dir);
    else
        qunsetenv("SSL_CERT_DIR");
}
