// The socket a later start knocks on: local clients that connect and never say anything are
// dropped within a second and at most a few are held at once, so they can neither use up the
// program's descriptors nor keep a real knock out.

#include "monitor/window/RunningInstance.h"
#include "tests/common/Sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace
{
int connectSilently(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other end has closed: end of file, without waiting.
bool closedByPeer(int fd)
{
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&p, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

int openDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}
} // namespace

TEST(RunningInstanceKnocks, SilentClientsAreDroppedAndAKnockStillComesThrough)
{
    Sandbox sb;
    RunningInstance running(QStringLiteral("KnockTest"));
    ASSERT_TRUE(running.Listen());
    QSignalSpy forward(&running, &RunningInstance::forwardRequested);
    const int before = openDescriptors();

    std::vector<int> silent;
    for (int i = 0; i < 40; ++i) {
        const int fd = connectSilently(running.SocketPath());
        ASSERT_GE(fd, 0) << i;
        silent.push_back(fd);
        // The program takes them as they come, as its event loop would.
        QCoreApplication::processEvents();
    }
    QTest::qWait(200);
    // Ours are the 40 clients' ends; the program holds no more than its few knocks.
    EXPECT_LE(openDescriptors() - before, 40 + RunningInstance::kMostKnocks);

    // Past the limit every silent one has been closed from the program's side.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (int fd : silent)
                if (!closedByPeer(fd))
                    return false;
            return true;
        },
        RunningInstance::kKnockMs + 1000));
    for (int fd : silent)
        ::close(fd);

    EXPECT_TRUE(RunningInstance(QStringLiteral("KnockTest")).CallForward());
    EXPECT_TRUE(forward.wait(1000));
    EXPECT_EQ(forward.count(), 1);
}
