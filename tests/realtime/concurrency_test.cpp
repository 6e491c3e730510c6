// One thread processes blocks while others change parameters the way hosts, the editor and state
// restores do. Meant for ThreadSanitizer: the assertions only check that the engine stays sound.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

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
            // The host's bypass switched every few blocks, while restores ask for jumps.
            auto copy = block;
            if ((i / 7) % 2 == 1)
                p.processBlockBypassed (copy, midi);
            else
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

// Hosts that prepare plug-ins in parallel: two instances at two rates, released and prepared again
// on two threads at once, round after round. What reads the process-wide rate back (the LFO
// increments, the smoother coefficients) must be each instance's own, so that each sounds bit for
// bit as when it went through the same rounds alone.
TEST (Concurrency, TwoInstancesPreparingAtOnceEachSoundAsAlone)
{
#if defined(__SANITIZE_THREAD__)
    constexpr int rounds = 16; // ThreadSanitizer makes each preparation far slower
#else
    constexpr int rounds = 50;
#endif
    constexpr int block = 64;
    const double rates[2] = { 44100.0, 192000.0 };
    const double detours[2] = { 48000.0, 96000.0 }; // so that every round prepares anew
    const auto input = noise (2, block, 0.5f, 5);

    // Both threads start each preparation together, so that they overlap in every round.
    struct
    {
        std::atomic<int> arrived { 0 }, generation { 0 };
        bool active = false;
        void wait()
        {
            if (! active)
                return;
            const int g = generation.load();
            if (arrived.fetch_add (1) == 1)
            {
                arrived = 0;
                generation.fetch_add (1);
            }
            else
            {
                while (generation.load() == g)
                    std::this_thread::yield();
            }
        }
    } together;

    // Released, prepared elsewhere and back, then one block, which fades the gains in from 0.
    const auto round = [&] (Halvane2AudioProcessor& p, int i) {
        p.releaseResources();
        together.wait();
        prepare (p, detours[i], block);
        together.wait();
        prepare (p, rates[i], block);
        auto out = input;
        juce::MidiBuffer midi;
        p.processBlock (out, midi);
        return out;
    };

    std::vector<juce::AudioBuffer<float>> alone[2], side[2];
    for (int i = 0; i < 2; ++i)
    {
        Halvane2AudioProcessor p;
        for (int r = 0; r < rounds; ++r)
            alone[i].push_back (round (p, i));
    }

    Halvane2AudioProcessor both[2];
    together.active = true;
    const auto work = [&] (int i) {
        for (int r = 0; r < rounds; ++r)
            side[i].push_back (round (both[i], i));
    };
    std::thread first (work, 0), second (work, 1);
    first.join();
    second.join();

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (juce::String (rates[i]) + " Hz");
        int differing = 0;
        for (int r = 0; r < rounds; ++r)
            for (int ch = 0; ch < 2; ++ch)
                if (std::memcmp (side[i][(size_t) r].getReadPointer (ch), alone[i][(size_t) r].getReadPointer (ch), sizeof (float) * block) != 0)
                {
                    ++differing;
                    break;
                }
        EXPECT_EQ (differing, 0) << "of " << rounds << " rounds";
    }
}
} // namespace

// A host saves the state on a worker thread (autosave, undo) while the user restores one of two
// states on another and the presets browser copies and pastes on a third. Every state saved is
// one whole state of the two: its name whole, and the Size that came with that name.
TEST (Concurrency, StateSavedWhileAnotherIsRestoredIsOneWholeState)
{
#if defined(__SANITIZE_THREAD__)
    constexpr int rounds = 300;
#else
    constexpr int rounds = 2000;
#endif
    struct Whole
    {
        juce::String name;
        float size;
        juce::MemoryBlock state;
    };
    Whole wholes[2] { { juce::String::repeatedString ("A", 200), 0.125f, {} }, { juce::String::repeatedString ("B", 300), 0.875f, {} } };
    for (auto& w : wholes)
    {
        Halvane2AudioProcessor source;
        source.setPresetName (w.name);
        source.getTaggedParameter (kSize)->setValue (w.size);
        source.getStateInformation (w.state);
    }

    Halvane2AudioProcessor p;
    prepare (p, 48000.0, 256);
    p.setStateInformation (wholes[0].state.getData(), (int) wholes[0].state.getSize());
    std::atomic<bool> stop { false };
    std::atomic<int> broken { 0 };

    std::thread audio ([&] {
        auto block = noise (2, 256, 0.5f);
        juce::MidiBuffer midi;
        while (! stop)
        {
            auto copy = block;
            p.processBlock (copy, midi);
        }
    });

    std::thread restore ([&] {
        for (int i = 0; ! stop; ++i)
            p.setStateInformation (wholes[i & 1].state.getData(), (int) wholes[i & 1].state.getSize());
    });

    std::thread browser ([&] {
        juce::String text;
        while (! stop)
        {
            p.presetToText (text);
            p.presetFromText (text);
        }
    });

    for (int r = 0; r < rounds; ++r)
    {
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        const auto* named = xml != nullptr ? xml->getChildByName ("PluginState") : nullptr;
        const auto name = named != nullptr ? named->getStringAttribute ("PresetName") : juce::String();
        float size = -1.0f;
        if (xml != nullptr)
            for (auto* param : xml->getChildWithTagNameIterator ("Param"))
                if (param->getIntAttribute ("Index") == kSize)
                    size = (float) param->getDoubleAttribute ("Value");

        const bool whole = (name == wholes[0].name && size == wholes[0].size) || (name == wholes[1].name && size == wholes[1].size);
        if (! whole && broken++ < 3)
            ADD_FAILURE() << "round " << r << ": a state named " << name.length() << " characters from " << name.substring (0, 1)
                          << " with Size " << size;
    }

    stop = true;
    for (auto* t : { &audio, &restore, &browser })
        t->join();
    EXPECT_EQ (broken.load(), 0);
}
