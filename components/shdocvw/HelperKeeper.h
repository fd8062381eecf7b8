#pragma once

// A browser helper runs below a keeper of its own, the program TavisentKeeper beside the helper: it
// starts the helper and stays its parent, a child subreaper, so whatever the helper starts and leaves (a
// process that forks twice, starts a session of its own and clears its environment) is re-parented to the
// keeper rather than to init, and ends with it. The keeper ends the whole tree when the helper ends, when it
// is asked to end (SIGTERM, SIGINT, SIGHUP) and when its owner's thread goes; it then ends as the helper did
// (the same status, or the same signal), so the owner sees the helper's end.
//
// A keeper rather than a PID namespace or a cgroup: a PID namespace needs an unprivileged user
// namespace (disabled on some systems, and nested under the engine's own sandbox), a cgroup of our
// own needs a delegated systemd user session; a subreaper needs neither, on every kernel we run on.
// Its owner ends it with SIGTERM, so that it ends the tree first; SIGKILL is for a keeper that does
// not end then.
namespace HelperKeeper
{

inline constexpr char ProgramName[] = "TavisentKeeper";
// The keeper's status when it could not start the helper (the reason is on standard error).
inline constexpr int CannotStart = 127;

} // namespace HelperKeeper
