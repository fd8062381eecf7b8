/*
 * Answers questions about running processes by reading /proc afresh on each call. One parser of
 * the stat file gives state and parent; children, descendants and helpers are built on it, and so
 * is the wait for processes to end. Processes come and go during a scan, so each result is a
 * snapshot, and one that vanishes midway is treated as not there.
 */
#include "tests/monitor/probe/ProcessTree.h"

#include "components/browserhost/BrowserProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <unistd.h>

namespace ProcessTree
{

namespace
{

// The process's state letter and its parent, from /proc/PID/stat; state 0 when it is not there.
std::pair<char, pid_t> stateAndParent(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {0, 0};
    // For "12 (a) b) S 7" the last ')' is followed by a blank, so skipping two characters leaves
    // "S 7": state S, parent 7. An empty read, from a process that has just ended, gives one empty
    // field and is rejected below.
    const QByteArray s = stat.readAll();
    // "pid (comm) S ppid ...": the command may hold blanks and parentheses, so read after the last ')'.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields[0].isEmpty())
        return {0, 0};
    return {fields[0][0], pid_t(fields[1].toInt())};
}

QList<pid_t> allProcesses()
{
    QList<pid_t> out;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int pid = name.toInt(&ok);
        if (ok)
            out << pid_t(pid);
    }
    return out;
}

} // namespace

QList<pid_t> Children(pid_t parent, const QString& program)
{
    QList<pid_t> out;
    for (pid_t pid : allProcesses()) {
        const auto [state, ppid] = stateAndParent(pid);
        // A vanished process reports parent 0, so the state is tested as well, or it would count
        // as a child of 0.
        if (ppid != parent || state == 'Z' || state == 0)
            continue;
        if (!program.isEmpty() &&
            QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName() != program)
            continue;
        out << pid;
    }
    return out;
}

QList<pid_t> Unreaped(pid_t parent)
{
    QList<pid_t> out;
    for (pid_t pid : allProcesses()) {
        const auto [state, ppid] = stateAndParent(pid);
        if (ppid == parent && state == 'Z')
            out << pid;
    }
    return out;
}

QList<pid_t> Descendants(pid_t root)
{
    QList<pid_t> out;
    QList<pid_t> frontier{root};
    // Goes level by level: if 1 has children 2 and 3, and 2 has child 4, the result is 2, 3, 4.
    // The root itself is not included.
    while (!frontier.isEmpty()) {
        const QList<pid_t> children = Children(frontier.takeFirst());
        out << children;
        frontier << children;
    }
    return out;
}

QList<pid_t> Helpers(pid_t owner)
{
    QList<pid_t> helpers;
    for (const pid_t pid : Descendants(owner))
        if (QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName() ==
            QLatin1String(BrowserProtocol::ProgramName))
            helpers << pid;
    return helpers;
}

QList<pid_t> OwnHelpers()
{
    return Helpers(getpid());
}

bool Gone(pid_t pid)
{
    const char state = stateAndParent(pid).first;
    return state == 0 || state == 'Z' || state == 'X';
}

bool AllGoneWithin(const QList<pid_t>& pids, int limitMs)
{
    // An empty list is satisfied at once, so a caller that needs proof of an ending must first
    // make sure it has a process to watch.
    return QTest::qWaitFor([&] { return std::all_of(pids.cbegin(), pids.cend(), Gone); }, limitMs);
}

QList<QByteArray> MappedLibraries(pid_t pid, const QList<QByteArray>& needles)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QByteArray path = line.mid(slash);
        // A library is mapped in several segments with the same path, so each path is listed once.
        for (const QByteArray& needle : needles)
            if (path.contains(needle) && !found.contains(path))
                found << path;
    }
    return found;
}

QList<QByteArray> EngineAndGlLibraries()
{
    return {"libQt6WebEngine", "QtWebEngineProcess", "libGLX_mesa", "libEGL_mesa", "_dri.so", "libgallium",
            "libLLVM",         "libglapi",           "libvulkan"};
}

} // namespace ProcessTree
