#pragma once

#include <memory>
#include <string>

namespace halvane2test
{
// A host's plug-in window, on an X connection of its own as a host's toolkit has: a top-level
// window at the screen's origin, the socket window a plug-in's editor is attached to, and a small
// child window that holds the X input focus, where GTK keeps the focus of its windows. Keys that
// reach the host are the ones delivered to that child. As GTK's, the top-level takes part in
// WM_TAKE_FOCUS: asked to take the focus, the host moves it to its child, with the time the
// request carries. The host serves its queue only inside the calls below, as a loop that runs
// after the plug-in's.
class HostWindow
{
public:
    HostWindow (int width, int height);
    ~HostWindow();

    void* socket() const; // the X window to attach an editor to
    void takeFocus();
    bool hasFocus(); // the X input focus is on the host's focus window
    // The names of the keys the focus window got since the last call, comma separated.
    std::string keysReceived();
    // What a window manager with click to focus does as a button goes down in the window: the
    // X input focus goes to the top-level, stamped with the server's time, and the host is asked
    // to take it (WM_TAKE_FOCUS with that time). Until the host serves the request, the focus
    // rests on the top-level, which holds the plug-in's window: keys typed over the plug-in go
    // to the plug-in. A focus change made meanwhile wins over the request.
    void clickToFocus();
    // One turn of the host's loop: what is queued for it is served.
    void serve();

private:
    struct Connection;
    std::unique_ptr<Connection> x;
    std::string keys;
};
} // namespace halvane2test
