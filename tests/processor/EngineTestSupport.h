#pragma once

#include "Halvane2AudioProcessor.h"

#include <functional>
#include <vector>

namespace enginetest
{
// Sets the layout and rate the way a host does before it prepares the processor.
inline void prepare (Halvane2AudioProcessor& p, double rate, int block, int ins = 2, int outs = 2)
{
    p.setPlayConfigDetails (ins, outs, rate, block);
    p.prepareToPlay (rate, block);
}

// An empty block: the engine takes pending parameter changes and nothing else happens.
inline void settle (Halvane2AudioProcessor& p)
{
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
}

inline void setPlain (Halvane2AudioProcessor& p, int tag, float plain)
{
    p.setTaggedParameterPlainNotifyingHost (tag, plain);
}

// Runs input (channels x samples) through processBlock in blocks of blockSize; returns the output.
// A block for which `bypassed` (given its first sample) is true goes through processBlockBypassed,
// as when the host's bypass is on; `between` acts as a host before each block.
inline juce::AudioBuffer<float> run (Halvane2AudioProcessor& p, const juce::AudioBuffer<float>& input, int blockSize,
                                     const std::function<bool (int start)>& bypassed = {},
                                     const std::function<void (int start)>& between = {})
{
    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        if (between)
            between (start);
        const int n = std::min (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
        if (bypassed && bypassed (start))
            p.processBlockBypassed (view, midi);
        else
            p.processBlock (view, midi);
    }

    return out;
}

inline juce::AudioBuffer<float> silence (int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    b.clear();
    return b;
}

inline juce::AudioBuffer<float> impulse (int channels, int samples, float height = 1.0f)
{
    juce::AudioBuffer<float> b (channels, samples);
    b.clear();
    for (int ch = 0; ch < channels; ++ch)
        b.setSample (ch, 0, height);
    return b;
}

inline juce::AudioBuffer<float> noise (int channels, int samples, float amplitude, juce::int64 seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    return b;
}
} // namespace enginetest
