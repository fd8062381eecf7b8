#pragma once

#include <QByteArray>
#include <QList>
#include <sys/types.h>

// The processes of one browser helper, read from /proc. The helper runs below a keeper of its own
// (HelperKeeper.h), a subreaper: whatever the helper starts stays below the keeper however it goes,
// so the keeper's descendants are the helper's whole tree, read from the children lists of the
// tree's own processes. Every process of the tree also carries the helper's mark in its
// environment, so one that escaped a keeper which was itself killed is still found at release.
namespace HelperTree
{

// The environment variable that marks a helper's processes; its value names the helper.
inline constexpr char MarkVariable[] = "TAVISENT_BROWSER_TREE";

// Every process below `root` (not `root` itself), from the children lists of `root` and its
// descendants' threads.
QList<pid_t> Descendants(pid_t root);
// Kills every process of this user that carries `mark` as the value of MarkVariable; the number
// killed. Each is held (pidfd) before its mark is read, so a number that has passed to another
// process in between is left alone.
int KillMarked(const QByteArray& mark);
// The memory the processes below `root` (a keeper) hold, counting shared pages once between them
// where the kernel says (proportional set size), else their resident sizes; -1 when `root` cannot
// be read. The keeper is left out: it is a fork of its owner, whose pages it shares.
qint64 MemoryBytes(pid_t root);

} // namespace HelperTree
