// Keeping a top-level window out of the desktop's task bar.
#pragma once

class QWidget;

namespace varnholt {

// Asks the window manager to leave the window out of the task bar (and the pager), as
// the extended window-manager hints of X11 allow. Call before the window is first shown.
// Returns false where the platform offers no such request (Wayland, offscreen); the
// window then shows in the task bar like any other.
bool keepOutOfTaskBar(QWidget* window);

} // namespace varnholt
