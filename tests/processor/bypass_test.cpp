// The host's bypass at the processor: every layout, blocks longer than prepared, a processor never
// prepared, and what a release or a restored state does to a switch.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace enginetest;

// Whether outputs a and b hold the same samples from `from` to `to` in the first `channels` channels.
bool sameFrom (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels, int from, int to)
{
    for (int ch = 0; ch < channels; ++ch)
        for (int i = from; i < to; ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}

TEST (ProcessorBypass, EveryLayoutAndBlockLengthGivesTheInputAndComesBackToTheReverb)
{
    // Bypassed for the blocks that start from 0.25 s to 0.5 s of 0.75 s of noise at 48 kHz: the
    // input after the 10 ms ramp, then the never-bypassed output after the next.
    const struct
    {
        int ins, outs;
        int prepared; // 0: never prepared
        int block;
    } cases[] = {
        { 2, 2, 512, 512 }, { 1, 2, 512, 512 }, { 1, 1, 512, 512 },   // as prepared
        { 2, 2, 64, 3000 }, { 1, 2, 64, 3000 }, { 1, 1, 64, 3000 },   // longer than prepared
        { 2, 2, 8192, 20000 },                                       // longer than the longest slice
        { 2, 2, 0, 1500 },                                           // processed before prepared
    };
    constexpr double rate = 48000.0;
    const int ramp = (int) (0.010 * rate);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ins) + " in, " + juce::String (c.outs) + " out, prepared for " + juce::String (c.prepared)
                      + ", blocks of " + juce::String (c.block));
        const int on = (int) (0.25 * rate + c.block - 1) / c.block * c.block;
        const int off = std::max (on + c.block, (int) (0.5 * rate + c.block - 1) / c.block * c.block);
        const int end = std::max ((int) (0.75 * rate), off + c.block);
        // A mono input reaches a stereo output on both sides, as the client hands it over.
        auto input = noise (2, end, 0.5f);
        if (c.ins == 1)
            input.copyFrom (1, 0, input, 0, 0, end);

        const auto make = [&] (Halvane2AudioProcessor& p)
        {
            if (c.prepared > 0)
                prepare (p, rate, c.prepared, c.ins, c.outs);
            else
                p.setPlayConfigDetails (c.ins, c.outs, rate, c.block);
            setPlain (p, kOutputMix, 80.0f);
        };
        Halvane2AudioProcessor reference, bypassed;
        make (reference);
        make (bypassed);
        const auto expected = run (reference, input, c.block);
        const auto actual = run (bypassed, input, c.block, [&] (int start) { return start >= on && start < off; });

        EXPECT_TRUE (sameFrom (actual, expected, c.outs, 0, on)) << "before the bypass";
        EXPECT_FALSE (sameFrom (actual, input, c.outs, on + ramp - 2, on + ramp - 1)) << "still fading in";
        EXPECT_TRUE (sameFrom (actual, input, c.outs, on + ramp - 1, off)) << "bypassed";
        EXPECT_FALSE (sameFrom (actual, expected, c.outs, off + ramp - 2, off + ramp - 1)) << "still fading out";
        EXPECT_TRUE (sameFrom (actual, expected, c.outs, off + ramp - 1, end)) << "un-bypassed";
    }
}

TEST (ProcessorBypass, AfterAReleaseOrARestoredStateTheSwitchHoldsFromTheFirstSample)
{
    // Bypassed up to a release or a restore, not after it (and the other way round): the next
    // block is already the new side, with no ramp from the old one; the reverb's side is that of
    // an instance never bypassed, with the same release or restore.
    enum class Between { release, restore };
    const struct
    {
        Between between;
        bool bypassedBefore;
    } cases[] = {
        { Between::release, true },
        { Between::release, false },
        { Between::restore, true },
        { Between::restore, false },
    };
    constexpr double rate = 44100.0;
    constexpr int block = 256;
    const int at = 40 * block, end = 80 * block;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.between == Between::release ? "released" : "restored") + " after "
                      + (c.bypassedBefore ? "bypassed" : "un-bypassed") + " blocks");
        const auto input = noise (2, end, 0.5f);
        juce::MemoryBlock state;
        const auto interrupt = [&] (Halvane2AudioProcessor& p)
        {
            return [&] (int start)
            {
                if (start != at)
                    return;
                if (c.between == Between::release)
                {
                    p.releaseResources();
                    p.prepareToPlay (rate, block);
                }
                else
                {
                    p.setStateInformation (state.getData(), (int) state.getSize());
                }
            };
        };

        Halvane2AudioProcessor reference, switched;
        prepare (reference, rate, block);
        prepare (switched, rate, block);
        reference.getStateInformation (state);
        const auto expected = run (reference, input, block, {}, interrupt (reference));
        const auto actual = run (switched, input, block, [&] (int start) { return c.bypassedBefore == (start < at); }, interrupt (switched));

        EXPECT_TRUE (sameFrom (actual, c.bypassedBefore ? expected : input, 2, at, end)) << "from the first sample after";
    }
}
} // namespace
