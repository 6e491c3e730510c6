#pragma once

// An editor on a real desktop window, the message loop run by hand, and pictures of it.
#include "Halvane2AudioProcessor.h"
#include "Halvane2AudioProcessorEditor.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace juce
{
// JUCE's own step of the message loop (juce_events, for each platform).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace halvane2test
{
// Runs the message loop for up to ms milliseconds, or until done says so.
inline void runMessageLoop (int ms, const std::function<bool()>& done = [] { return false; })
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! done() && juce::Time::getMillisecondCounter() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        juce::Thread::sleep (1);
    }
}

// Counts every parameterChanged call the processor gets after construction.
class CountingProcessor : public Halvane2AudioProcessor
{
public:
    void parameterChanged (int tag) override
    {
        ++changes[tag];
        Halvane2AudioProcessor::parameterChanged (tag);
    }
    std::map<int, int> changes;
};

class EditorTest : public ::testing::Test
{
protected:
    void TearDown() override { closeEditor(); }

    // Builds the editor as a host does and puts it on the desktop.
    Halvane2AudioProcessorEditor& openEditor()
    {
        closeEditor();
        editor.reset (dynamic_cast<Halvane2AudioProcessorEditor*> (processor.createEditor()));
        EXPECT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        return *editor;
    }

    void closeEditor()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
    }

    // The first tick and the slider notifications it sends.
    void settle()
    {
        editor->timerCallback();
        runMessageLoop (30);
    }

    juce::Component* child (int id) { return editor->findChildWithID (juce::String (id)); }

    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    static void savePicture (const juce::Image& image, const juce::String& name)
    {
        const auto dir = juce::File (HALVANE2_PICTURES_DIR);
        dir.createDirectory();
        auto file = dir.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    CountingProcessor processor;
    std::unique_ptr<Halvane2AudioProcessorEditor> editor;
};

// A lit LED is the accent red at its centre; an unlit one is a dim grey.
inline bool isLit (const juce::Image& image, float x, float y, float size)
{
    const auto c = image.getPixelAt ((int) (x + size / 2), (int) (y + size / 2));
    return c.getRed() > 120 && c.getGreen() < 60 && c.getBlue() < 60;
}
} // namespace halvane2test
