// The VST2 build as a VST2 host sees it: the effect record, the dispatcher's answers, and the
// same parameters, layouts, sound and state as the VST3 build. Also a third-party VST2 plug-in
// through the same host, so the interface layer is checked against a plug-in built elsewhere.
#include "FormatBuildsSupport.h"

#include <cmath>

namespace
{
using namespace halvane2test;

// Asks the dispatcher for a text answer in a zeroed 256-byte buffer and reads the buffer as UTF-8.
// The zero fill keeps the text terminated when the plug-in writes fewer bytes than the buffer
// holds.
juce::String dispatchText (Vst2::AEffect& effect, int opcode, int index = 0)
{
    char buffer[256] = {};
    effect.dispatcher (&effect, opcode, index, 0, buffer, 0.0f);
    return juce::String::fromUTF8 (buffer);
}

// Asks the dispatcher for an integer answer, with the index, value, pointer and option all zero.
Vst2::VstIntPtr dispatchValue (Vst2::AEffect& effect, int opcode)
{
    return effect.dispatcher (&effect, opcode, 0, 0, nullptr, 0.0f);
}

// Checks the effect record's fields as a VST2 host reads them, not as they appear through JUCE's
// plug-in description.
TEST (Vst2Build, EffectRecordCarriesTheIdentity)
{
    auto plugin = loadVst2();
    ASSERT_NE (plugin, nullptr);
    auto& effect = effectOf (*plugin);

    EXPECT_EQ (effect.magic, Vst2::kEffectMagic);
    // The four characters are packed big-endian into one integer. The unsigned cast compares the
    // bits whatever the sign of the record's field.
    EXPECT_EQ ((juce::uint32) effect.uniqueID, juce::ByteOrder::bigEndianInt ("Hlv2"));
    EXPECT_EQ (effect.version, 0x20100);
    // has an editor, replacing processing, state as chunks, no sound in stop; no double precision
    EXPECT_EQ (effect.flags, 0x231);
    EXPECT_EQ (effect.numPrograms, 1);
    // Only the eleven parameters count here; the VST3 build's extra bypass control, checked in the
    // VST3 tests, has no VST2 parameter.
    EXPECT_EQ (effect.numParams, 11);
    EXPECT_EQ (effect.numInputs, 2);
    EXPECT_EQ (effect.numOutputs, 2);
    EXPECT_EQ (effect.initialDelay, 0);
}

TEST (Vst2Build, DispatcherAnswersTheIdentityQueries)
{
    auto plugin = loadVst2();
    ASSERT_NE (plugin, nullptr);
    auto& effect = effectOf (*plugin);

    // The program-name query for program 0 is expected to be empty, which matches getProgramName
    // (0) in the description test below.
    const std::pair<int, const char*> texts[] = { { Vst2::effGetEffectName, "Halvane2" },
                                                  { Vst2::effGetProductString, "Halvane2" },
                                                  { Vst2::effGetVendorString, "Corvell, Inc." },
                                                  { Vst2::effGetProgramNameIndexed, "" } };
    for (auto& [opcode, expected] : texts)
        EXPECT_EQ (dispatchText (effect, opcode), expected) << "opcode " << opcode;

    // The vendor version is expected to be the same number as the record's version field checked
    // above.
    const std::pair<int, Vst2::VstIntPtr> values[] = { { Vst2::effGetPlugCategory, Vst2::kPlugCategEffect },
                                                       { Vst2::effGetVendorVersion, 0x20100 },
                                                       { Vst2::effGetVstVersion, 2400 },
                                                       { Vst2::effGetProgram, 0 } };
    for (auto& [opcode, expected] : values)
        EXPECT_EQ (dispatchValue (effect, opcode), expected) << "opcode " << opcode;

    // Pins the category constant itself, so the comparison above cannot pass with some other
    // category value.
    EXPECT_EQ (Vst2::kPlugCategEffect, 1);
}

// Loads both builds side by side and compares what JUCE's hosting reports for each. The version
// check only requires the VST3 version to be a prefix of the VST2 one.
TEST (Vst2Build, HostDescribesItAsTheVst3)
{
    auto vst2 = loadVst2();
    auto vst3 = loadVst3();
    ASSERT_NE (vst2, nullptr);
    ASSERT_NE (vst3, nullptr);
    const auto d2 = vst2->getPluginDescription(), d3 = vst3->getPluginDescription();

    EXPECT_EQ (d2.pluginFormatName, "VST");
    EXPECT_EQ (d2.name, "Halvane2");
    EXPECT_EQ (vst2->getName(), vst3->getName());
    EXPECT_EQ (d2.manufacturerName, d3.manufacturerName);
    EXPECT_TRUE (d2.version.startsWith (d3.version)) << d2.version << " / " << d3.version;
    EXPECT_EQ (d2.isInstrument, d3.isInstrument);
    EXPECT_EQ (vst2->acceptsMidi(), vst3->acceptsMidi());
    EXPECT_EQ (vst2->producesMidi(), vst3->producesMidi());
    EXPECT_EQ (vst2->hasEditor(), vst3->hasEditor());
    EXPECT_EQ (vst2->getNumPrograms(), 1); // JUCE's VST3 client lists no programs for one
    EXPECT_EQ (vst2->getProgramName (0), "");
    EXPECT_EQ (vst2->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (vst2->getLatencySamples(), 0);
}

// Both builds must expose parameters with IDs 0 to kNumParameters - 1 at the same indices, with
// the same names. Only a lower bound is asserted for the VST3 list, because it also holds the
// bypass control.
TEST (Vst2Build, ParametersMatchTheVst3)
{
    auto vst2 = loadVst2();
    auto vst3 = loadVst3();
    ASSERT_NE (vst2, nullptr);
    ASSERT_NE (vst3, nullptr);
    const auto& p2 = vst2->getParameters();
    const auto& p3 = vst3->getParameters();
    ASSERT_EQ (p2.size(), kNumParameters);
    ASSERT_GE (p3.size(), kNumParameters);

    for (int i = 0; i < kNumParameters; ++i)
    {
        // The IDs are only reachable through HostedAudioProcessorParameter, so a parameter of
        // another type fails the assertion instead of being skipped.
        auto* id2 = dynamic_cast<juce::HostedAudioProcessorParameter*> (p2[i]);
        auto* id3 = dynamic_cast<juce::HostedAudioProcessorParameter*> (p3[i]);
        ASSERT_NE (id2, nullptr);
        ASSERT_NE (id3, nullptr);
        EXPECT_EQ (id2->getParameterID(), juce::String (i));
        EXPECT_EQ (id3->getParameterID(), juce::String (i));
        EXPECT_EQ (p2[i]->getName (64), p3[i]->getName (64)) << "parameter " << i;
        EXPECT_TRUE (p2[i]->isAutomatable()) << "parameter " << i;
    }

    // Defaults first, then the whole range, each value set by the host on both builds.
    expectSameParameterValues (*vst3, *vst2);

    // Sweeps both ends of the range and some values between them. Each pass sets every parameter
    // on both builds to the same value and then compares them all, so a conversion that differs
    // between the formats shows up with its value in the trace.
    for (float value : { 0.0f, 0.1f, 0.37f, 0.5f, 0.75f, 0.95f, 1.0f })
    {
        for (int i = 0; i < kNumParameters; ++i)
        {
            halvane2host::setParameter (*vst2, juce::String (i), value);
            halvane2host::setParameter (*vst3, juce::String (i), value);
        }

        SCOPED_TRACE ("value " + juce::String (value).toStdString());
        expectSameParameterValues (*vst3, *vst2);
    }
}

TEST (Vst2Build, AcceptsTheLayoutsTheVst3Accepts)
{
    auto vst2 = loadVst2();
    auto vst3 = loadVst3();
    ASSERT_NE (vst2, nullptr);
    ASSERT_NE (vst3, nullptr);
    // Each entry pairs a probed layout with whether it was accepted. Index i is taken to name the
    // same layout in both lists, and the per-index comparison relies on that.
    const auto layouts2 = halvane2host::probeLayouts (*vst2);
    const auto layouts3 = halvane2host::probeLayouts (*vst3);
    ASSERT_EQ (layouts2.size(), layouts3.size());

    juce::StringArray accepted;
    for (int i = 0; i < layouts2.size(); ++i)
    {
        EXPECT_EQ (layouts2[i].second, layouts3[i].second) << layouts2[i].first.name;
        if (layouts2[i].second)
            accepted.add (layouts2[i].first.name);
    }

    // The names are joined in probe order, so this also fixes their order and rules out any extra
    // accepted layout.
    EXPECT_EQ (accepted.joinIntoString (", "), "mono > mono, mono > stereo, stereo > stereo");
}

TEST (Vst2Build, SoundsLikeTheVst3)
{
    // Each layout gets fresh instances, so no tail from the previous layout's render carries over
    // into the comparison.
    for (auto* layoutName : { "stereo", "mono-stereo", "mono" })
    {
        SCOPED_TRACE (layoutName);
        halvane2host::ChannelLayout layout;
        ASSERT_TRUE (halvane2host::ChannelLayout::fromName (layoutName, layout));
        juce::AudioBuffer<float> input;
        // One second of the demo signal, with as many channels as the layout's input.
        ASSERT_TRUE (halvane2host::makeSignal ("demo", kRate, (int) kRate, layout.input.size(), input));

        auto vst2 = loadVst2();
        auto vst3 = loadVst3();
        ASSERT_NE (vst2, nullptr);
        ASSERT_NE (vst3, nullptr);
        for (auto* plugin : { vst2.get(), vst3.get() })
        {
            halvane2host::setParameter (*plugin, "1", 0.3f); // Reverb Time
            halvane2host::setParameter (*plugin, "8", 0.7f); // Output Mix
        }

        const auto out2 = halvane2host::render (*vst2, input, layout, kRate, kBlock);
        const auto out3 = halvane2host::render (*vst3, input, layout, kRate, kBlock);
        ASSERT_EQ (out2.getNumChannels(), layout.output.size());
        ASSERT_EQ (out3.getNumChannels(), layout.output.size());
        ASSERT_EQ (out2.getNumSamples(), out3.getNumSamples());
        // getMagnitude spans every channel here. A peak above 0.01 keeps the sample comparison
        // from passing on two silent outputs.
        EXPECT_GT (out2.getMagnitude (0, out2.getNumSamples()), 0.01f);

        for (int ch = 0; ch < out2.getNumChannels(); ++ch)
            for (int i = 0; i < out2.getNumSamples(); ++i)
            {
                const float s = out2.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (s)) << "channel " << ch << " sample " << i;
                // Every sample must be finite and within 1e-6 of the VST3's. This is a tolerance,
                // unlike the exact comparison the VST3 tests make against the in-process render.
                ASSERT_NEAR (s, out3.getSample (ch, i), 1.0e-6f) << "channel " << ch << " sample " << i;
            }
    }
}

TEST (Vst2Build, StateRoundTrips)
{
    auto vst2 = loadVst2();
    ASSERT_NE (vst2, nullptr);
    // The chunk taken after applyDistinctSettings must not be empty. The restored instance's chunk
    // is compared with it byte for byte below.
    applyDistinctSettings (*vst2);
    const auto chunk = vst2Chunk (*vst2);
    ASSERT_FALSE (chunk.isEmpty());

    // What a VST2 host keeps in a project, restored into a fresh instance.
    juce::MemoryBlock hostState;
    // Restores the host-side state, not the chunk directly. It must reproduce both the parameter
    // values and the exact chunk bytes in a fresh instance.
    vst2->getStateInformation (hostState);
    auto restored = loadVst2();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (hostState.getData(), (int) hostState.getSize());
    expectSameParameterValues (*vst2, *restored);
    EXPECT_EQ (vst2Chunk (*restored), chunk);
}

// Loads a VST2 built outside this project through the same host code. The checks hold for any
// reverb rather than pinning exact values.
TEST (ThirdPartyVst2, DragonflyPlateLoadsAndProcesses)
{
    const juce::File binary (HALVANE2_THIRD_PARTY_VST2_PATH);
    // A missing binary fails here with the setup hint, not later as a load error.
    ASSERT_TRUE (binary.existsAsFile()) << "install dragonfly-reverb-vst (scripts/setup.sh)";
    juce::String error;
    auto plugin = halvane2host::loadPlugin (binary, kRate, kBlock, error);
    ASSERT_NE (plugin, nullptr) << error;

    EXPECT_EQ (plugin->getPluginDescription().pluginFormatName, "VST");
    EXPECT_TRUE (plugin->getName().containsIgnoreCase ("Dragonfly")) << plugin->getName();
    EXPECT_EQ (plugin->getPluginDescription().manufacturerName, "Michael Willis");
    ASSERT_GT (plugin->getParameters().size(), 0);
    for (auto* p : plugin->getParameters())
    {
        // Each parameter must report a non-empty name and a non-empty value text as read through
        // JUCE's VST2 hosting.
        EXPECT_TRUE (p->getName (64).isNotEmpty()) << "parameter " << p->getParameterIndex();
        EXPECT_TRUE (p->getCurrentValueAsText().isNotEmpty()) << "parameter " << p->getParameterIndex();
    }

    halvane2host::ChannelLayout layout;
    ASSERT_TRUE (halvane2host::ChannelLayout::fromName ("stereo", layout));
    juce::AudioBuffer<float> input;
    // A one-second impulse at kRate, rendered with stereo in and out.
    ASSERT_TRUE (halvane2host::makeSignal ("impulse", kRate, (int) kRate, 2, input));
    const auto output = halvane2host::render (*plugin, input, layout, kRate, kBlock);
    ASSERT_EQ (output.getNumChannels(), 2);

    // A reverb: energy after the impulse has passed, and nothing but finite samples.
    float late = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (output.getSample (ch, i)));
            // Only samples after the first block count as late, so the opening block cannot
            // satisfy the check on its own. A peak above 1e-4 after it shows a tail.
            if (i > kBlock)
                late = juce::jmax (late, std::abs (output.getSample (ch, i)));
        }
    EXPECT_GT (late, 1.0e-4f);
}
} // namespace
