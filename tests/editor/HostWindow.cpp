#include "HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace halvane2test
{
struct HostWindow::Connection
{
    Display* display = nullptr;
    Window top = 0, socket = 0, focus = 0;
};

HostWindow::HostWindow (int width, int height) : x (std::make_unique<Connection>())
{
    x->display = XOpenDisplay (nullptr);
    if (x->display == nullptr)
        throw std::runtime_error ("no X display");
    const auto root = DefaultRootWindow (x->display);
    x->top = XCreateSimpleWindow (x->display, root, 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
    x->socket = XCreateSimpleWindow (x->display, x->top, 0, 0, (unsigned) width, (unsigned) height - 20, 0, 0, 0);
    x->focus = XCreateSimpleWindow (x->display, x->top, 0, height - 10, 10, 10, 0, 0, 0);
    XSelectInput (x->display, x->focus, KeyPressMask);
    XSelectInput (x->display, x->top, StructureNotifyMask);
    XMapWindow (x->display, x->socket);
    XMapWindow (x->display, x->focus);
    XMapWindow (x->display, x->top);
    XSync (x->display, False);
    for (XEvent e; XWindowEvent (x->display, x->top, StructureNotifyMask, &e), e.type != MapNotify;) {}
}

HostWindow::~HostWindow()
{
    XDestroyWindow (x->display, x->top);
    XCloseDisplay (x->display);
}

void* HostWindow::socket() const { return (void*) x->socket; }

void HostWindow::takeFocus()
{
    XSetInputFocus (x->display, x->focus, RevertToParent, CurrentTime);
    XSync (x->display, False);
}

bool HostWindow::hasFocus() const
{
    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (x->display, &focused, &revertTo);
    return focused == x->focus;
}

std::string HostWindow::keysReceived()
{
    std::string keys;
    XSync (x->display, False);
    while (XPending (x->display) > 0)
    {
        XEvent e;
        XNextEvent (x->display, &e);
        if (e.type == KeyPress && e.xkey.window == x->focus)
        {
            const char* name = XKeysymToString (XLookupKeysym (&e.xkey, 0));
            keys += (keys.empty() ? "" : ", ") + std::string (name != nullptr ? name : "?");
        }
    }
    return keys;
}
} // namespace halvane2test
