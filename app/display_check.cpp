/*
 * Turns the command line and four environment variables into one verdict: an empty text when
 * nothing stands in the way of a window, else a message for the user. ofProcess gathers the
 * settings; displayProblem works out from them which window systems may be used and asks a probe
 * about the displays that are named. The default probes open a real connection and drop it at
 * once. An empty text means success at every stage, so a probe's answer can go into the final
 * message as it is. No state is kept between calls.
 */
#include "app/display_check.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace varnholt {

namespace {

constexpr const char* kHowToStart =
    "Start it from a desktop, over SSH with X forwarding (ssh -X), or in a virtual screen\n"
    "(xvfb-run -a varnholt). varnholt-batch renames files without a window.";

std::string variable(const char* name)
{
    // getenv gives null for an unset variable, and a std::string must not be made from null. Unset
    // and empty thus become the same, and displayProblem takes both as "not named".
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The toolkit takes "--name" as "-name".
bool isOption(std::string_view argument, std::string_view name)
{
    if (argument.rfind("--", 0) == 0)
        argument.remove_prefix(1);
    return argument == name;
}

enum class WindowSystem { X11, Wayland, Other };

// One entry of a platform list, such as "xcb", "wayland-egl" or "offscreen:size=800x600".
WindowSystem windowSystemOf(std::string_view entry)
{
    // Without a colon find gives npos, and substr then keeps the whole entry;
    // "offscreen:size=800x600" becomes "offscreen".
    entry = entry.substr(0, entry.find(':'));
    if (entry.rfind("xcb", 0) == 0)
        return WindowSystem::X11;
    if (entry.rfind("wayland", 0) == 0)
        return WindowSystem::Wayland;
    return WindowSystem::Other;
}

} // namespace

DisplayEnvironment DisplayEnvironment::ofProcess(const std::vector<std::string>& arguments)
{
    // x11DisplaySource is left out here and keeps its default "DISPLAY", until a -display option
    // replaces both the name and its source.
    DisplayEnvironment environment{variable("QT_QPA_PLATFORM"), variable("DISPLAY"),
                                   variable("WAYLAND_DISPLAY"), variable("XDG_RUNTIME_DIR")};
    // An option needs a value after it, so the last argument is never taken as one. Writing i + 1
    // also keeps an empty list from wrapping below zero. The ++i inside skips the value, and a
    // repeated option overwrites the earlier one.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (isOption(arguments[i], "-platform")) {
            environment.platform = arguments[++i];
        } else if (isOption(arguments[i], "-display")) {
            environment.x11Display = arguments[++i];
            environment.x11DisplaySource = "-display";
        }
    }
    return environment;
}

std::string x11ConnectionProblem(const std::string& display)
{
    // xcb_connect returns an object even when it fails, so it is always disconnected. The error
    // has to be read first, because disconnecting frees that object.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    switch (error) {
    case 0:
        return {};
    case XCB_CONN_ERROR:
        return "no X server answers there, or it does not let Varnholt in";
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "that is not the name of an X display";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "the X server there has no such screen";
    default:
        return "the connection failed (xcb error " + std::to_string(error) + ")";
    }
}

std::string waylandConnectionProblem(const std::string& socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The comparison is >= to leave room for the closing zero, which the zeroed address supplies:
    // with 108 bytes in sun_path, 107 characters still fit.
    if (socketPath.size() >= sizeof address.sun_path)
        return "the path of its socket is too long: " + socketPath;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    // Not blocking: a compositor too busy to take the connection at once still listens.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return std::string("no socket can be made: ") + std::strerror(errno);
    const int result =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // close may change errno, so it is saved first. It means something only when connect failed,
    // which is why result is tested before it below.
    const int error = errno;
    ::close(socket);
    if (result == 0 || error == EAGAIN || error == EINPROGRESS)
        return {};
    if (error == ECONNREFUSED || error == ENOENT || error == ENOTSOCK)
        return "nothing listens on " + socketPath + " (" + std::strerror(error) + ")";
    return socketPath + ": " + std::strerror(error);
}

std::string waylandSocketPath(const std::string& display, const std::string& runtimeDirectory)
{
    if (!display.empty() && display.front() == '/')
        return display;
    if (runtimeDirectory.empty())
        return {};
    // "wayland-0" in "/run/user/1000" gives "/run/user/1000/wayland-0".
    return runtimeDirectory + "/" + display;
}

std::string displayProblem(const DisplayEnvironment& environment, const DisplayProbes& probes)
{
    // Which window systems the platform may use; a list ("wayland;xcb") is tried in turn.
    bool x11 = false;
    bool wayland = false;
    std::string_view platforms = environment.platform;
    while (!platforms.empty()) {
        const std::size_t end = platforms.find(';');
        const std::string_view entry = platforms.substr(0, end);
        // For "wayland;xcb" the first pass takes "wayland" and leaves "xcb"; the second finds no
        // semicolon, takes the rest and leaves nothing, which ends the loop.
        platforms = end == std::string_view::npos ? std::string_view{} : platforms.substr(end + 1);
        if (entry.empty())
            continue;
        switch (windowSystemOf(entry)) {
        case WindowSystem::X11:
            x11 = true;
            break;
        case WindowSystem::Wayland:
            wayland = true;
            break;
        // One such entry settles the answer, even when an xcb or wayland entry came before it in
        // the list.
        case WindowSystem::Other:
            // Offscreen, minimal, vnc, a frame buffer...: nothing here can tell.
            return {};
        }
    }
    // No platform asked for, or a list of nothing but semicolons, leaves both open.
    if (!x11 && !wayland)
        x11 = wayland = true;

    const bool x11Named = x11 && !environment.x11Display.empty();
    const bool waylandNamed = wayland && !environment.waylandDisplay.empty();
    if (!x11Named && !waylandNamed) {
        const std::string missing = !wayland ? "DISPLAY is not set"
                                    : !x11   ? "WAYLAND_DISPLAY is not set"
                                             : "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return "Varnholt needs a graphical session, and there is none here (" + missing + ").\n" +
               kHowToStart;
    }

    // The local socket first: a remote X display that does not answer can take long to
    // give up.
    std::string waylandProblem;
    if (waylandNamed) {
        const std::string path =
            waylandSocketPath(environment.waylandDisplay, environment.runtimeDirectory);
        // With no path there is nothing to connect to, so the probe is not called and the reason
        // is given here.
        waylandProblem = path.empty() ? "XDG_RUNTIME_DIR, the folder of its socket, is not set"
                                      : probes.wayland(path);
        if (waylandProblem.empty())
            return {};
    }
    std::string x11Problem;
    if (x11Named) {
        x11Problem = probes.x11(environment.x11Display);
        if (x11Problem.empty())
            return {};
    }

    // Reached only when at least one display is named and each named one has failed; the reason of
    // a system that was not named stays empty and is not printed.
    std::string text = "Varnholt cannot reach ";
    if (x11Named)
        text += "the X display " + environment.x11Display + " named by " +
                environment.x11DisplaySource + " (" + x11Problem + ")";
    if (x11Named && waylandNamed)
        text += ",\nnor ";
    if (waylandNamed)
        text += "the Wayland display " + environment.waylandDisplay +
                " named by WAYLAND_DISPLAY (" + waylandProblem + ")";
    return text + ".\n" + kHowToStart;
}

} // namespace varnholt
