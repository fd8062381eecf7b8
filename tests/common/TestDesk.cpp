#include "tests/common/TestDesk.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

void set(const char* name, const std::string& value)
{
    ::setenv(name, value.c_str(), 1);
}

// Ends every process started with this desk in its environment: the peers of the run and whatever
// they started in turn (a dbus-run-session's own bus, a shell's server), however far from the test
// they have moved. Said again while any was found: one may start another as it goes.
void endTheRunsProcesses(const std::string& root)
{
    const std::string mark = "TAVISENT_TEST_DESK=" + root;
    for (int round = 0; round < 5; ++round) {
        bool found = false;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const pid_t pid = pid_t(std::stol(name));
            if (pid == ::getpid())
                continue;
            std::FILE* f = std::fopen(("/proc/" + name + "/environ").c_str(), "rb");
            if (!f)
                continue;
            std::string environment(1 << 20, '\0');
            environment.resize(std::fread(environment.data(), 1, environment.size(), f));
            std::fclose(f);
            for (std::size_t at = 0; at < environment.size();) {
                const std::size_t end = std::min(environment.find('\0', at), environment.size());
                if (environment.compare(at, end - at, mark) == 0) {
                    found = ::kill(pid, SIGKILL) == 0 || found;
                    break;
                }
                at = end + 1;
            }
        }
        if (!found)
            return;
        ::usleep(100 * 1000);
    }
}

// A watcher outside the test's own tree (a grandchild given to init, in a session of its own, so no
// test counts it among its children and no signal to the test's group reaches it) that, once the
// test process is gone, however it went, ends what the run started and removes the desk: a crash or
// SIGKILL leaves nothing running and nothing in /tmp either. It waits on a pipe whose writing end
// only the test holds.
void watchOver(const std::string& root)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::fork() != 0)
            ::_exit(0);
        ::setsid();
        ::close(ends[1]);
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd)
            ::dup2(null, fd);
        char byte;
        while (::read(ends[0], &byte, 1) != 0) {
        }
        endTheRunsProcesses(root);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        ::_exit(0);
    }
    ::close(ends[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    // The writing end stays open, unread, until the process ends.
}

} // namespace

TestDesk::TestDesk()
{
    // A run started by another (a death test's child, a test binary started by a test) shares the
    // desk of the run that started it.
    if (const char* inherited = std::getenv("TAVISENT_TEST_DESK"); inherited && *inherited)
        return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavisent-tests-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("tavisent tests: no folder of their own in the temporary folder");
        std::exit(2);
    }
    m_root = pattern;
    for (const char* sub : {"home", "config", "data", "cache", "state", "runtime", "tmp"})
        std::filesystem::create_directories(m_root + '/' + sub);
    for (const char* sub : {"home", "config", "data", "cache", "state", "runtime"})
        ::chmod((m_root + '/' + sub).c_str(), 0700);
    // The temporary folder is one as the system's is: a peer that drops its privileges (smtp-sink
    // runs as nobody) reaches the folder a test made for it there.
    ::chmod(m_root.c_str(), 0711);
    ::chmod((m_root + "/tmp").c_str(), 01777);

    std::vector<std::string> desktop;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("XDG_"))
            desktop.emplace_back(entry.substr(0, entry.find('=')));
    }
    for (const std::string& name : desktop)
        ::unsetenv(name.c_str());
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "PULSE_SERVER", "DBUS_STARTER_ADDRESS", "DBUS_STARTER_BUS_TYPE",
          "SESSION_MANAGER", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK"})
        ::unsetenv(name);
    set("HOME", m_root + "/home");
    set("XDG_CONFIG_HOME", m_root + "/config");
    set("XDG_DATA_HOME", m_root + "/data");
    set("XDG_CACHE_HOME", m_root + "/cache");
    set("XDG_STATE_HOME", m_root + "/state");
    set("XDG_RUNTIME_DIR", m_root + "/runtime");
    // The system's own folders, not the caller's additions to them.
    set("XDG_CONFIG_DIRS", "/etc/xdg");
    set("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    set("TMPDIR", m_root + "/tmp");
    // A session bus where nothing listens: no secret store, no notification server, no autolaunch.
    set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_root + "/runtime/no-session-bus");
    set("TAVISENT_TEST_DESK", m_root);
    watchOver(m_root);
}

TestDesk::~TestDesk()
{
    if (m_root.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}
