#include "EditorSession.h"

#include "PluginHost.h"

#include <iostream>

namespace juce
{
// JUCE's own step of the message loop (juce_events, for each platform).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace halvane2host
{
namespace
{
// The top-level window: holds the host-side editor and follows its size, whoever changes it.
class EditorWindow final : public juce::Component,
                           private juce::ComponentListener
{
public:
    explicit EditorWindow (juce::AudioProcessorEditor* ownedEditor) : editor (ownedEditor)
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        editor->addComponentListener (this);
        setBounds (0, 0, juce::jmax (1, editor->getWidth()), juce::jmax (1, editor->getHeight()));
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
    }

    ~EditorWindow() override
    {
        editor->removeComponentListener (this);
        // The plug-in's view goes before the window it lives in: taking the window off the
        // screen first would destroy the plug-in's child window under it.
        editor.reset();
        removeFromDesktop();
    }

    juce::AudioProcessorEditor& getEditor() { return *editor; }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
    {
        if (wasResized)
            setSize (c.getWidth(), c.getHeight());
    }
    using juce::ComponentListener::componentMovedOrResized;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

std::unique_ptr<EditorWindow> openWindow (juce::AudioPluginInstance& plugin)
{
    if (! plugin.hasEditor())
        return {};
    auto* editor = plugin.createEditorIfNeeded();
    if (editor == nullptr)
        return {};
    return std::make_unique<EditorWindow> (editor);
}

void runShot (const juce::String& command, const juce::String& stage, juce::Component& window, std::ostream& out)
{
    if (command.isEmpty())
        return;

    const auto line = command.replace ("{stage}", stage)
                          .replace ("{width}", juce::String (window.getWidth()))
                          .replace ("{height}", juce::String (window.getHeight()));
    juce::ChildProcess process;
    if (! process.start (line, 0) || ! process.waitForProcessToFinish (30000) || process.getExitCode() != 0)
        out << "  shot command failed: " << line << "\n";
}

// Serves the window until the file shows up; false when it does not within a minute.
bool waitForFile (const juce::File& file)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (! file.exists())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        runMessageLoopFor (0.02);
    }
    file.deleteFile();
    return true;
}

void report (const juce::String& stage, EditorWindow& window, std::ostream& out)
{
    auto& editor = window.getEditor();
    out << "stage " << stage << ": editor " << editor.getWidth() << "x" << editor.getHeight() << "\n";
    out.flush();
}
} // namespace

bool parseSize (const juce::String& text, juce::Rectangle<int>& size)
{
    const auto w = text.upToFirstOccurrenceOf ("x", false, true);
    const auto h = text.fromFirstOccurrenceOf ("x", false, true);
    if (! w.containsOnly ("0123456789") || ! h.containsOnly ("0123456789") || w.isEmpty() || h.isEmpty())
        return false;
    size = { w.getIntValue(), h.getIntValue() };
    return size.getWidth() > 0 && size.getHeight() > 0;
}

void runMessageLoopFor (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        juce::Thread::sleep (5);
    }
}

int runEditorSession (juce::AudioPluginInstance& plugin, const EditorSessionOptions& options, std::ostream& out)
{
    auto window = openWindow (plugin);
    if (window == nullptr)
    {
        std::cerr << plugin.getName() << " has no editor\n";
        return 1;
    }

    bool waited = true;
    const auto hold = [&] (const juce::String& stage)
    {
        runMessageLoopFor (options.holdSeconds);
        report (stage, *window, out);
        runShot (options.shotCommand, stage, *window, out);
        if (options.goOnFile != juce::File() && waited && ! (waited = waitForFile (options.goOnFile)))
            std::cerr << "no " << options.goOnFile.getFullPathName() << " after stage " << stage << "\n";
    };

    hold ("open");

    if (! options.automation.isEmpty())
    {
        for (auto& s : options.automation)
            setParameter (plugin, s.upToFirstOccurrenceOf ("=", false, false),
                          s.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
        hold ("automation");
        // What the host now holds: the editor shows a host's value and never writes it back.
        for (auto& s : options.automation)
            if (auto* p = findParameter (plugin, s.upToFirstOccurrenceOf ("=", false, false)))
                out << "  parameter " << s.upToFirstOccurrenceOf ("=", false, false) << ": " << p->getValue()
                    << " (" << p->getCurrentValueAsText() << ")\n";
    }

    for (auto& size : options.sizes)
    {
        // Through the format's own path: the host resizes the window the view lives in, and the
        // format asks the plug-in which size it takes (VST3: checkSizeConstraint, then onSize).
        window->getEditor().setSize (size.getWidth(), size.getHeight());
        hold ("size-" + juce::String (size.getWidth()) + "x" + juce::String (size.getHeight()));
    }

    if (options.reopen)
    {
        window.reset();
        runMessageLoopFor (options.holdSeconds);
        window = openWindow (plugin);
        if (window == nullptr)
        {
            std::cerr << plugin.getName() << " did not open its editor again\n";
            return 1;
        }
        hold ("reopen");
    }

    window.reset();
    runMessageLoopFor (0.1);
    out << "closed\n";
    return waited ? 0 : 1;
}

} // namespace halvane2host
