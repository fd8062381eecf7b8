#include "components/shdocvw/HelperTree.h"

#include <QDir>
#include <QFile>
#include <QHash>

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

// The parent of `pid` from /proc/<pid>/stat, or -1; the name in parentheses may hold anything.
pid_t parentOf(const QByteArray& stat)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? pid_t(fields[1].toLong()) : -1;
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
    QHash<pid_t, QList<pid_t>> children;
    for (const pid_t pid : allPids()) {
        const pid_t parent = parentOf(readProc(QStringLiteral("/proc/%1/stat").arg(pid), 1024));
        if (parent > 0)
            children[parent] << pid;
    }
    QList<pid_t> found;
    QList<pid_t> next{root};
    while (!next.isEmpty()) {
        const pid_t pid = next.takeFirst();
        for (const pid_t child : children.value(pid)) {
            if (!found.contains(child)) {
                found << child;
                next << child;
            }
        }
    }
    return found;
}

int KillMarked(const QByteArray& mark)
{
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
    const qint64 own = memoryOf(root);
    if (own < 0)
        return -1;
    qint64 total = own;
    for (const pid_t pid : Descendants(root))
        total += qMax<qint64>(0, memoryOf(pid));
    return total;
}

} // namespace HelperTree
