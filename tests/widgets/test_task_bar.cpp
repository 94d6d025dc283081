// Keeping a window out of the task bar: the request is made on X11, and the states Qt
// asks for itself (maximised) stay with it. Run under a virtual X server by CTest; the
// offscreen run checks that the request is refused where there is no X11.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include "widgets/task_bar.h"

using namespace varnholt;

namespace {

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

std::vector<xcb_atom_t> windowStates(xcb_connection_t* connection, xcb_window_t window)
{
    auto* reply = xcb_get_property_reply(connection,
                                         xcb_get_property(connection, 0, window,
                                                          atomNamed(connection, "_NET_WM_STATE"),
                                                          XCB_ATOM_ATOM, 0, 1024),
                                         nullptr);
    std::vector<xcb_atom_t> states;
    if (reply && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return states;
}

} // namespace

class TaskBarTest : public QObject {
    Q_OBJECT

private slots:
    void maximisedWindowStaysOutOfTaskBar();
};

void TaskBarTest::maximisedWindowStaysOutOfTaskBar()
{
    QWidget window;
    window.setWindowState(Qt::WindowMaximized);
    const bool asked = keepOutOfTaskBar(&window);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        QVERIFY(!asked);
        QSKIP("no X11 here: the request is refused, as it must be");
    }
    QVERIFY(asked);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    xcb_connection_t* connection = x11->connection();
    const auto states = windowStates(connection, static_cast<xcb_window_t>(window.winId()));
    const auto has = [&](const char* name) {
        return std::find(states.begin(), states.end(), atomNamed(connection, name)) != states.end();
    };
    QVERIFY(has("_NET_WM_STATE_SKIP_TASKBAR"));
    QVERIFY(has("_NET_WM_STATE_SKIP_PAGER"));
    QVERIFY(has("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

QTEST_MAIN(TaskBarTest)
#include "test_task_bar.moc"
