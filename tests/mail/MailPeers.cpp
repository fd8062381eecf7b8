/*
 * Starts real SMTP servers for the tests and reads back what they received. Both server classes
 * run a child process that writes into a temporary folder; the constructor waits until the server
 * has shown that it is up or has failed, Started() tells which, and the destructor ends the child
 * before the folder goes. The capturing server's files are read afresh at each call, so a test can
 * ask repeatedly while mail is arriving. The free functions take the JSON description of a message
 * apart, or make one from a message file.
 */
#include "tests/mail/MailPeers.h"
#include "tests/common/TiedProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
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

// The first line whatever listens on the port says; empty when nothing accepts or says anything.
QByteArray greetingOn(quint16 port)
{
    // A session in small: connect, read up to the first line feed, say QUIT and drop the
    // connection. The waits have limits of their own, so a listener that accepts but stays silent
    // costs about two seconds and gives an empty text.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    if (!probe.waitForConnected(1000))
        return {};
    QByteArray got;
    while (!got.contains('\n') && probe.waitForReadyRead(2000))
        got += probe.readAll();
    probe.write("QUIT\r\n");
    probe.waitForBytesWritten(500);
    probe.abort();
    return got;
}
} // namespace

CapturingSmtpd::CapturingSmtpd(const QJsonObject& config)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    TieToTest(m_process);
    m_process.start(kPython, {captureScript(), m_dir.path(),
                              QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact))});
    // Leaving here keeps m_port at 0, which is what Started() looks at.
    if (!m_process.waitForStarted(5000))
        return;
    QByteArray line;
    (void)QTest::qWaitFor(
        [&] {
            // The port's line may come in pieces, so output is gathered until a line feed; a
            // script that has ended stops the wait early.
            line += m_process.readAllStandardOutput();
            return line.contains('\n') || m_process.state() != QProcess::Running;
        },
        10000);
    // "40123\n" gives 40123. Text that is no number gives 0, and the server then counts as not
    // started.
    m_port = quint16(line.trimmed().toUInt());
}

CapturingSmtpd::~CapturingSmtpd()
{
    // The wait matters: m_dir is removed after this body, and the script must no longer be writing
    // there.
    m_process.kill();
    m_process.waitForFinished(5000);
}

QJsonObject CapturingSmtpd::Message(int n) const
{
    // Message n is kept as n.json, n.eml and n.att. A missing file, or JSON that cannot be parsed
    // yet, gives an empty object.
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

QByteArray CapturingSmtpd::Wire() const
{
    QFile f(m_dir.filePath(QStringLiteral("wire.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int CapturingSmtpd::EndedConnections() const
{
    // An END line still without its line feed is not counted.
    QFile f(m_dir.filePath(QStringLiteral("ended.log")));
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("END\n")) : 0;
}

SmtpSink::SmtpSink(const QStringList& extraArgs)
{
    // smtp-sink drops its privileges to nobody before it writes the dumps.
    QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The free port may be taken by another test between our look and smtp-sink's bind: then
    // smtp-sink exits, or the greeting is not its own, and a new port is tried.
    for (int attempt = 0; attempt < 5 && !m_started; ++attempt) {
        m_port = FreePort();
        // The process id and the port go into the name, so the greeting shows whether the
        // answering server is this one.
        const QString name =
            QStringLiteral("sink-%1-%2.tavisent.test").arg(QCoreApplication::applicationPid()).arg(m_port);
        QStringList args{QStringLiteral("-u"),
                         QStringLiteral("nobody"),
                         QStringLiteral("-c"),
                         QStringLiteral("-h"),
                         name,
                         QStringLiteral("-d"),
                         m_dir.path() + QStringLiteral("/%M.")};
        // Options must stand before the address and the backlog, hence the place of extraArgs.
        args << extraArgs << QStringLiteral("127.0.0.1:%1").arg(m_port) << QStringLiteral("10");
        TieToTest(m_process);
        m_process.start(QStringLiteral("/usr/sbin/smtp-sink"), args);
        if (!m_process.waitForStarted(5000))
            return; // not installed or not runnable: no other port helps
        const QByteArray ours = "220 " + name.toLatin1() + ' ';
        bool greeted = false;
        (void)QTest::qWaitFor(
            [&] {
                // A process that has ended stops the wait with greeted still false, so the next
                // port is tried without sitting out the ten seconds.
                if (m_process.state() != QProcess::Running)
                    return true;
                greeted = greetingOn(m_port).startsWith(ours);
                return greeted;
            },
            10000);
        m_started = greeted && m_process.state() == QProcess::Running;
        if (!m_started) {
            // The next round starts the same QProcess again, which it refuses while the old
            // process is running.
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

SmtpSink::~SmtpSink()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QStringList SmtpSink::DumpFiles() const
{
    QStringList files;
    // Sorted by name, which need not be the order of arrival.
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files, QDir::Name))
        files << m_dir.filePath(name);
    return files;
}

QString Header(const QJsonObject& message, const QString& name)
{
    // headers is a list of [name, value] pairs. The first match wins, and "<missing>" keeps an
    // absent header apart from one with an empty value.
    for (const QJsonValue& h : message["headers"].toArray())
        if (h.toArray()[0].toString().compare(name, Qt::CaseInsensitive) == 0)
            return h.toArray()[1].toString();
    return QStringLiteral("<missing>");
}

QStringList HeaderNames(const QJsonObject& message)
{
    QStringList names;
    for (const QJsonValue& h : message["headers"].toArray())
        names << h.toArray()[0].toString();
    return names;
}

QStringList Strings(const QJsonValue& array)
{
    QStringList out;
    // An element that is no text becomes an empty one, so the positions stay as they were.
    for (const QJsonValue& v : array.toArray())
        out << v.toString();
    return out;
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
    // The import must leave no compiled copy in the source tree.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    // With -c Python puts "-c" into argv[0], so the folder, the message and the attachment's
    // target are argv[1] to argv[3]. The target is written only when the message has an
    // attachment.
    p.start(kPython, {QStringLiteral("-c"), QString::fromLatin1(script),
                      QStringLiteral(TAVISENT_SOURCE_DIR "/tests/mail/peers"), emlPath, attachmentOut});
    // This is false as well when Python could not be started, so that case also ends in an empty
    // object.
    if (!p.waitForFinished(60000))
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
