#include "LinuxEditorAttachment.h"

// JUCE declares its X11 function table only with the X headers included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
namespace
{
// JUCE's own entry of the table; only the editor's thread reads or writes either.
juce::X11Symbols::XReparentWindow reparent = nullptr;

// XReparentWindow, except for a window that already is the parent's child at that place.
void reparentUnlessThere (::Display* display, ::Window window, ::Window parent, int x, int y)
{
    auto* x11 = juce::X11Symbols::getInstance();
    ::Window root = 0, current = 0, *children = nullptr;
    unsigned int count = 0;
    if (x11->xQueryTree (display, window, &root, &current, &children, &count) != 0)
    {
        if (children != nullptr)
            x11->xFree (children);
        XWindowAttributes attributes {};
        if (current == parent && x11->xGetWindowAttributes (display, window, &attributes) != 0
            && attributes.x == x && attributes.y == y)
            return;
    }
    reparent (display, window, parent, x, y);
}
} // namespace

void LinuxEditorAttachment::install()
{
    // The table is filled when JUCE connects to the X server; an entry taken before would be
    // JUCE's placeholder.
    if (juce::XWindowSystem::getInstanceWithoutCreating() == nullptr)
        return;
    auto* x11 = juce::X11Symbols::getInstance();
    if (x11->xReparentWindow == reparentUnlessThere)
        return;
    reparent = x11->xReparentWindow;
    x11->xReparentWindow = reparentUnlessThere;
}
#else
void LinuxEditorAttachment::install() {}
#endif
