#pragma once

// The processor class run in a process of its own (halvane2-render-reference): what the built
// plug-ins must sound like.
#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace halvane2test
{
// The input in `channels` channels (the last input channel repeated where it has fewer, as the
// clients hand a mono input to a stereo output), in blocks of `block`, with tag=normalised
// settings. Empty when the run fails.
inline juce::AudioBuffer<float> renderInProcess (const juce::AudioBuffer<float>& input, int channels, double rate, int block,
                                                 const juce::StringArray& settings)
{
    const int numSamples = input.getNumSamples();
    juce::TemporaryFile inFile, outFile;
    juce::MemoryOutputStream raw;
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < channels; ++ch)
            raw.writeFloat (input.getSample (juce::jmin (ch, input.getNumChannels() - 1), i));
    if (! inFile.getFile().replaceWithData (raw.getData(), raw.getDataSize()))
        return {};

    juce::StringArray command { HALVANE2_RENDER_REFERENCE, inFile.getFile().getFullPathName(), outFile.getFile().getFullPathName(),
                                juce::String (channels), juce::String (rate), juce::String (block) };
    command.addArray (settings);
    juce::ChildProcess child;
    if (! child.start (command) || ! child.waitForProcessToFinish (60000) || child.getExitCode() != 0)
        return {};

    juce::MemoryBlock rendered;
    if (! outFile.getFile().loadFileAsData (rendered) || rendered.getSize() != (size_t) (numSamples * channels) * sizeof (float))
        return {};

    const auto* samples = static_cast<const float*> (rendered.getData());
    juce::AudioBuffer<float> output (channels, numSamples);
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < channels; ++ch)
            output.setSample (ch, i, samples[i * channels + ch]);
    return output;
}
} // namespace halvane2test
