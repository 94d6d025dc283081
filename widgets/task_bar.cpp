/*
 * Adds the skip-taskbar and skip-pager states to a window's _NET_WM_STATE property over Qt's own
 * X11 connection. The atoms already there are read first, the missing ones appended and the whole
 * list written back. Without such a connection nothing is touched and the answer is false.
 */
#include "widgets/task_bar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace varnholt {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 lets the server create an unknown name, so XCB_ATOM_NONE here means the request
    // failed.
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The states already asked for on the window, so that ours are added, not put instead.
std::vector<xcb_atom_t> currentStates(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t stateAtom)
{
    const auto cookie = xcb_get_property(connection, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::vector<xcb_atom_t> states;
    // An unset property answers with format 0 and no type, which leaves the list empty.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 8 bytes hold 2 atoms.
        states.assign(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return states;
}

} // namespace

bool keepOutOfTaskBar(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    // winId() creates the native window if there is none yet, so the property can be set before
    // showing.
    const auto windowId = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t stateAtom = internAtom(connection, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states = currentStates(connection, windowId, stateAtom);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = internAtom(connection, name);
        if (atom != XCB_ATOM_NONE && std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowId, stateAtom, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    // xcb buffers requests; unflushed, the change could reach the server late.
    xcb_flush(connection);
    return true;
}

} // namespace varnholt
