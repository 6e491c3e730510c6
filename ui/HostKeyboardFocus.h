#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Leaves the keyboard with the host. JUCE's X11 layer moves the X input focus to the window it
// was clicked in on every button press, and keeps it: keys then reach the plug-in's window, which
// has no use for them, and a host such as Ardour never sees its space or Return again. While an
// editor holds one of these, a window of this library takes the X input focus only while an
// editable text field shows in it, and hands the focus back to the window it came from once no
// field takes the keys any more (the field hidden, or the editor closing). A host's top-level
// that takes the focus by WM_TAKE_FOCUS is also asked to, as a window manager asks it, so that
// the host moves the focus on to where it takes keys. Does nothing outside Linux and BSD.
class HostKeyboardFocus : private juce::FocusChangeListener
{
public:
    // Message thread; the editor outlives this object.
    explicit HostKeyboardFocus (juce::Component& editor);
    ~HostKeyboardFocus() override;

    // Gives the X input focus back to the window it came from if it is in one of this library's
    // windows and no text field there takes keys.
    static void handBackUnlessTyping();

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component& editor;

    JUCE_DECLARE_NON_COPYABLE (HostKeyboardFocus)
};
