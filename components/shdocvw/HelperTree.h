#pragma once

#include <QByteArray>
#include <QList>
#include <sys/types.h>

// The processes of one browser helper, read from /proc. A helper's engine (and whatever a page or a
// broken helper starts) may leave its parent's tree by starting a new session and losing its
// parent; every process of the tree carries the helper's mark in its environment, so it is found
// wherever it went.
namespace HelperTree
{

// The environment variable that marks a helper's processes; its value names the helper.
inline constexpr char MarkVariable[] = "TAVISENT_BROWSER_TREE";

// Every process below `root` (not `root` itself).
QList<pid_t> Descendants(pid_t root);
// Kills every process of this user that carries `mark` as the value of MarkVariable; the number
// killed. Each is held (pidfd) before its mark is read, so a number that has passed to another
// process in between is left alone.
int KillMarked(const QByteArray& mark);
// The memory `root` and its descendants hold, counting shared pages once between them where the
// kernel says (proportional set size), else their resident sizes; -1 when `root` cannot be read.
qint64 MemoryBytes(pid_t root);

} // namespace HelperTree
