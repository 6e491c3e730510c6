#pragma once

// How JUCE's VST2 editor joins the host's window on Linux. JUCE creates its window as a child of
// the host's window and then reparents it to that same window anyway. The second step does
// nothing for the window but sends the host a ReparentNotify, and Ardour keeps the window it names
// after the editor closes: on the next open it moves that destroyed window, and the X error that
// follows can end Ardour. Leaving a window that already is where it is asked to be sends no
// event, so the host learns no window of ours to keep.
class LinuxEditorAttachment
{
public:
    // Call on the editor's thread before JUCE opens an editor; idempotent. Does nothing outside
    // Linux and BSD, or before JUCE has connected to the X server.
    static void install();
};
