/*
 * Runs a tinyproxy process on a loopback port for the length of a test. The constructor tries up
 * to five ports through startOn(), which writes the configuration, starts the program and polls
 * the port until it takes a connection. Trouble is kept as text in m_failure and nothing is
 * thrown, so a test asks Failure() before it uses Url().
 */
#include "tests/monitor/probe/TinyProxy.h"

#include "tests/common/TiedProcess.h"
#include "tests/monitor/probe/FixtureHttpServer.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTest>

TinyProxy::TinyProxy(quint16 upstreamPort)
{
    if (!QFileInfo(QLatin1String(Program)).isExecutable()) {
        m_failure = QStringLiteral("%1 is not installed").arg(QLatin1String(Program));
        return;
    }
    // A free port is only free until someone takes it: another one is tried when it was taken.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (startOn(FixtureHttpServer::ClosedPort(), upstreamPort))
            return;
}

TinyProxy::~TinyProxy()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A polite end comes first and a kill only after five seconds. The process is waited for here
    // because the temporary folder with its log goes right after, with the members.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

bool TinyProxy::startOn(quint16 port, quint16 upstreamPort)
{
    const QString config = m_dir.filePath(QStringLiteral("tinyproxy.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_failure = QStringLiteral("cannot write %1").arg(config);
        return false;
    }
    file.write("Port " + QByteArray::number(port) +
               "\n"
               "Listen 127.0.0.1\n"
               "Timeout 30\n"
               "MaxClients 50\n"
               "LogLevel Info\n"
               "LogFile \"" +
               m_dir.filePath(QStringLiteral("tinyproxy.log")).toLocal8Bit() +
               "\"\n"
               "Upstream http 127.0.0.1:" +
               QByteArray::number(upstreamPort) + "\n");
    file.close();

    m_process.setProcessChannelMode(QProcess::MergedChannels);
    TieToTest(m_process);
    // With -d tinyproxy stays in the foreground, so m_process is the proxy itself and its state
    // tells whether the proxy lives.
    m_process.start(QLatin1String(Program), {QStringLiteral("-d"), QStringLiteral("-c"), config});
    const bool listening = QTest::qWaitFor(
        [&] {
            // An early exit ends the wait too, sparing the rest of the ten seconds; the state is
            // read again below to tell it from success.
            if (m_process.state() == QProcess::NotRunning)
                return true;
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(200);
        },
        10000);
    if (listening && m_process.state() == QProcess::Running) {
        m_port = port;
        m_failure.clear();
        return true;
    }
    m_failure = QStringLiteral("tinyproxy did not listen on port %1: %2")
                    .arg(port)
                    .arg(QString::fromLocal8Bit(m_process.readAll()).trimmed());
    // QProcess refuses to start while it still runs, so this one must be over before the next
    // attempt.
    m_process.kill();
    m_process.waitForFinished(5000);
    return false;
}

QString TinyProxy::Url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QByteArray TinyProxy::Log() const
{
    QFile log(m_dir.filePath(QStringLiteral("tinyproxy.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}
