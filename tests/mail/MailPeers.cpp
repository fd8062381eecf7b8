#include "MailPeers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace
{
const QString kPython = QStringLiteral("/usr/bin/python3");
QString captureScript()
{
    return QStringLiteral(TAVISENT_SOURCE_DIR "/tests/mail/peers/smtp_capture.py");
}

bool acceptsConnections(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    const bool ok = probe.waitForConnected(200);
    probe.abort();
    return ok;
}
} // namespace

quint16 FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

CapturingSmtpd::CapturingSmtpd()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(kPython, {captureScript(), m_dir.path()});
    if (!m_process.waitForStarted(5000))
        return;
    QByteArray line;
    (void)QTest::qWaitFor(
        [&] {
            line += m_process.readAllStandardOutput();
            return line.contains('\n') || m_process.state() != QProcess::Running;
        },
        10000);
    m_port = quint16(line.trimmed().toUInt());
}

CapturingSmtpd::~CapturingSmtpd()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QJsonObject CapturingSmtpd::Message(int n) const
{
    QFile f(m_dir.filePath(QString::number(n) + QStringLiteral(".json")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QByteArray CapturingSmtpd::Raw(int n) const
{
    QFile f(m_dir.filePath(QString::number(n) + QStringLiteral(".eml")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray CapturingSmtpd::Attachment(int n) const
{
    QFile f(m_dir.filePath(QString::number(n) + QStringLiteral(".att")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int CapturingSmtpd::MessageCount() const
{
    return int(QDir(m_dir.path()).entryList({QStringLiteral("*.json")}, QDir::Files).size());
}

SmtpSink::SmtpSink(const QStringList& extraArgs)
{
    // smtp-sink drops its privileges to nobody before it writes the dumps.
    QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777));
    m_port = FreePort();
    QStringList args{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("-c"),
                     QStringLiteral("-d"), m_dir.path() + QStringLiteral("/%M.")};
    args << extraArgs << QStringLiteral("127.0.0.1:%1").arg(m_port) << QStringLiteral("10");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/sbin/smtp-sink"), args);
    if (!m_process.waitForStarted(5000))
        return;
    m_started = QTest::qWaitFor([&] { return acceptsConnections(m_port); }, 10000);
}

SmtpSink::~SmtpSink()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QStringList SmtpSink::DumpFiles() const
{
    QStringList files;
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files, QDir::Name))
        files << m_dir.filePath(name);
    return files;
}

QJsonObject ReadWithEmailPackage(const QString& emlPath, const QString& attachmentOut)
{
    // The dump begins with smtp-sink's own X- lines and a Received line; a mail reader sees them
    // as headers like any other.
    static const char* script = R"(
import json, sys
sys.path.insert(0, sys.argv[1])
from smtp_capture import describe
raw = open(sys.argv[2], 'rb').read()
info, attachment = describe(raw)
if attachment is not None:
    open(sys.argv[3], 'wb').write(attachment)
print(json.dumps(info))
)";
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(kPython, {QStringLiteral("-c"), QString::fromLatin1(script),
                      QStringLiteral(TAVISENT_SOURCE_DIR "/tests/mail/peers"), emlPath, attachmentOut});
    if (!p.waitForFinished(60000))
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
