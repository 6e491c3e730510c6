// JUCE declares its X11 function table only with the X headers included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostKeyboardFocus.h"

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD
namespace
{
// JUCE's own entry of the table, and the window the focus came from when a text field took it.
// Only the message thread reads or writes them.
juce::X11Symbols::XSetInputFocus setInputFocus = nullptr;
::Window focusCameFrom = 0;

juce::ComponentPeer* peerOfWindow (::Window window)
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            if ((::Window) (juce::pointer_sized_uint) peer->getNativeHandle() == window)
                return peer;
    return nullptr;
}

bool showsEditableText (juce::Component& c)
{
    if (! c.isVisible())
        return false;
    if (auto* field = dynamic_cast<juce::TextEditor*> (&c))
        if (field->isEnabled() && ! field->isReadOnly())
            return true;
    for (auto* child : c.getChildren())
        if (showsEditableText (*child))
            return true;
    return false;
}

bool takesKeys (juce::ComponentPeer& peer) { return peer.getComponent().isShowing() && showsEditableText (peer.getComponent()); }

::Window inputFocus (::Display* display)
{
    ::Window focused = 0;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);
    return focused;
}

// XSetInputFocus, refused for a window of ours in which nothing takes keys. For one that does,
// the window that had the focus is kept, to be given it back.
void setInputFocusWhenTyping (::Display* display, ::Window window, int revertTo, ::Time time)
{
    if (auto* peer = peerOfWindow (window))
    {
        if (! takesKeys (*peer))
            return;
        const auto from = inputFocus (display);
        if (from != window && from != None && from != PointerRoot && peerOfWindow (from) == nullptr)
            focusCameFrom = from;
    }
    setInputFocus (display, window, revertTo, time);
}

// The host's window may be gone by now. JUCE traps no X errors inside a plug-in, and the host's
// handler may end the process on one, so the request is made under a handler that ignores them.
int ignoreXError (::Display*, XErrorEvent*) { return 0; }

// A top-level window that takes part in WM_TAKE_FOCUS keeps its keys in a window of its own
// choosing (GTK: a small child of it). A window manager focusing it on a click sets the focus
// on the top-level and asks it to move the focus on; a click into the plug-in can be handled in
// between (JUCE's VST3 client reads its X events as soon as they come in, the VST2 client only
// when the host idles it), and then the top-level is what the focus came from. Left there, the
// focus sends every key typed over the plug-in to the plug-in, whose window lies inside it.
// JUCE's own atom table holds None for a name that no client had made when JUCE connected.
Atom takeFocusAtom (::Display* display) { return juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_TAKE_FOCUS"); }

bool takesFocusWhenAsked (::Display* display, ::Window window)
{
    const auto takeFocus = takeFocusAtom (display);
    if (takeFocus == None)
        return false;
    juce::XWindowSystemUtilities::GetXProperty protocols (display, window, juce::XWindowSystem::getInstance()->getAtoms().protocols,
                                                         0, 16, false, XA_ATOM);
    if (! protocols.success || protocols.actualFormat != 32)
        return false;
    const auto* listed = reinterpret_cast<const unsigned long*> (protocols.data);
    return std::find (listed, listed + protocols.numItems, takeFocus) != listed + protocols.numItems;
}

// Asks as the window manager does; the host puts the focus where it takes keys.
void askToTakeFocus (::Display* display, ::Window window)
{
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = juce::XWindowSystem::getInstance()->getAtoms().protocols;
    request.xclient.format = 32;
    request.xclient.data.l[0] = (long) takeFocusAtom (display);
    request.xclient.data.l[1] = CurrentTime;
    juce::X11Symbols::getInstance()->xSendEvent (display, window, False, NoEventMask, &request);
}

void giveFocusTo (::Display* display, ::Window window)
{
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    x11->xSync (display, False);
    const auto previous = x11->xSetErrorHandler (ignoreXError);
    setInputFocus (display, window, RevertToParent, CurrentTime);
    if (takesFocusWhenAsked (display, window))
        askToTakeFocus (display, window);
    x11->xSync (display, False);
    x11->xSetErrorHandler (previous);
}

::Display* display()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

void install()
{
    // The table is filled when JUCE connects to the X server; an entry taken before would be
    // JUCE's placeholder.
    if (display() == nullptr)
        return;
    auto* x11 = juce::X11Symbols::getInstance();
    if (x11->xSetInputFocus == setInputFocusWhenTyping)
        return;
    setInputFocus = x11->xSetInputFocus;
    x11->xSetInputFocus = setInputFocusWhenTyping;
}
} // namespace

HostKeyboardFocus::HostKeyboardFocus (juce::Component& e) : editor (e)
{
    juce::XWindowSystem::getInstance(); // connects to the X server, as the editor's window will
    install();
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

HostKeyboardFocus::~HostKeyboardFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    // The editor is closing: its field takes no more keys, whatever it still shows.
    auto* d = display();
    auto* peer = editor.getPeer();
    if (d != nullptr && setInputFocus != nullptr && peer != nullptr && focusCameFrom != 0
        && inputFocus (d) == (::Window) (juce::pointer_sized_uint) peer->getNativeHandle())
    {
        giveFocusTo (d, focusCameFrom);
        focusCameFrom = 0;
    }
}

void HostKeyboardFocus::globalFocusChanged (juce::Component*) { handBackUnlessTyping(); }

void HostKeyboardFocus::handBackUnlessTyping()
{
    auto* d = display();
    if (d == nullptr || setInputFocus == nullptr || focusCameFrom == 0)
        return;
    auto* peer = peerOfWindow (inputFocus (d));
    if (peer == nullptr || takesKeys (*peer))
        return;
    giveFocusTo (d, focusCameFrom);
    focusCameFrom = 0;
}
#else
HostKeyboardFocus::HostKeyboardFocus (juce::Component& e) : editor (e) {}
HostKeyboardFocus::~HostKeyboardFocus() = default;
void HostKeyboardFocus::globalFocusChanged (juce::Component*) {}
void HostKeyboardFocus::handBackUnlessTyping() {}
#endif
