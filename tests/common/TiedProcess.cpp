#include "tests/common/TiedProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

void TieToTest(QProcess& process)
{
    const pid_t test = ::getpid();
    process.setChildProcessModifier([test] {
        // Only async-signal-safe calls here: this runs in the child between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may have ended between the fork and the line above; then nobody would send it.
        if (::getppid() != test)
            ::_exit(127);
    });
}
