#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>

// The host's editor command: a plug-in's editor in a real top-level window at the screen's top
// left, stepped through stages, each reported on a line of its own.
namespace halvane2host
{

struct EditorSessionOptions
{
    // Host-side resizes, in order (the window the host embeds the editor in gets this size and
    // the format negotiates the editor's size from it).
    juce::Array<juce::Rectangle<int>> sizes;
    // ID=normalised values the host sets while the editor shows, as automation does.
    juce::StringArray automation;
    double holdSeconds = 0.5;
    bool reopen = false;
    // Run at the end of each stage, with {stage}, {width} and {height} replaced: an outside tool
    // that takes a picture of the screen (the host itself draws nothing and grabs nothing).
    juce::String shotCommand;
    // After each stage (and its shot), the editor stays up until this file exists; the host then
    // deletes it and goes on. An outside tool takes its picture in between, on its own time.
    juce::File goOnFile;
};

// Reads "WxH" (e.g. 1200x400).
bool parseSize (const juce::String& text, juce::Rectangle<int>& size);

// Returns 0 when every stage ran, 1 when the plug-in has no editor or a go-on file never came.
int runEditorSession (juce::AudioPluginInstance& plugin, const EditorSessionOptions& options, std::ostream& out);

// One step of the message loop for the given time, so the window and the plug-in can draw.
void runMessageLoopFor (double seconds);

} // namespace halvane2host
