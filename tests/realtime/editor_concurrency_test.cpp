// The editor on the message thread while the audio thread processes and a host automates from a
// thread of its own. Meant for ThreadSanitizer: parameter notifications reach the editor on those
// threads, and its timer takes the meter peaks the audio thread raises. Also a host that releases
// the processor on its own thread while the editor is open.
#include "EngineTestSupport.h"
#include "Halvane2AudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace enginetest;

TEST (Concurrency, EditorTicksBesideTheAudioThreadAndHostAutomation)
{
    Halvane2AudioProcessor p;
    prepare (p, 48000.0, 256);
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    auto& e = dynamic_cast<Halvane2AudioProcessorEditor&> (*editor);

    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        auto block = noise (2, 256, 0.5f);
        juce::MidiBuffer midi;
        for (int i = 0; i < 2000; ++i)
        {
            auto copy = block;
            p.processBlock (copy, midi);
        }
        stop = true;
    });
    std::thread hostAutomation ([&] {
        juce::Random r (3);
        while (! stop)
            p.getTaggedParameter (r.nextInt (kNumParameters))->setValueNotifyingHost (r.nextFloat());
    });

    // This thread is the message thread: ticks, and the sliders they move.
    int ticks = 0;
    while (! stop)
    {
        e.timerCallback();
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        ++ticks;
    }
    audio.join();
    hostAutomation.join();

    EXPECT_GT (ticks, 0);
    EXPECT_GE (e.meterLevelLeft, 0.0f);
    EXPECT_LE (e.meterLevelLeft, 1.0f);
}
TEST (Concurrency, ProcessorReleasedOnAHostThreadWhileItsEditorTicksAndPaints)
{
    // A host that releases the plug-in on a thread of its own with the editor still open: the
    // editor's real timer and its paint run on this thread meanwhile, and go on after.
    auto p = std::make_unique<Halvane2AudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
    auto& e = dynamic_cast<Halvane2AudioProcessorEditor&> (*editor);

    std::atomic<bool> released { false };
    std::thread host ([&] {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        p.reset();
        released = true;
    });

    const auto pump = [&] {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        (void) e.createComponentSnapshot (e.getLocalBounds(), true, 0.25f);
    };
    while (! released)
        pump();
    const auto end = juce::Time::getMillisecondCounter() + 200;
    while (juce::Time::getMillisecondCounter() < end)
        pump();
    host.join();

    EXPECT_FALSE (e.isTimerRunning());
    editor.reset();
}
} // namespace
