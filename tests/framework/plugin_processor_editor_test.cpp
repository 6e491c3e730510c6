#include "PluginProcessorEditor.h"
#include "PoisonedAfterDestruction.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace juce
{
// JUCE's own step of the message loop (defined in juce_events for each platform).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Records, in order, "r<index>" for each refresh, "scan" for each scan and "tick" for each tick.
class RecordingEditor : public zel::PluginProcessorEditor
{
public:
    using zel::PluginProcessorEditor::PluginProcessorEditor;

    void refreshParameter (int index) override
    {
        events.push_back ("r" + std::to_string (index));
        if (onRefresh)
            onRefresh (index);
    }
    void refreshChangedParameters() override
    {
        events.push_back ("scan");
        zel::PluginProcessorEditor::refreshChangedParameters();
    }
    void timerTick() override { events.push_back ("tick"); }

    std::vector<std::string> takeEvents() { return std::exchange (events, {}); }

    std::vector<std::string> events;
    std::function<void (int)> onRefresh;
};

struct ProcessorWithParameters : TestProcessor
{
    explicit ProcessorWithParameters (int count)
    {
        for (int tag = 0; tag < count; ++tag)
            addTaggedParameter (new zel::FloatParameter (this, tag, "P" + juce::String (tag), 0.0f, 1.0f, 0.0f));
    }

    // A host's automation: the value lands through setValueNotifyingHost, which tells the listeners.
    void change (int tag, float value) { getTaggedParameter (tag)->setValueNotifyingHost (value); }
};

// Runs the message loop for up to ms milliseconds, or until done says so.
void runMessageLoop (int ms, std::function<bool()> done = [] { return false; })
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end && ! done())
    {
        juce::dispatchNextMessageOnSystemQueue (true);
        juce::Thread::sleep (2);
    }
}

std::vector<std::string> refreshesOf (std::initializer_list<int> indices)
{
    std::vector<std::string> e { "scan" };
    for (int i : indices)
        e.push_back ("r" + std::to_string (i));
    e.push_back ("tick");
    return e;
}

TEST (PluginProcessorEditor, FirstTickRefreshesEveryIndexInOrderAndLaterTicksOnlyTick)
{
    ProcessorWithParameters p (11);
    RecordingEditor editor (p);

    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 40);
    EXPECT_TRUE (editor.events.empty()); // nothing happens before the first tick

    editor.timerCallback();
    EXPECT_EQ (editor.takeEvents(), refreshesOf ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));

    editor.timerCallback();
    EXPECT_EQ (editor.takeEvents(), std::vector<std::string> { "tick" });
}

TEST (PluginProcessorEditor, ManyChangesBetweenTicksGiveOneRefreshEachInAscendingOrder)
{
    ProcessorWithParameters p (11);
    RecordingEditor editor (p);
    editor.timerCallback();
    editor.takeEvents();

    for (int i = 0; i < 100; ++i)
        p.change (5, (float) i / 100.0f);
    p.change (2, 0.5f);
    p.change (10, 0.5f);
    editor.timerCallback();
    EXPECT_EQ (editor.takeEvents(), refreshesOf ({ 2, 5, 10 }));
}

TEST (PluginProcessorEditor, ChangeDuringItsOwnRefreshIsRefreshedOnTheNextTick)
{
    ProcessorWithParameters p (4);
    RecordingEditor editor (p);
    editor.timerCallback();
    editor.takeEvents();

    bool changedOnce = false;
    editor.onRefresh = [&] (int index)
    {
        if (index == 3 && ! std::exchange (changedOnce, true))
            p.change (3, 0.9f);
        if (index == 3)
            p.change (1, 0.9f); // an index the scan has already passed
    };
    p.change (3, 0.2f);
    editor.timerCallback();
    EXPECT_EQ (editor.takeEvents(), refreshesOf ({ 3 }));
    editor.timerCallback();
    EXPECT_EQ (editor.takeEvents(), refreshesOf ({ 1, 3 }));
    editor.timerCallback();
    EXPECT_EQ (editor.takeEvents(), refreshesOf ({ 1 }));
}

TEST (PluginProcessorEditor, IndicesWithoutAFlagAreIgnored)
{
    ProcessorWithParameters p (3);
    RecordingEditor editor (p);
    editor.timerCallback();
    editor.takeEvents();

    for (int index : { -1, 3, 1000, std::numeric_limits<int>::min() })
        editor.markParameterChanged (index);
    editor.timerCallback();
    EXPECT_EQ (editor.takeEvents(), std::vector<std::string> { "tick" });

    // A parameter added after the editor was built has no flag and is never refreshed.
    p.addTaggedParameter (new zel::FloatParameter (&p, 3, "late", 0.0f, 1.0f, 0.0f));
    p.change (3, 0.5f);
    p.change (0, 0.5f);
    editor.timerCallback();
    EXPECT_EQ (editor.takeEvents(), refreshesOf ({ 0 }));
}

TEST (PluginProcessorEditor, ChangesFromOtherThreadsReachTheNextTick)
{
    ProcessorWithParameters p (11);
    RecordingEditor editor (p);
    editor.timerCallback();
    editor.takeEvents();

    std::thread audio ([&]
    {
        for (int i = 0; i < 2000; ++i)
            p.change (i % 2 == 0 ? 7 : 0, (float) (i % 10) / 10.0f);
    });
    // Ticks while the other thread changes values: each refresh is one of the two indices.
    for (int i = 0; i < 50; ++i)
        editor.timerCallback();
    audio.join();
    editor.timerCallback();

    for (auto& e : editor.events)
        EXPECT_TRUE (e == "scan" || e == "tick" || e == "r0" || e == "r7") << e;
    editor.takeEvents();
    p.change (7, 0.0f);
    editor.timerCallback();
    EXPECT_EQ (editor.takeEvents(), refreshesOf ({ 7 }));
}

TEST (PluginProcessorEditor, TheRealTimerDrivesTheTicks)
{
    ProcessorWithParameters p (2);
    RecordingEditor editor (p);

    runMessageLoop (220, [&] { return editor.events.size() >= 5; });

    ASSERT_GE (editor.events.size(), 4u);
    EXPECT_EQ (std::vector<std::string> (editor.events.begin(), editor.events.begin() + 4),
               (std::vector<std::string> { "scan", "r0", "r1", "tick" }));
}

TEST (PluginProcessorEditor, NoNotificationReachesADestroyedEditor)
{
    ProcessorWithParameters p (2);
    // The editor lives in storage that is scrubbed after its destructor: a notification still
    // delivered to it would call through a wiped vtable and crash.
    alignas (RecordingEditor) unsigned char storage[sizeof (RecordingEditor)];
    auto* editor = new (storage) RecordingEditor (p);
    editor->timerCallback();
    editor->~RecordingEditor();
    std::fill (std::begin (storage), std::end (storage), (unsigned char) 0xff);

    p.change (0, 0.3f);
    p.change (1, 0.7f);
    runMessageLoop (120); // a timer still running would fire into the wiped storage
    SUCCEED();
}
// Holds the thread that notifies inside one notification of parameter 0 (a value or a gesture),
// on the parameter's list and on the processor's, registered after the editor so JUCE's walk meets
// it before it meets the editor.
struct HoldingListener : juce::AudioProcessorParameter::Listener, juce::AudioProcessorListener
{
    explicit HoldingListener (bool holdGestures) : gestures (holdGestures) {}

    void parameterValueChanged (int index, float) override { if (! gestures) hold (index); }
    void parameterGestureChanged (int index, bool) override { if (gestures) hold (index); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { if (! gestures) hold (index); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { if (gestures) hold (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Once the editor has begun to go: waits until its destructor has returned, or 300 ms, and
    // notes which came first.
    void hold (int index)
    {
        if (index != 0 || std::exchange (held, true))
            return;
        inside = true;
        while (! editorGoing)
            std::this_thread::yield();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
        while (! editorGone && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        goneWhileHeld = editorGone.load();
    }

    const bool gestures;
    bool held = false;
    std::atomic<bool> inside { false }, editorGoing { false }, editorGone { false }, goneWhileHeld { false };
};

struct EditorThatSaysWhenItGoes : RecordingEditor
{
    EditorThatSaysWhenItGoes (juce::AudioProcessor& p, std::atomic<bool>& goingFlag) : RecordingEditor (p), going (goingFlag) {}
    ~EditorThatSaysWhenItGoes() override { going = true; }
    std::atomic<bool>& going;
};

TEST (PluginProcessorEditor, ItsDestructorWaitsForANotificationUnderWayOnAnotherThread)
{
    // JUCE reads a listener from its list and calls it with nothing in between, so a notification
    // can be on its way into an editor that the message thread is deleting. The window is held
    // open here: another thread is inside a notification of parameter 0 that has not reached the
    // editor yet when the editor begins to go. The editor may be gone only once that walk is over.
    for (const bool gestures : { false, true })
    {
        SCOPED_TRACE (gestures ? "gesture" : "value");
        ProcessorWithParameters p (2);
        HoldingListener holder (gestures);
        PoisonedAfterDestruction<EditorThatSaysWhenItGoes> editor (p, holder.editorGoing);
        (*editor).timerCallback();
        p.getParameters()[0]->addListener (&holder);
        p.addListener (&holder);

        std::thread audio ([&]
        {
            if (gestures)
                p.getTaggedParameter (0)->beginChangeGesture();
            else
                p.change (0, 0.3f);
        });
        while (! holder.inside)
            std::this_thread::yield();

        editor.destroyAndPoison(); // whatever reaches the editor after this crashes
        holder.editorGone = true;
        audio.join();

        EXPECT_FALSE (holder.goneWhileHeld) << "the editor was deleted while a notification was on its way to it";
        p.removeListener (&holder);
        p.getParameters()[0]->removeListener (&holder);
        if (gestures)
            p.getTaggedParameter (0)->endChangeGesture();
    }
}

// A processor whose editor is made as a host's wrapper makes it, so the processor knows it.
struct ProcessorWithEditor : ProcessorWithParameters
{
    ProcessorWithEditor() : ProcessorWithParameters (3) {}
    juce::AudioProcessorEditor* createEditor() override
    {
        auto* editor = new RecordingEditor (*this);
        editor->setSize (100, 100);
        return editor;
    }
    bool hasEditor() const override { return true; }
};

TEST (PluginProcessorEditor, AProcessorDestroyedUnderItsOpenEditorIsNeverReadAgain)
{
    // The processor's bytes turn to garbage once it is destroyed: a tick, a scan or the editor's
    // destructor that still reached it would read the garbage or crash on it.
    auto processor = std::make_unique<PoisonedAfterDestruction<ProcessorWithEditor>>();
    std::unique_ptr<RecordingEditor> editor (dynamic_cast<RecordingEditor*> ((*processor)->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->timerCallback();
    editor->takeEvents();

    (*processor)->change (1, 0.5f); // a change the next tick would refresh
    processor->destroyAndPoison();

    EXPECT_FALSE (editor->isTimerRunning());
    runMessageLoop (150);
    EXPECT_EQ (editor->takeEvents(), std::vector<std::string> {});
    editor.reset();
}
} // namespace
