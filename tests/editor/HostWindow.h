#pragma once

#include <memory>
#include <string>

namespace halvane2test
{
// A host's plug-in window, on an X connection of its own as a host's toolkit has: a top-level
// window at the screen's origin, the socket window a plug-in's editor is attached to, and a small
// child window that holds the X input focus, where GTK keeps the focus of its windows. Keys that
// reach the host are the ones delivered to that child.
class HostWindow
{
public:
    HostWindow (int width, int height);
    ~HostWindow();

    void* socket() const; // the X window to attach an editor to
    void takeFocus();
    bool hasFocus() const; // the X input focus is on the host's focus window
    // The names of the keys the focus window got since the last call, comma separated.
    std::string keysReceived();

private:
    struct Connection;
    std::unique_ptr<Connection> x;
};
} // namespace halvane2test
