// One thread processes blocks while others change parameters the way hosts, the editor and state
// restores do. Meant for ThreadSanitizer: the assertions only check that the engine stays sound.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace enginetest;

TEST (Concurrency, ParameterChangesAndStateRestoresBesideTheAudioThread)
{
    Halvane2AudioProcessor p;
    prepare (p, 48000.0, 256);

    juce::MemoryBlock state;
    p.getStateInformation (state);

    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };

    std::thread audio ([&] {
        auto block = noise (2, 256, 0.5f);
        juce::MidiBuffer midi;
        for (int i = 0; i < 3000; ++i)
        {
            auto copy = block;
            p.processBlock (copy, midi);
            finite = finite && std::isfinite (copy.getSample (0, 100)) && std::isfinite (copy.getSample (1, 200));
        }
        stop = true;
    });

    std::thread hostAutomation ([&] {
        juce::Random r (1);
        while (! stop)
            p.getTaggedParameter (r.nextInt (kNumParameters))->setValue (r.nextFloat());
    });

    std::thread editor ([&] {
        juce::Random r (2);
        while (! stop)
        {
            p.setTaggedParameterNotifyingHost (r.nextInt (kNumParameters), r.nextFloat());
            p.peakLevelLeft.exchange (0.0f);
            p.peakLevelRight.exchange (0.0f);
        }
    });

    std::thread stateRestore ([&] {
        while (! stop)
        {
            p.setStateInformation (state.getData(), (int) state.getSize());
            std::this_thread::yield();
        }
    });

    for (auto* t : { &audio, &hostAutomation, &editor, &stateRestore })
        t->join();

    EXPECT_TRUE (finite.load());
}
} // namespace
