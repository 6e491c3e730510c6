// Every factory preset through the built VST3, with Reverb Time at its maximum, at the low rates of
// speech and game audio: the tail dies away about as fast as the same preset's at 44.1 kHz.
#include "FormatBuildsSupport.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace halvane2test;

const juce::File kResources (HALVANE2_RESOURCES_DIR);

double levelDb (const juce::AudioBuffer<float>& b, int start, int length)
{
    double sum = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = start; i < start + length; ++i)
            sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return 10.0 * std::log10 (sum / (b.getNumChannels() * length) + 1.0e-300);
}

// dB the tail falls from 1 s to 4.5 s after a 0.1 s burst of noise; a tail that reaches the
// tank's floor counts as 60 dB.
double fallDb (const juce::File& preset, double rate)
{
    auto plugin = loadVst3();
    if (plugin == nullptr)
        return -1.0e9;
    EXPECT_TRUE (halvane2host::applyPresetDocument (*plugin, preset));
    halvane2host::setParameter (*plugin, "1", 1.0f); // Reverb Time 9.9
    halvane2host::setParameter (*plugin, "8", 1.0f); // all wet

    juce::AudioBuffer<float> burst, input (2, (int) (5.0 * rate));
    halvane2host::makeSignal ("noise", rate, (int) (0.1 * rate), 2, burst);
    input.clear();
    for (int ch = 0; ch < 2; ++ch)
        input.copyFromWithRamp (ch, 0, burst.getReadPointer (ch), burst.getNumSamples(), 0.1f, 0.1f);

    halvane2host::ChannelLayout stereo;
    halvane2host::ChannelLayout::fromName ("stereo", stereo);
    const auto out = halvane2host::render (*plugin, input, stereo, rate, kBlock);
    if (out.getNumSamples() != input.getNumSamples())
        return -1.0e9;

    const int window = (int) (0.5 * rate);
    const double late = levelDb (out, (int) (4.5 * rate), window);
    return std::isfinite (late) ? std::min (60.0, levelDb (out, (int) rate, window) - late) : -1.0e9;
}
} // namespace

TEST (LowRatePresetsE2E, EveryFactoryPresetDiesAwayAt8To16kHz)
{
    const auto presets = kResources.findChildFiles (juce::File::findFiles, false, "*.zelpreset");
    ASSERT_EQ (presets.size(), 10);

    const double rates[] = { 8000.0, 11025.0, 16000.0 };
    for (const auto& preset : presets)
    {
        const double reference = fallDb (preset, 44100.0);
        ASSERT_GT (reference, 1.0) << preset.getFileName();
        for (const auto& r : rates)
        {
            const double fall = fallDb (preset, r);
            EXPECT_GE (fall, 0.5 * reference)
                << preset.getFileName() << " at " << r << " Hz: " << fall << " dB against " << reference << " dB at 44.1 kHz";
        }
    }
}
