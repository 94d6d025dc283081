// Starts a window program on the X display and tells how long it took to show its window
// and how much memory it holds once it has settled (start_and_memory.sh):
//   window_shown SETTLE_MS COMMAND [ARGUMENTS...]
// prints "SECONDS VMRSS_KB RSSANON_KB RSSFILE_KB", then ends the program. Shown is the
// moment the program maps its first top-level window: on a display without a window manager
// (Xvfb) every such window is a child of the root, and the server asks the program to paint
// it (Expose) as it maps it. The root is watched before the program starts, so no window of
// it can be missed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

double secondsNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The memory lines of /proc/PID/status, in kB.
std::map<std::string, long> memoryOf(pid_t pid)
{
    std::map<std::string, long> figures;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    std::string unit;
    while (status >> key) {
        if (key == "VmRSS:" || key == "RssAnon:" || key == "RssFile:") {
            status >> value >> unit;
            figures[key] = value;
        }
        status.ignore(1 << 16, '\n');
    }
    return figures;
}

void watchRootForNewWindows(xcb_connection_t* connection, xcb_window_t root)
{
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

pid_t start(char** command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    return pid;
}

bool hasEnded(pid_t pid, bool& ended)
{
    int status = 0;
    ended = ended || waitpid(pid, &status, WNOHANG) == pid;
    return ended;
}

// Waits until the program maps a top-level window; false when the program ends first, the
// display goes away or a minute passes.
bool waitForFirstMap(xcb_connection_t* connection, pid_t pid, bool& ended)
{
    const double giveUp = secondsNow() + 60;
    pollfd display{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (true) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
            xcb_poll_for_event(connection), &std::free);
        if (!event) {
            if (xcb_connection_has_error(connection) || hasEnded(pid, ended) ||
                secondsNow() > giveUp)
                return false;
            poll(&display, 1, 100);
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
            !reinterpret_cast<xcb_map_notify_event_t*>(event.get())->override_redirect)
            return true;
    }
}

void end(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_shown SETTLE_MS COMMAND [ARGUMENTS...]\n");
        return 64;
    }
    const long settleMilliseconds = std::strtol(argv[1], nullptr, 10);
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "window_shown: no X display\n");
        return 69;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    watchRootForNewWindows(connection, screens.data->root);

    const double started = secondsNow();
    const pid_t pid = start(argv + 2);
    bool ended = false;
    if (!waitForFirstMap(connection, pid, ended)) {
        if (!ended)
            end(pid);
        std::fprintf(stderr, "window_shown: %s showed no window\n", argv[2]);
        return 70;
    }
    const double shown = secondsNow() - started;
    usleep(static_cast<useconds_t>(settleMilliseconds) * 1000);
    std::map<std::string, long> memory = memoryOf(pid);
    end(pid);
    xcb_disconnect(connection);
    std::printf("%.4f %ld %ld %ld\n", shown, memory["VmRSS:"], memory["RssAnon:"],
                memory["RssFile:"]);
    return 0;
}
