#pragma once

// Under a bare X server (Xvfb without a window manager) the atoms a window manager would create
// do not exist, and JUCE then asks the server about atom 0 when a window opens, which ends the
// process with an X error. Creating them first lets windows open in tests and in the hosts that
// tests start while this process runs.
#if defined(__linux__)
#include <dlfcn.h>

#include <cstdio>
#include <initializer_list>

namespace halvane2test
{
// JUCE installs an X error handler only in stand-alone applications; in a plug-in or a test Xlib's
// default one ends the process on any error. Tests share one X server, so a window of another
// test can vanish while JUCE asks about it (the window under the pointer): that is reported, not
// fatal.
// Xlib's XErrorEvent, field for field (its header's macros would clash with JUCE's names).
struct XErrorEventFields
{
    int type;
    void* display;
    unsigned long resourceid;
    unsigned long serial;
    unsigned char error_code, request_code, minor_code;
};

inline int reportXError (void*, XErrorEventFields* event)
{
    std::fprintf (stderr, "X error %d on request %d for resource 0x%lx (ignored)\n", (int) event->error_code,
                  (int) event->request_code, (unsigned long) event->resourceid);
    return 0;
}

inline void createWindowManagerAtoms()
{
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    using ErrorHandler = int (*) (void*, XErrorEventFields*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    if (auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
        setErrorHandler (reportXError);

    if (openDisplay != nullptr && internAtom != nullptr)
        if (void* display = openDisplay (nullptr))
        {
            for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                      "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                      "_NET_WM_WINDOW_TYPE_COMBO", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_ALLOWED_ACTIONS",
                                      "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS",
                                      "KWM_WIN_DECORATION" })
                internAtom (display, name, 0);
            // The connection stays open for the life of the process: when its last client leaves,
            // the X server resets and forgets every atom created since it started.
        }
}
} // namespace halvane2test
#else
namespace halvane2test
{
inline void createWindowManagerAtoms() {}
} // namespace halvane2test
#endif
