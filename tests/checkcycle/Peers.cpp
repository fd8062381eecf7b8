/*
 * Runs helper processes for the tests, gathers what they print, and can repeat a test inside a
 * private network namespace. Standard output is moved into one growing buffer, so text once
 * printed stays searchable, while standard error is kept apart for Diagnostics. For the private
 * network the test program starts itself again with an environment variable set, which stops the
 * inner run from starting another.
 */
#include "Peers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

bool Peer::Start(const QString& program, const QStringList& arguments, const QByteArray& ready, int timeoutMs)
{
    // A restart must not find the ready line of the previous process, so that process and its
    // output go first.
    Stop();
    m_output.clear();
    m_readyValue.clear();
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        m_output += m_process.readAllStandardOutput();
        for (const QByteArray& line : m_output.split('\n')) {
            // The line counts only once its line end has arrived; otherwise a partly read "PORT
            // 40" could be taken for "PORT 40123".
            if (line.startsWith(ready) && m_output.contains(line + '\n')) {
                m_readyValue = line.mid(ready.size()).trimmed();
                return true;
            }
        }
        if (m_process.state() == QProcess::NotRunning)
            return false;
        // At least 1 ms, because time may have run out since the loop's check and a negative value
        // would make Qt wait without limit.
        m_process.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - t.elapsed())));
    }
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
    // Reading takes the bytes out of the process object, so they have to be appended here or later
    // searches would miss them.
    m_output += m_process.readAllStandardOutput();
    return m_output;
}

bool Peer::WaitFor(const QByteArray& needle, int timeoutMs)
{
    // Text printed before the call counts too, since the whole buffer is searched.
    return QTest::qWaitFor([&] { return Output().contains(needle); }, timeoutMs);
}

QString Peer::Diagnostics()
{
    // Standard error is not buffered, so a second call returns only what has been written there
    // since.
    return QString::fromLocal8Bit(Output() + m_process.readAllStandardError());
}

QString SystemPython()
{
    return QStringLiteral("/usr/bin/python3");
}

QString PeersFolder()
{
    return QStringLiteral(TAVISENT_SOURCE_DIR "/tests/checkcycle/peers");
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
// False when no private network namespace can be made here.
bool runInnerTest()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The exact suite and test name keep the inner run to this one test.
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
    QProcess inner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVISENT_PRIVATE_NETWORK"), QStringLiteral("1"));
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    // As root a network namespace needs nothing more; otherwise a user namespace maps us to root.
    const QString mode = geteuid() == 0 ? QStringLiteral("-n") : QStringLiteral("-rn");
    inner.start(QStringLiteral("unshare"), {mode, QCoreApplication::applicationFilePath(), filter});
    if (!inner.waitForStarted(10000)) {
        return false;
    }
    const bool ended = inner.waitForFinished(240000);
    const QByteArray output = inner.readAll();
    // With this prefix the message comes from unshare itself, so the test never ran inside and the
    // caller runs it here instead.
    if (output.startsWith("unshare: ")) {
        std::printf("no private network namespace here (%s); the test runs on the shared loopback\n",
                    output.trimmed().constData());
        return false;
    }
    EXPECT_TRUE(ended) << "the inner run did not end in time";
    // This comes before the checks below because a skipped run also exits with 0 but does not
    // report one passed test.
    if (output.contains("[  SKIPPED ]")) {
        std::printf("%s", output.constData());
        // GTEST_SKIP returns from the function it stands in without a value, so it needs a void
        // lambda inside this bool function.
        [] { GTEST_SKIP() << "the inner run skipped"; }();
        return true;
    }
    EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
    // A filter that matched nothing would also exit with 0, so the count is checked as well.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return true;
}
} // namespace

bool InPrivateNetwork()
{
    if (qEnvironmentVariableIsSet("TAVISENT_PRIVATE_NETWORK")) {
        // Loopback starts down in a new namespace.
        EXPECT_EQ(QProcess::execute(QStringLiteral("ip"), {"link", "set", "lo", "up"}), 0);
        return true;
    }
    // Without a namespace of its own the test runs here, on the loopback it shares with the machine.
    return !runInnerTest();
}
