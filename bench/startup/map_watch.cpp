// Times a program from its start to its first top-level window mapped on the X display, by the X
// server's own MapNotify event rather than by polling, then ends the program.
// Usage: map_watch [--maps TEXT] [--timeout SECONDS] PROGRAM [ARGS...]
// Prints "<milliseconds> <yes|no|-> <cpu milliseconds>": the time, whether a line of the program's
// /proc/PID/maps contained TEXT (any case) once its window was mapped ("-" without --maps), and the
// CPU time its threads had run by then (/proc/PID/task/*/schedstat), which tells work from waiting.
// Exit status 0 when the window was mapped, 1 when the program ended or the time ran out first.
#include <xcb/xcb.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace
{

// Taken from the steady clock, so a change of the system time during a run cannot distort a
// duration. Only differences between two calls mean anything.
double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// XCB hands over each reply, error and event as malloc'd memory that the caller must free. The
// deleter is a function pointer, so every Reply has to be given &std::free.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The 0 for only_if_exists makes the server create the atom when no client has named it yet, so it
// is valid before the watched program starts.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The _NET_WM_PID of a window, or 0 when it has none.
pid_t windowPid(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmPid)
{
    const Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    // A window without the property still gets a reply, with a value of zero length. The 0
    // returned here never matches a forked child's pid.
    if (!r || xcb_get_property_value_length(r.get()) < 4)
        return 0;
    uint32_t pid = 0;
    std::memcpy(&pid, xcb_get_property_value(r.get()), sizeof pid);
    return pid_t(pid);
}

bool mapsContain(pid_t pid, std::string text)
{
    const auto lower = [](std::string s) {
        // Taken as unsigned char because tolower is undefined for negative values, which bytes
        // above 127 in a path could give.
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        return s;
    };
    text = lower(text);
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);)
        if (lower(line).find(text) != std::string::npos)
            return true;
    return false;
}

// Adds up the first schedstat field, nanoseconds on a CPU, over the threads alive at this moment.
// 5,000,000 ns comes back as 5.0.
double cpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return 0;
    double ns = 0;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + e->d_name + "/schedstat");
        double run = 0;
        // A thread can end between the listing and the read; it then adds nothing.
        if (stat >> run)
            ns += run;
    }
    closedir(dir);
    return ns / 1e6;
}

// Allows about 5 s (500 waits of 10 ms) after SIGTERM before SIGKILL. The pid must not have been
// reaped yet, or it could belong to another process.
void endProgram(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char* argv[])
{
    const char* maps = nullptr;
    double timeoutMs = 30'000;
    int first = 1;
    // Options go in pairs, so "--timeout 5" gives 5000 ms. The loop stops at the program's name,
    // leaving its own options alone; an unknown option, or one without a value, stays at first and
    // leads to the usage text.
    for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
        if (!std::strcmp(argv[first], "--maps"))
            maps = argv[first + 1];
        else if (!std::strcmp(argv[first], "--timeout"))
            timeoutMs = std::atof(argv[first + 1]) * 1e3;
        else
            break;
    }
    if (first >= argc || argv[first][0] == '-') {
        std::fprintf(stderr, "usage: map_watch [--maps TEXT] [--timeout SECONDS] PROGRAM [ARGS...]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "map_watch: cannot open the X display %s\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(DISPLAY is not set)");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked request waits for the server's answer, so events are already selected before the
    // fork and an early window cannot be missed.
    if (const Reply<xcb_generic_error_t> e(
            xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask)),
            &std::free);
        e) {
        std::fprintf(stderr, "map_watch: cannot watch the root window (X error %d)\n", e->error_code);
        return 2;
    }
    const xcb_atom_t netWmPid = internAtom(c, "_NET_WM_PID");

    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "map_watch: cannot start %s: %s\n", argv[first], std::strerror(errno));
        // _exit leaves the parent's copied stdio buffers and exit handlers alone. The parent then
        // sees an ended child and returns 1.
        _exit(127);
    }
    if (pid < 0) {
        std::perror("map_watch: fork");
        return 2;
    }

    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        // Empties XCB's own queue before poll: waiting for a reply may already have read events
        // off the socket, and poll would not wake for those.
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
            const Reply<xcb_generic_event_t> ev(raw, &std::free);
            // The top bit only marks events sent by another client, so it is masked off.
            if ((ev->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            // Read before the property request and the /proc scans, which would otherwise count as
            // startup time.
            const double at = nowMs();
            const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(ev.get());
            // Skips windows that bypass the window manager, such as menus and tooltips, and those
            // of other processes.
            if (m->override_redirect || windowPid(c, m->window, netWmPid) != pid)
                continue;
            const double cpu = cpuMs(pid);
            std::printf("%.1f %s %.1f\n", at - start, maps ? (mapsContain(pid, maps) ? "yes" : "no") : "-",
                        cpu);
            std::fflush(stdout);
            endProgram(pid);
            return 0;
        }
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "map_watch: the X connection broke\n");
            endProgram(pid);
            return 1;
        }
        // This call reaps the child, so endProgram must not follow.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "map_watch: %s ended before mapping a window\n", argv[first]);
            return 1;
        }
        const double left = timeoutMs - (nowMs() - start);
        if (left <= 0) {
            std::fprintf(stderr, "map_watch: no window of %s mapped within %.0f s\n", argv[first],
                         timeoutMs / 1e3);
            endProgram(pid);
            return 1;
        }
        // The 50 ms cap lets the loop notice an ended program, which need not cause an X event.
        // Adding 1 stops a remainder such as 0.4 ms from truncating to 0 and spinning.
        poll(&pfd, 1, int(std::min(left + 1, 50.0)));
    }
}
