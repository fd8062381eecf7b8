// TavisentKeeper <owner pid> <program> [arguments...]: the keeper of one browser helper (see
// components/shdocvw/HelperKeeper.h). It starts <program> as its child, stays its parent as a child
// subreaper, and ends the whole tree below it when the helper ends, when it is asked to end
// (SIGTERM, SIGINT, SIGHUP) and when its owner goes; then it ends as the helper did. Standard input
// and output are the helper's alone: the keeper keeps only standard error.

#include "components/shdocvw/HelperKeeper.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// "/proc/self/task/<tid>/children" for the calling (only) thread.
void childrenPath(char (&path)[64])
{
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/children", long(::syscall(SYS_gettid)));
}

// SIGKILL to every child this process has now (as many as one read of the list holds: the rest go
// in the next round).
void killChildren(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char list[4096];
    ssize_t got;
    do
        got = ::read(fd, list, sizeof list);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    long pid = 0;
    for (ssize_t i = 0; i < got; ++i) {
        if (list[i] >= '0' && list[i] <= '9') {
            pid = pid * 10 + (list[i] - '0');
            continue;
        }
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        pid = 0;
    }
    // A full buffer may end inside a number, which is left for the next round.
    if (pid > 0 && got < ssize_t(sizeof list))
        ::kill(pid_t(pid), SIGKILL);
}

// Ends every process below this one. Children are killed; theirs come to this subreaper as they go
// and are killed in the next round, until nothing is left to collect.
void endTree(const char* path)
{
    for (;;) {
        killChildren(path);
        pid_t pid;
        int status;
        while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
        }
        if (pid < 0 && errno == ECHILD)
            return;
        const timespec pause{0, 2 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// Ends this process as the helper ended: its status, or its signal (without a core of the keeper).
[[noreturn]] void endAs(int status)
{
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::kill(::getpid(), signal);
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <owner pid> <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const pid_t owner = pid_t(std::strtol(argv[1], nullptr, 10));
    // An ignored SIGCHLD (which exec keeps) would reap the children unseen and never be waited on.
    ::signal(SIGCHLD, SIG_DFL);
    sigset_t watched;
    sigemptyset(&watched);
    for (const int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&watched, s);
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &watched, &previous);
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("TavisentKeeper: cannot become the subreaper of its helper");
        return HelperKeeper::CannotStart;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != owner)
        return HelperKeeper::CannotStart;
    // The helper's exec is seen to succeed by the close of this pipe; a failure sends its errno.
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0) {
        std::perror("TavisentKeeper: cannot start its helper");
        return HelperKeeper::CannotStart;
    }
    const pid_t helper = ::fork();
    if (helper < 0) {
        std::perror("TavisentKeeper: cannot start its helper");
        return HelperKeeper::CannotStart;
    }
    if (helper == 0) {
        ::close(started[0]);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        ::execv(argv[2], argv + 2);
        const int error = errno;
        [[maybe_unused]] const ssize_t sent = ::write(started[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(started[1]);
    int error = 0;
    ssize_t got;
    do
        got = ::read(started[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(started[0]);
    char path[64];
    childrenPath(path);
    if (got == ssize_t(sizeof error)) {
        std::fprintf(stderr, "TavisentKeeper: cannot run %s: %s\n", argv[2], std::strerror(error));
        endTree(path);
        return HelperKeeper::CannotStart;
    }
    // The pipes to the owner are the helper's alone: the owner sees them close when the helper goes.
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::close(devNull);
    }
    for (;;) {
        siginfo_t info;
        const int signal = ::sigwaitinfo(&watched, &info);
        if (signal < 0)
            continue;
        if (signal != SIGCHLD) {
            endTree(path);
            endAs(signal); // the wait status of a process ended by `signal` is that number
        }
        bool helperEnded = false;
        int helperStatus = 0;
        pid_t pid;
        int status;
        while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
            if (pid == helper) {
                helperEnded = true;
                helperStatus = status;
            }
        }
        if (helperEnded) {
            endTree(path);
            endAs(helperStatus);
        }
    }
}
