/*
 * Walks /proc afresh on each call and keeps no state between calls, so the owner can run it on
 * worker threads. Memory is summed over the tree found from a root downwards, while killing
 * ignores parentage and scans all processes for the mark. Processes may come and go during either
 * walk, so a file that cannot be opened counts as empty rather than as an error.
 */
#include "components/shdocvw/HelperTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

QByteArray readProc(const QString& path, qint64 limit = 64 * 1024)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return f.read(limit);
}

// The children of `pid`, from the list each of its threads keeps (a child belongs to the thread
// that started it).
QList<pid_t> childrenOf(pid_t pid)
{
    QList<pid_t> children;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& thread : threads)
        for (const QByteArray& child :
             readProc(tasks + QLatin1Char('/') + thread + QLatin1String("/children")).split(' '))
            if (const pid_t c = pid_t(child.trimmed().toLong()); c > 0)
                children << c;
    return children;
}

QList<pid_t> allPids()
{
    QList<pid_t> pids;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const pid_t pid = pid_t(name.toLong(&ok));
        if (ok && pid > 0)
            pids << pid;
    }
    return pids;
}

// In bytes: a line "Pss: 1500 kB" gives 1500 * 1024 = 1536000. Without such a line, the second
// statm field, resident pages, is multiplied by the page size; -1 when neither can be read.
qint64 memoryOf(pid_t pid)
{
    const QByteArray rollup = readProc(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    for (const QByteArray& line : rollup.split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong() * 1024;
    const QList<QByteArray> statm = readProc(QStringLiteral("/proc/%1/statm").arg(pid)).split(' ');
    if (statm.size() < 2)
        return -1;
    return statm[1].toLongLong() * ::sysconf(_SC_PAGESIZE);
}

} // namespace

namespace HelperTree
{

QList<pid_t> Descendants(pid_t root)
{
    QList<pid_t> found;
    QList<pid_t> next{root};
    while (!next.isEmpty()) {
        for (const pid_t child : childrenOf(next.takeFirst())) {
            // Parentage can change during the walk; queueing each pid once keeps it from looping
            // or counting a process twice.
            if (!found.contains(child) && child != root) {
                found << child;
                next << child;
            }
        }
    }
    return found;
}

int KillMarked(const QByteArray& mark)
{
    // Compared as a whole entry, so mark 12.1 does not match a process marked 12.10.
    const QByteArray entry = QByteArray(MarkVariable) + '=' + mark;
    const pid_t self = ::getpid();
    int killed = 0;
    for (const pid_t pid : allPids()) {
        if (pid == self)
            continue;
        int fd = -1;
#ifdef SYS_pidfd_open
        fd = int(::syscall(SYS_pidfd_open, pid, 0));
#endif
        // Another user's environment cannot be read, so only this user's processes are found.
        const QByteArray environment = readProc(QStringLiteral("/proc/%1/environ").arg(pid), 1024 * 1024);
        if (environment.split('\0').contains(entry)) {
            bool sent = false;
#ifdef SYS_pidfd_send_signal
            if (fd >= 0)
                sent = ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) == 0;
#endif
            // By number only when no pidfd was obtained.
            if (fd < 0)
                sent = ::kill(pid, SIGKILL) == 0;
            killed += sent ? 1 : 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    return killed;
}

qint64 MemoryBytes(pid_t root)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/%1/task").arg(root)))
        return -1;
    qint64 total = 0;
    for (const pid_t pid : Descendants(root))
        total += qMax<qint64>(0, memoryOf(pid));
    return total;
}

} // namespace HelperTree
