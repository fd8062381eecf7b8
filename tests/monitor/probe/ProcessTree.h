#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <sys/types.h>

// What the tests of the browser see of processes, read from /proc as any tool would.
namespace ProcessTree
{

// Children of `parent` whose program file is named `program` (all children when empty).
QList<pid_t> Children(pid_t parent, const QString& program = {});
// Children of `parent` that have ended and wait for it to collect their exit status.
QList<pid_t> Unreaped(pid_t parent);
// Every process below `root`, children first.
QList<pid_t> Descendants(pid_t root);
// The browser helpers below `owner` (each runs below a keeper of its own) that still run.
QList<pid_t> Helpers(pid_t owner);
// The browser helpers this process started and that still run.
QList<pid_t> OwnHelpers();
// A process that has exited counts as gone even while nobody has reaped it yet.
bool Gone(pid_t pid);
// Runs the event loop until every process listed is gone; false when one still runs after `limitMs`.
bool AllGoneWithin(const QList<pid_t>& pids, int limitMs);
// The shared objects mapped into `pid` whose path holds one of `needles`.
QList<QByteArray> MappedLibraries(pid_t pid, const QList<QByteArray>& needles);

// The libraries that show the engine or a GL implementation in a process. The vendor-neutral GL
// dispatch stubs (libGLX, libEGL, libOpenGL, libGLdispatch) are not among them: Qt Gui links them
// in every Qt program, and they load no driver of their own.
QList<QByteArray> EngineAndGlLibraries();

} // namespace ProcessTree
