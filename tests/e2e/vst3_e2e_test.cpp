// The built VST3 as a host sees it: identity, parameters, layouts, and the sound compared with
// the processor run in-process.
#include "PluginHost.h"
#include "ExpectedDefaults.h"
#include "InProcessRender.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    juce::String error;
    auto plugin = halvane2host::loadPlugin (juce::File (HALVANE2_VST3_PATH), kRate, kBlock, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

TEST (Vst3InHost, ReportsTheIdentity)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    const auto desc = plugin->getPluginDescription();

    EXPECT_EQ (desc.name, "Halvane2");
    EXPECT_EQ (desc.manufacturerName, "Corvell, Inc.");
    EXPECT_EQ (desc.version, "2.1.0");
    EXPECT_EQ (desc.category, "Fx|Reverb");
    EXPECT_FALSE (desc.isInstrument);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_TRUE (plugin->hasEditor());
    // JUCE's VST3 client publishes a program list only for more than one program, so the single
    // program is not listed.
    EXPECT_LE (plugin->getNumPrograms(), 1);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

TEST (Vst3InHost, ShowsElevenParametersWithTheirIdsNamesDefaultsAndTexts)
{
    const auto& expected = kExpectedDefaults;

    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), juce::String (i));
        EXPECT_EQ (p->getName (100), expected[i].name);
        EXPECT_NEAR (p->getDefaultValue(), expected[i].normalised, 1e-6f) << i;
        EXPECT_NEAR (p->getValue(), expected[i].normalised, 1e-6f) << i;
        EXPECT_EQ (p->getCurrentValueAsText(), expected[i].text) << i;
        EXPECT_TRUE (p->isAutomatable());
    }

    // Anything beyond the eleven is the client's own bypass control.
    for (int i = 11; i < params.size(); ++i)
        EXPECT_EQ (params[i]->getName (100), "Bypass");

    // A typed text is read in the parameter's own unit.
    auto* mix = halvane2host::findParameter (*plugin, "8");
    ASSERT_NE (mix, nullptr);
    EXPECT_NEAR (mix->getValueForText ("25%"), 0.25f, 1e-6f);
    EXPECT_EQ (mix->getText (0.25f, 16), "25%");
}

TEST (Vst3InHost, AcceptsExactlyTheThreeLayouts)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);

    juce::StringArray accepted;
    for (auto& [layout, ok] : halvane2host::probeLayouts (*plugin))
        if (ok)
            accepted.add (layout.name);

    EXPECT_EQ (accepted, juce::StringArray ({ "mono > mono", "mono > stereo", "stereo > stereo" }));
}

// Runs the same input and settings through the VST3 in the host and through the in-process
// reference, and expects the same samples.
TEST (Vst3InHost, SoundsLikeTheProcessorInProcess)
{
    const juce::StringArray settings { "1=0.7", "2=0.8", "0=0.1", "5=0.5", "8=0.6" };

    for (const char* layoutName : { "stereo", "mono", "mono-stereo" })
    {
        halvane2host::ChannelLayout layout;
        ASSERT_TRUE (halvane2host::ChannelLayout::fromName (layoutName, layout));
        const int ins = layout.input.size(), outs = layout.output.size();

        juce::AudioBuffer<float> input;
        halvane2host::makeSignal ("demo", kRate, (int) (1.5 * kRate), ins, input);

        auto plugin = loadVst3();
        ASSERT_NE (plugin, nullptr);
        for (auto& s : settings)
            halvane2host::setParameter (*plugin, s.upToFirstOccurrenceOf ("=", false, false),
                                        s.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
        const auto hosted = halvane2host::render (*plugin, input, layout, kRate, kBlock);
        ASSERT_EQ (hosted.getNumChannels(), outs) << layoutName;

        // The reference processes in place, so a mono-in, stereo-out run starts with the input in
        // both channels' buffer slots, as the client hands it over: channel 1 is overwritten.
        const auto reference = halvane2test::renderInProcess (input, outs, kRate, kBlock, settings);
        ASSERT_EQ (reference.getNumSamples(), input.getNumSamples()) << layoutName;

        float worst = 0.0f, loudest = 0.0f;
        for (int i = 0; i < input.getNumSamples(); ++i)
            for (int ch = 0; ch < outs; ++ch)
            {
                worst = std::max (worst, std::abs (hosted.getSample (ch, i) - reference.getSample (ch, i)));
                loudest = std::max (loudest, std::abs (reference.getSample (ch, i)));
            }

        EXPECT_GT (loudest, 0.01f) << layoutName;
        EXPECT_EQ (worst, 0.0f) << layoutName;
    }
}
} // namespace
