// Whether a window can open where the environment says windows go. Asked before the
// toolkit starts, which would otherwise abort, with a core dump and a hint to reinstall,
// when no display is named or the one named does not answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varnholt {

// What tells where windows go: the toolkit's own options on the command line win over
// the environment.
struct DisplayEnvironment {
    std::string platform;         // -platform, else QT_QPA_PLATFORM; empty when neither
    std::string x11Display;       // -display, else DISPLAY
    std::string waylandDisplay;   // WAYLAND_DISPLAY: a socket's name or its absolute path
    std::string runtimeDirectory; // XDG_RUNTIME_DIR, which holds named sockets
    std::string x11DisplaySource = "DISPLAY"; // where x11Display came from, for the message
    static DisplayEnvironment ofProcess(const std::vector<std::string>& arguments);
};

// Each returns why the display cannot be reached, or an empty text when it answers.
// Connects to an X server (as xcb does: its socket, host and authority).
std::string x11ConnectionProblem(const std::string& display);
// Connects to a Wayland compositor's socket; takes the socket's path.
std::string waylandConnectionProblem(const std::string& socketPath);

// Where the Wayland display's socket is, as the Wayland client library looks for it: an
// absolute name is the path itself, any other lies in the runtime directory. Empty when
// the name is relative and there is no runtime directory.
std::string waylandSocketPath(const std::string& display, const std::string& runtimeDirectory);

// How displays are asked; tests put their own in.
struct DisplayProbes {
    std::function<std::string(const std::string&)> x11 = x11ConnectionProblem;
    std::function<std::string(const std::string&)> wayland = waylandConnectionProblem;
};

// Why no window can be opened, with how to get a graphical session; empty when a display
// the platform can use answers, or the platform needs none (offscreen, minimal, vnc...).
// With no platform asked for, either an X or a Wayland display will do.
std::string displayProblem(const DisplayEnvironment& environment, const DisplayProbes& probes = {});

} // namespace varnholt
