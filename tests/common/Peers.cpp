/*
 * Gives network tests their surroundings: helper processes, a private network namespace, a
 * listener whose queue is full, an environment without proxy variables, and free ports. For the
 * namespace the test program starts itself again under unshare with a mark in the environment; the
 * inner run sees the mark and does the work, while the outer run only reports its outcome. Peer
 * gathers a helper's output in one buffer that starting, waiting and diagnostics share. What the
 * objects start, open or change is undone in their destructors.
 */
#include "tests/common/Peers.h"
#include "tests/common/TiedProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QTest>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

bool Peer::Start(const QString& program, const QStringList& arguments, const QByteArray& ready, int timeoutMs)
{
    Stop();
    // Cleared so that a ready line from an earlier run cannot count for this one.
    m_output.clear();
    m_readyValue.clear();
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    TieToTest(m_process);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    // The clock starts only now, so the launch and the wait for the ready line may each take up to
    // timeoutMs.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        m_output += m_process.readAllStandardOutput();
        for (const QByteArray& line : m_output.split('\n')) {
            // The last piece of the split may be half a line. With `ready` as "READY", the output
            // "READY 80" is passed over until "READY 8080" and its newline are there, and the
            // value kept is "8080".
            if (line.startsWith(ready) && m_output.contains(line + '\n')) {
                m_readyValue = line.mid(ready.size()).trimmed();
                return true;
            }
        }
        // Looked at after the output, so a peer that printed its ready line and ended at once
        // still counts as started.
        if (m_process.state() == QProcess::NotRunning)
            return false;
        // At least 1, because a negative time would make QProcess wait without limit.
        m_process.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - t.elapsed())));
    }
    // After a timeout the process is left running until Stop() or the destructor, and
    // Diagnostics() can still read it.
    return false;
}

void Peer::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

QByteArray Peer::Output()
{
    // QProcess hands out each byte once, so what is read is added to the buffer and never dropped
    // before the next Start.
    m_output += m_process.readAllStandardOutput();
    return m_output;
}

bool Peer::WaitFor(const QByteArray& needle, int timeoutMs)
{
    // Searches everything since Start, so text printed before this call is found at once.
    return QTest::qWaitFor([&] { return Output().contains(needle); }, timeoutMs);
}

QString Peer::Diagnostics()
{
    // Standard error is not kept: a second call repeats the standard output but shows only the
    // errors that came in between.
    return QString::fromLocal8Bit(Output() + m_process.readAllStandardError());
}

QString SystemPython()
{
    return QStringLiteral("/usr/bin/python3");
}

QString PeersFolder()
{
    return QStringLiteral(TAVISENT_SOURCE_DIR "/tests/common/peers");
}

long ResidentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

namespace
{
// False when no private network namespace (with each file's text bound over the system file it
// names, in a mount namespace of its own, when any are given) can be made.
bool runInnerTest(const QList<QPair<QByteArray, QString>>& files)
{
    // Must be called from within a running test, whose full name becomes the filter. True means
    // the inner run took place, even if it failed or skipped; that outcome is then already
    // recorded on the outer test.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
    QProcess inner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this mark the inner run would take itself for an outer one and start yet another.
    env.insert(QStringLiteral("TAVISENT_PRIVATE_NETWORK"), QStringLiteral("1"));
    inner.setProcessEnvironment(env);
    // Merged, because the error text of unshare is looked for in the same output as the test's
    // results.
    inner.setProcessChannelMode(QProcess::MergedChannels);
    // As root the namespaces need nothing more; otherwise a user namespace maps us to root.
    const bool root = geteuid() == 0;
    const QString self = QCoreApplication::applicationFilePath();
    // Keeps the temporary files until the inner run has ended; each is removed from disk when its
    // object goes.
    std::vector<std::unique_ptr<QTemporaryFile>> texts;
    QStringList arguments;
    if (files.isEmpty()) {
        arguments = {root ? QStringLiteral("-n") : QStringLiteral("-rn"), self, filter};
    } else {
        QStringList mounts;
        QStringList paths;
        for (const auto& [text, target] : files) {
            auto file = std::make_unique<QTemporaryFile>();
            if (!file->open() || file->write(text) != text.size() || !file->flush())
                return false;
            paths << file->fileName();
            // The target stands unquoted in the shell command, so it must be a plain path without
            // spaces.
            mounts << QStringLiteral("mount --bind \"$%1\" %2").arg(mounts.size() + 1).arg(target);
            texts.push_back(std::move(file));
        }
        // With two files the script is: mount "$1", mount "$2", shift 2, exec "$@". The second
        // "sh" fills $0, and after the shift only the program and its filter are left. Through
        // exec the process watched here becomes the test itself, so its exit code is the test's.
        arguments = {root ? QStringLiteral("-mn") : QStringLiteral("-rmn"), QStringLiteral("sh"),
                     QStringLiteral("-c"),
                     mounts.join(QStringLiteral(" && ")) +
                         QStringLiteral(" && shift %1 && exec \"$@\"").arg(paths.size()),
                     QStringLiteral("sh")};
        arguments << paths << self << filter;
    }
    inner.start(QStringLiteral("unshare"), arguments);
    if (!inner.waitForStarted(10000)) {
        return false;
    }
    const bool ended = inner.waitForFinished(240000);
    const QByteArray output = inner.readAll();
    // The test itself never ran: unshare or the mount failed.
    if (output.startsWith("unshare: ") || (ended && !output.contains("[==========]"))) {
        std::printf("no private network namespace here (%s); the test runs on the shared loopback\n",
                    output.trimmed().constData());
        return false;
    }
    EXPECT_TRUE(ended) << "the inner run did not end in time";
    if (output.contains("[  SKIPPED ]")) {
        std::printf("%s", output.constData());
        // GTEST_SKIP returns from a void function, hence the lambda. It marks the current test as
        // skipped but does not leave this function.
        [] { GTEST_SKIP() << "the inner run skipped"; }();
        return true;
    }
    EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
    // An exit code of 0 alone would also come from a filter that matched no test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return true;
}

bool insideInnerRun()
{
    if (!qEnvironmentVariableIsSet("TAVISENT_PRIVATE_NETWORK"))
        return false;
    // Loopback starts down in a new namespace.
    EXPECT_EQ(QProcess::execute(QStringLiteral("ip"), {"link", "set", "lo", "up"}), 0);
    return true;
}
} // namespace

bool InPrivateNetwork()
{
    if (insideInnerRun())
        return true;
    // Without a namespace of its own the test runs here, on the loopback it shares with the machine.
    return !runInnerTest({});
}

bool InPrivateNetworkWithHosts(const QByteArray& hosts)
{
    if (insideInnerRun())
        return true;
    // Unlike InPrivateNetwork, there is no falling back to the machine's own network: the test
    // relies on names that only its own hosts file holds, so it skips.
    if (!runInnerTest({{hosts, QStringLiteral("/etc/hosts")}}))
        [] { GTEST_SKIP() << "no private network and mount namespace for names of the test's own"; }();
    return false;
}

bool InPrivateNetworkWithResolver(const QByteArray& resolvConf)
{
    // The hosts file bound here knows only localhost, so other names are asked of the servers in
    // resolvConf.
    if (insideInnerRun())
        return true;
    // Names go to the files and the DNS alone: no resolver service of the machine's answers instead.
    if (!runInnerTest({{QByteArray("127.0.0.1 localhost\n::1 localhost\n"), QStringLiteral("/etc/hosts")},
                       {resolvConf, QStringLiteral("/etc/resolv.conf")},
                       {QByteArray("passwd: files\ngroup: files\nshadow: files\nhosts: files dns\n"),
                        QStringLiteral("/etc/nsswitch.conf")}}))
        [] { GTEST_SKIP() << "no private network and mount namespace for a resolver of the test's own"; }();
    return false;
}

FullQueueListener::~FullQueueListener()
{
    for (int fd : m_fillers)
        ::close(fd);
    if (m_listener >= 0)
        ::close(m_listener);
}

bool FullQueueListener::Listen(const QHostAddress& address, quint16 port)
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    // Used twice: for the port to bind, and then for the port really bound, which differs when 0
    // was asked for.
    const auto setPort = [&](quint16 p) {
        if (v6)
            reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(p);
        else
            reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(p);
    };
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        const Q_IPV6ADDR raw = address.toIPv6Address();
        std::memcpy(&a->sin6_addr, &raw, sizeof raw);
        length = sizeof(sockaddr_in6);
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        // toIPv4Address gives host byte order and needs turning; the IPv6 bytes above are already
        // in network order.
        a->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    }
    setPort(port);
    m_listener = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    if (v6) {
        // Keeps the listener off IPv4, so the same port stays available there.
        const int one = 1;
        ::setsockopt(m_listener, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    }
    // A backlog of 0: the queue is full with the first connection that is never accepted.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
        ::listen(m_listener, 0) != 0)
        return false;
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    m_port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                      : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    setPort(m_port);
    // Connections complete until the queue is full; the first one left unanswered shows that it is.
    for (int i = 0; i < 16; ++i) {
        // Non-blocking, so that connect returns at once and the poll below bounds the wait to half
        // a second.
        const int filler = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (filler < 0)
            return false;
        if (::connect(filler, reinterpret_cast<sockaddr*>(&storage), length) != 0 && errno != EINPROGRESS) {
            ::close(filler);
            return false;
        }
        pollfd p{filler, POLLOUT, 0};
        const int ready = ::poll(&p, 1, 500);
        // A refused connection also wakes the poll, so only SO_ERROR tells whether it was really
        // made.
        int error = 0;
        socklen_t errorLength = sizeof error;
        ::getsockopt(filler, SOL_SOCKET, SO_ERROR, &error, &errorLength);
        if (ready == 1 && error == 0) {
            m_fillers.push_back(filler);
            continue;
        }
        ::close(filler);
        // Normally the first connection completes and is kept, and the second gets no answer in
        // 500 ms, which gives true. Without a kept connection, silence would prove only that the
        // address does not answer.
        return ready == 0 && !m_fillers.empty();
    }
    return false;
}

const QList<QByteArray>& ProxyEnvironment::Names()
{
    static const QList<QByteArray> names = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                            "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
    return names;
}

ProxyEnvironment::ProxyEnvironment()
{
    for (const QByteArray& name : Names()) {
        // Tells a variable that was not set from one set to an empty value, so the destructor
        // restores either exactly.
        std::optional<QByteArray> value;
        if (qEnvironmentVariableIsSet(name.constData()))
            value = qgetenv(name.constData());
        m_saved.append({name, value});
        qunsetenv(name.constData());
    }
}

ProxyEnvironment::~ProxyEnvironment()
{
    for (const auto& [name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

quint16 FreePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes on return, which lets the caller bind the
    // number; if listening fails the result is 0.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool StartMailPeer(Peer& smtp, const QString& address, quint16 port, const QString& maildir,
                   const QStringList& more)
{
    // Made before the start, so the folder exists when the peer gets its path; one that is already
    // there is no error.
    QDir().mkpath(maildir);
    return smtp.Start(SystemPython(),
                      QStringList{PeersFolder() + "/smtp_peer.py", address, QString::number(port), maildir} +
                          more,
                      "READY");
}
