// halvane2-render-reference: runs raw audio through the processor class in this process, for
// comparing with what the built plug-in binaries give in a host.
// usage: halvane2-render-reference in.f32 out.f32 channels rate block [tag=normalised ...]
// The raw files hold interleaved 32-bit floats.
#include "Halvane2AudioProcessor.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc < 6)
    {
        std::cerr << "usage: halvane2-render-reference in.f32 out.f32 channels rate block [tag=normalised ...]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File in (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    // Only mono or stereo: "3" becomes 2, and "0" or text that is no number becomes 1.
    const int channels = juce::jlimit (1, 2, juce::String (argv[3]).getIntValue());
    const double rate = juce::String (argv[4]).getDoubleValue();
    // At least 1, so the loop below always advances.
    const int block = juce::jmax (1, juce::String (argv[5]).getIntValue());

    juce::MemoryBlock data;
    // An unreadable input ends the run with exit code 1.
    if (! in.loadFileAsData (data))
        return 1;

    // Whole frames only: 44 bytes in stereo are 11 floats, so 5 frames, and the eleventh float
    // goes back to the output unchanged.
    const int frames = (int) (data.getSize() / sizeof (float)) / channels;
    // The output file is this same block with the processed samples written back.
    auto* interleaved = static_cast<float*> (data.getData());

    Halvane2AudioProcessor processor;
    processor.setPlayConfigDetails (channels, channels, rate, block);

    // Each "tag=value" sets one parameter before prepareToPlay and the first block; "3=0.5" gives
    // tag 3 and 0.5, and a bare "3" gives 0.
    for (int i = 6; i < argc; ++i)
    {
        const juce::String setting (argv[i]);
        processor.setTaggedParameterNotifyingHost (setting.upToFirstOccurrenceOf ("=", false, false).getIntValue(),
                                                   setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
    }

    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;

    for (int start = 0; start < frames; start += block)
    {
        // The last block may be short: 1000 frames at block 256 run as 256, 256, 256 and 232.
        const int n = juce::jmin (block, frames - start);
        buffer.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, interleaved[(start + i) * channels + ch]);

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                interleaved[(start + i) * channels + ch] = buffer.getSample (ch, i);
    }

    processor.releaseResources();
    return out.replaceWithData (data.getData(), data.getSize()) ? 0 : 1;
}
