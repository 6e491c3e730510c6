/*
 * Implements the test host over Xlib on a display connection of its own. The constructor builds a
 * top-level window with two children, the socket an editor is embedded in and a 10 by 10 focus
 * window under it, then waits until the top-level is mapped. Only the focus child is selected for
 * key presses. The top-level is selected for structure and property changes, which the constructor
 * and clickToFocus() read. serve() drains the queue: it records key names and answers
 * WM_TAKE_FOCUS by moving the focus to the child, and hasFocus() and keysReceived() call it first,
 * so their answers cover everything queued up to the call.
 */
#include "HostWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>
#include <utility>

namespace halvane2test
{
struct HostWindow::Connection
{
    Display* display = nullptr;
    Window top = 0, socket = 0, focus = 0;
    Atom protocols = 0, takeFocus = 0, timeStamp = 0;
};

HostWindow::HostWindow (int width, int height) : x (std::make_unique<Connection>())
{
    x->display = XOpenDisplay (nullptr);
    if (x->display == nullptr)
        throw std::runtime_error ("no X display");
    x->protocols = XInternAtom (x->display, "WM_PROTOCOLS", False);
    x->takeFocus = XInternAtom (x->display, "WM_TAKE_FOCUS", False);
    x->timeStamp = XInternAtom (x->display, "HALVANE2_TEST_TIME", False);
    const auto root = DefaultRootWindow (x->display);
    x->top = XCreateSimpleWindow (x->display, root, 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
    // The socket is 20 px shorter than the top-level, so the focus window at height - 10 lies
    // below it; at 340 high the socket covers rows 0 to 320 and the focus window rows 330 to 340.
    x->socket = XCreateSimpleWindow (x->display, x->top, 0, 0, (unsigned) width, (unsigned) height - 20, 0, 0, 0);
    x->focus = XCreateSimpleWindow (x->display, x->top, 0, height - 10, 10, 10, 0, 0, 0);
    // The top-level's WM_PROTOCOLS then lists WM_TAKE_FOCUS alone.
    XSetWMProtocols (x->display, x->top, &x->takeFocus, 1);
    XSelectInput (x->display, x->focus, KeyPressMask);
    XSelectInput (x->display, x->top, StructureNotifyMask | PropertyChangeMask);
    XMapWindow (x->display, x->socket);
    XMapWindow (x->display, x->focus);
    XMapWindow (x->display, x->top);
    XSync (x->display, False);
    // Blocks until the top-level's MapNotify; other structure events on it taken meanwhile are
    // dropped.
    for (XEvent e; XWindowEvent (x->display, x->top, StructureNotifyMask, &e), e.type != MapNotify;) {}
}

HostWindow::~HostWindow()
{
    // Destroying the top-level also destroys its socket and focus children.
    XDestroyWindow (x->display, x->top);
    XCloseDisplay (x->display);
}

// The X window ID passed as a pointer, the form addToDesktop takes for a native parent.
void* HostWindow::socket() const { return (void*) x->socket; }

void HostWindow::takeFocus()
{
    XSetInputFocus (x->display, x->focus, RevertToParent, CurrentTime);
    XSync (x->display, False);
}

void HostWindow::serve()
{
    // XSync waits until the server has handled every request, so the events they cause are queued
    // before XPending counts them.
    XSync (x->display, False);
    while (XPending (x->display) > 0)
    {
        XEvent e;
        XNextEvent (x->display, &e);
        if (e.type == KeyPress && e.xkey.window == x->focus)
        {
            // Index 0 gives the unshifted keysym; XKeysymToString returns null for a keysym
            // without a name, which is recorded as "?".
            const char* name = XKeysymToString (XLookupKeysym (&e.xkey, 0));
            keys += (keys.empty() ? "" : ", ") + std::string (name != nullptr ? name : "?");
        }
        else if (e.type == ClientMessage && e.xclient.message_type == x->protocols
                 && (Atom) e.xclient.data.l[0] == x->takeFocus)
        {
            // Uses the request's time: the server ignores a focus change stamped earlier than the
            // last one, so a focus change made after the click wins over this one.
            XSetInputFocus (x->display, x->focus, RevertToParent, (Time) e.xclient.data.l[1]);
        }
    }
    // Sends the focus changes made above before a caller queries the focus.
    XSync (x->display, False);
}

bool HostWindow::hasFocus()
{
    serve();
    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (x->display, &focused, &revertTo);
    return focused == x->focus;
}

std::string HostWindow::keysReceived()
{
    serve();
    // Hands back the accumulated names and leaves the buffer empty for the next call.
    return std::exchange (keys, {});
}

void HostWindow::clickToFocus()
{
    // The server's time, as toolkits take it: from the notification of an empty change.
    XChangeProperty (x->display, x->top, x->timeStamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    // Skips property notifications for other atoms on the top-level until the one for the stamp
    // arrives.
    XEvent stamp;
    do
        XWindowEvent (x->display, x->top, PropertyChangeMask, &stamp);
    while (stamp.xproperty.atom != x->timeStamp);
    const auto time = stamp.xproperty.time;

    // RevertToPointerRoot: if the top-level becomes unviewable, the focus goes back to the root
    // under the pointer.
    XSetInputFocus (x->display, x->top, RevertToPointerRoot, time);
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = x->top;
    request.xclient.message_type = x->protocols;
    request.xclient.format = 32;
    request.xclient.data.l[0] = (long) x->takeFocus;
    request.xclient.data.l[1] = (long) time;
    // With an empty event mask the event goes to the client that created the window, which is this
    // connection, so a later serve() answers it.
    XSendEvent (x->display, x->top, False, NoEventMask, &request);
    XSync (x->display, False);
}
} // namespace halvane2test
