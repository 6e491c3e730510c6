// The plug-in state as a host keeps it: saved from one VST3 instance, restored into a new one.
#include "PluginHost.h"

#include <gtest/gtest.h>

namespace
{
const juce::File kVst3 (HALVANE2_VST3_PATH);
const juce::File kResources (HALVANE2_RESOURCES_DIR);
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 256;

// Loads a new instance at kSampleRate and kBlockSize. A failed load records a non-fatal failure
// with the host's error text and returns null, so every caller still needs its own ASSERT_NE
// before using the instance.
std::unique_ptr<juce::AudioPluginInstance> load()
{
    juce::String error;
    auto plugin = halvane2host::loadPlugin (kVst3, kSampleRate, kBlockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// Reads the normalised values of the parameters with IDs 0 to 10, in that order. A missing ID puts
// -1 in its slot, which is outside 0 to 1, so an absent parameter makes two vectors differ instead
// of being skipped.
std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (int tag = 0; tag < 11; ++tag)
    {
        auto* parameter = halvane2host::findParameter (plugin, juce::String (tag));
        values.push_back (parameter != nullptr ? parameter->getValue() : -1.0f);
    }
    return values;
}
} // namespace

TEST (StateEndToEnd, ASavedStateRestoresEveryParameterInANewInstance)
{
    auto original = load();
    ASSERT_NE (original, nullptr);
    const auto defaults = parameterValues (*original);

    // The preset and the two direct changes move the values away from the defaults, and the
    // ASSERT_NE below requires that. Without a difference, a restore that did nothing would still
    // pass.
    ASSERT_TRUE (halvane2host::applyPresetDocument (*original, kResources.getChildFile ("04 - Big 80s.zelpreset")));
    ASSERT_TRUE (halvane2host::setParameter (*original, "0", 0.37f));
    ASSERT_TRUE (halvane2host::setParameter (*original, "8", 0.8f));
    const auto saved = parameterValues (*original);
    ASSERT_NE (saved, defaults);

    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    // This check shows the new instance starts at the defaults. The values read after
    // setStateInformation can then only have come from the state.
    ASSERT_EQ (parameterValues (*restored), defaults);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (parameterValues (*restored), saved);

    // The processor behind the parameters follows too: both instances sound the same.
    halvane2host::ChannelLayout stereo;
    ASSERT_TRUE (halvane2host::ChannelLayout::fromName ("stereo", stereo));
    juce::AudioBuffer<float> input;
    ASSERT_TRUE (halvane2host::makeSignal ("impulse", kSampleRate, 8192, 2, input));
    const auto a = halvane2host::render (*original, input, stereo, kSampleRate, kBlockSize);
    const auto b = halvane2host::render (*restored, input, stereo, kSampleRate, kBlockSize);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // Exact equality with no tolerance: the same build renders the same impulse, so a restored
    // instance has to give the same samples.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}
