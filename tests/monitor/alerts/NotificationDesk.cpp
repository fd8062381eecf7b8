/*
 * Gives tests a private desktop in which notifications can be watched on the bus. An X server, a
 * session bus and a bus monitor are started once per run and shared, while the notification server
 * and the secret store belong to one NotificationDesk and end with it. Start() has to succeed
 * before the other processes are started, because they find the display and the bus through
 * environment(). What the monitor prints is gathered in m_seen, and parse() turns it into calls
 * matched with their replies.
 */
#include "tests/monitor/alerts/NotificationDesk.h"

#include "tests/common/BareSessionBus.h"
#include "tests/common/TiedProcess.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace
{

constexpr int kStartMs = 10000;
const QString Service = QStringLiteral("org.freedesktop.Notifications");

// Reads the first line a process prints, waiting at most `timeoutMs`.
QByteArray firstLine(QProcess& process, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (!out.contains('\n') && t.elapsed() < timeoutMs) {
        // The wait is kept at 1 ms or more because a negative timeout would make QProcess wait
        // without limit. A wait that brings nothing ends the loop only if the process has ended
        // too.
        if (!process.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - t.elapsed()))) &&
            process.state() == QProcess::NotRunning)
            break;
        out += process.readAllStandardOutput();
    }
    // Without a line feed indexOf() gives -1 and left() an empty array, so callers take an empty
    // result as failure. Output already read beyond the first line is dropped.
    return out.left(out.indexOf('\n')).trimmed();
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

struct Token {
    QString type;
    QString value;
    bool variant = false;
};

// The typed values of one message as dbus-monitor prints them, in order; a string may span lines.
QList<Token> tokens(const QString& block)
{
    // Group 4 holds a quoted string without its quotes, group 5 any other value. The lazy match
    // ends at the first quote that closes a line, so quotes inside a line survive. Lines that only
    // open or close an array or a dict entry do not match, which flattens the message: `variant
    // byte 1` becomes {byte, 1, true}.
    static const QRegularExpression value(
        QStringLiteral(
            "^\\s*(variant\\s+)?(string|uint32|int32|byte|int64|boolean|uint64|double) (\"(.*?)\"|(\\S+))$"),
        QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    QList<Token> out;
    auto it = value.globalMatch(block);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.append({m.captured(2), m.captured(2) == QStringLiteral("string") ? m.captured(4) : m.captured(5),
                    !m.captured(1).isEmpty()});
    }
    return out;
}

} // namespace

// The run's X server, bus and monitor. Made by the first Start(), ended before the application
// object goes (the monitor and the bus are read through Qt's event loop).
struct NotificationDesk::Shared {
    QTemporaryFile config;
    QProcess x;
    QProcess bus;
    QProcess monitor;
    QString display;
    QString address;
    QString failure; // why the desk could not be had, once tried
    bool tried = false;
};

NotificationDesk::Shared& NotificationDesk::shared()
{
    static Shared* desk = [] {
        auto* made = new Shared;
        // Runs when the application object is destroyed. The monitor goes first, as it is a client
        // of the bus. The Shared object itself is not deleted, so no QProcess destructor runs
        // after the application has gone.
        qAddPostRoutine([] {
            Shared& d = shared();
            stop(d.monitor);
            stop(d.bus);
            stop(d.x);
        });
        return made;
    }();
    return *desk;
}

NotificationDesk::NotificationDesk()
{
    Shared& d = shared();
    // What the last test's messages left unread is not this test's.
    if (d.monitor.state() != QProcess::NotRunning) {
        // Allows 50 ms for late output to arrive before it is thrown away; otherwise parse() could
        // count an earlier test's notification as one of this desk's.
        d.monitor.waitForReadyRead(50);
        d.monitor.readAllStandardOutput();
    }
    m_display = d.display;
    m_address = d.address;
}

NotificationDesk::~NotificationDesk()
{
    // A store frozen by StartSilentSecretStore() cannot act on the terminate request until it is
    // continued, and stop() would wait 3 s and then kill it. The state check matters as well:
    // processId() is 0 when nothing runs, and kill() with 0 signals the whole process group.
    if (m_keyring.state() != QProcess::NotRunning)
        ::kill(pid_t(m_keyring.processId()), SIGCONT);
    stop(m_keyring);
    stop(m_server);
    // The next test finds no service of this one's left on the bus.
    if (!m_address.isEmpty()) {
        for (const QString& name : {Service, QStringLiteral("org.freedesktop.secrets")})
            waitForName(name, false);
    }
}

// The environment is taken at the moment of the call, so m_display and m_address must already be
// set for a process that needs them. The channels stay separate so that error output does not mix
// with the standard output that firstLine() and parse() read.
bool NotificationDesk::startProcess(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    TieToTest(process);
    process.start(program, arguments);
    if (process.waitForStarted(kStartMs))
        return true;
    m_diagnostics += QStringLiteral("%1 did not start: %2\n").arg(program, process.errorString());
    return false;
}

QProcessEnvironment NotificationDesk::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!m_display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + m_display);
    if (!m_address.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return env;
}

bool NotificationDesk::Start()
{
    Shared& d = shared();
    // The desk is tried once per run. A failure is kept, so later tests get the same diagnostics
    // at once instead of going through the timeouts again.
    if (!d.tried) {
        d.tried = true;
        m_diagnostics.clear();
        if (startDesk(d))
            d.failure.clear();
        else
            d.failure = m_diagnostics;
    }
    m_diagnostics = d.failure;
    m_display = d.display;
    m_address = d.address;
    // The state is checked too, because startDesk() can fail without a diagnostic when the
    // configuration file does not open, and because the bus may have ended since an earlier test.
    return d.failure.isEmpty() && d.bus.state() == QProcess::Running;
}

bool NotificationDesk::startDesk(Shared& d)
{
    // With -displayfd 1 the server picks a free display and prints its number on standard output:
    // "99" becomes DISPLAY=:99 in environment().
    if (!startProcess(d.x, QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")})) {
        m_diagnostics += QStringLiteral("(Xvfb)\n");
        return false;
    }
    d.display = QString::fromLatin1(firstLine(d.x, kStartMs));
    if (d.display.isEmpty()) {
        m_diagnostics += QStringLiteral("Xvfb gave no display: %1\n")
                             .arg(QString::fromLocal8Bit(d.x.readAllStandardError()));
        return false;
    }
    m_display = d.display;
    // A bus of the session's kind that starts no service on demand: the notification server is
    // there only when the test starts it.
    d.config.setFileTemplate(QDir::tempPath() + QStringLiteral("/tavisent-bus-XXXXXX.conf"));
    if (!d.config.open())
        return false;
    d.config.write(BareSessionBusConfig());
    // The file stays open here while dbus-daemon reads it by name, so the text must leave the
    // buffer before the daemon starts.
    d.config.flush();
    // --nofork keeps the daemon as the very process started here, so that stop() reaches it.
    if (!startProcess(d.bus, QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + d.config.fileName(), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")}))
        return false;
    d.address = QString::fromLatin1(firstLine(d.bus, kStartMs));
    if (d.address.isEmpty()) {
        m_diagnostics += QStringLiteral("dbus-daemon gave no address\n");
        return false;
    }
    m_address = d.address;
    // The program under test reaches the desktop's session bus as it always does: through this,
    // for the rest of the run.
    qputenv("DBUS_SESSION_BUS_ADDRESS", d.address.toLocal8Bit());
    if (!startProcess(d.monitor, QStringLiteral("dbus-monitor"),
                      {QStringLiteral("--address"), d.address, QStringLiteral("--monitor")}))
        return false;
    // It is listening once it has said hello to the bus.
    if (firstLine(d.monitor, kStartMs).isEmpty()) {
        m_diagnostics += QStringLiteral("dbus-monitor printed nothing\n");
        return false;
    }
    return true;
}

bool NotificationDesk::StartServer()
{
    if (!startProcess(m_server, QStringLiteral("dunst"),
                      {QStringLiteral("-conf"), QStringLiteral("/dev/null")}))
        return false;
    // A started process is not yet a usable server; it can receive notifications once it owns the
    // name on the bus.
    const bool owned = waitForName(Service);
    if (!owned)
        m_diagnostics += QStringLiteral("dunst took no name: %1\n")
                             .arg(QString::fromLocal8Bit(m_server.readAllStandardError()));
    return owned;
}

bool NotificationDesk::waitForName(const QString& name, bool owned)
{
    // A connection of its own name, closed again below, so that each call starts with a fresh one
    // and leaves the application's session connection alone.
    QDBusConnection probe = QDBusConnection::connectToBus(m_address, QStringLiteral("NotificationDeskProbe"));
    const bool reached = QTest::qWaitFor(
        [&] { return probe.interface() && probe.interface()->isServiceRegistered(name).value() == owned; },
        kStartMs);
    QDBusConnection::disconnectFromBus(QStringLiteral("NotificationDeskProbe"));
    return reached;
}

bool NotificationDesk::StartSilentSecretStore()
{
    QProcessEnvironment env = environment();
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        env.insert(QLatin1String(name), m_keyringHome.path());
    // Not done through startProcess(), which would replace this environment with the plain one and
    // let the daemon use the person's own folders.
    m_keyring.setProcessEnvironment(env);
    m_keyring.setStandardInputFile(QProcess::nullDevice());
    TieToTest(m_keyring);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(kStartMs) || !waitForName(QStringLiteral("org.freedesktop.secrets"))) {
        m_diagnostics += QStringLiteral("gnome-keyring-daemon took no name\n");
        return false;
    }
    // Frozen only after it owns the name, since a stopped process could not claim it. From here on
    // requests reach an owner that does not answer, until the destructor continues it.
    return ::kill(pid_t(m_keyring.processId()), SIGSTOP) == 0;
}

void NotificationDesk::StopServer()
{
    // Returns when the process has ended, without waiting for the name to leave the bus as the
    // destructor does.
    stop(m_server);
}

bool NotificationDesk::InvokeAction()
{
    QProcess ctl;
    if (!startProcess(ctl, QStringLiteral("dunstctl"), {QStringLiteral("action"), QStringLiteral("0")}))
        return false;
    return ctl.waitForFinished(kStartMs) && ctl.exitCode() == 0;
}

// `count` is a total since this desk was made, because m_seen is kept between calls: after one
// notification, waiting for the next takes a count of 2. Only answered calls are counted, but the
// list returned also holds unanswered ones, and it may be short when the time runs out.
QList<NotifyCall> NotificationDesk::WaitForNotifications(int count, int timeoutMs)
{
    QList<NotifyCall> calls;
    (void)QTest::qWaitFor(
        [&] {
            m_seen += shared().monitor.readAllStandardOutput();
            // Everything is parsed anew in each round, because a message may arrive in pieces.
            calls = parse();
            int answered = 0;
            for (const NotifyCall& c : calls)
                answered += c.answeredId != 0 ? 1 : 0;
            return answered >= count;
        },
        timeoutMs);
    return calls;
}

QList<NotifyCall> NotificationDesk::parse() const
{
    // One message per block; a block begins at a line that is not indented.
    static const QRegularExpression start(QStringLiteral("^(?=method call|method return|signal|error)"),
                                          QRegularExpression::MultilineOption);
    const QStringList blocks = QString::fromUtf8(m_seen).split(start, Qt::SkipEmptyParts);
    QList<NotifyCall> calls;
    QMap<QString, qsizetype> bySerial;
    // The leading blank keeps this from matching inside " reply_serial=".
    static const QRegularExpression serial(QStringLiteral(" serial=(\\d+)"));
    static const QRegularExpression replySerial(QStringLiteral(" reply_serial=(\\d+)"));
    for (const QString& block : blocks) {
        const QString head = block.left(block.indexOf('\n'));
        if (head.startsWith(QStringLiteral("method call")) &&
            head.contains(QStringLiteral("member=Notify"))) {
            const QList<Token> t = tokens(block.mid(head.size()));
            // A Notify call without actions or hints still has five leading values and the
            // timeout, so fewer than six means that it has not fully arrived; a later round picks
            // it up. t[2], the icon, is not kept.
            if (t.size() < 6)
                continue;
            NotifyCall c;
            c.appName = t[0].value;
            c.replacesId = t[1].value.toUInt();
            c.summary = t[3].value;
            c.body = t[4].value;
            // Actions and hint keys are both plain strings once flattened; a string followed by a
            // variant is a key and ends the actions. For default, Open, urgency, variant byte 1,
            // int32 -1 this gives two actions, the hint urgency = "byte 1" and a timeout of -1.
            qsizetype i = 5;
            for (; i < t.size() && !(i + 1 < t.size() && t[i + 1].variant) &&
                   t[i].type == QStringLiteral("string");
                 ++i)
                c.actions << t[i].value;
            for (; i + 1 < t.size() && t[i + 1].variant; i += 2)
                c.hints.insert(t[i].value, t[i + 1].type + ' ' + t[i + 1].value);
            if (i < t.size())
                c.expireTimeout = t[i].value.toInt();
            // The size before the append is the index the call is about to get, by which its reply
            // finds it.
            bySerial.insert(serial.match(head).captured(1), calls.size());
            calls << c;
        } else if (head.startsWith(QStringLiteral("method return"))) {
            const auto it = bySerial.find(replySerial.match(head).captured(1));
            const QList<Token> t = tokens(block.mid(head.size()));
            // Replies to other calls are not in the map and are passed over. The server's ids are
            // greater than zero, so 0 can stand for "not answered".
            if (it != bySerial.end() && !t.isEmpty())
                calls[*it].answeredId = t[0].value.toUInt();
        }
    }
    return calls;
}
