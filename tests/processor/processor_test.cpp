/*
 * Checks the processor's fixed answers to the host, its starting fields, its parameter set with
 * defaults and display texts, the labels of the switch parameters, which bus layouts it accepts,
 * and that many instances can be created, prepared and destroyed. Each test builds its own
 * processor, so nothing is shared between tests. Expected names, defaults and texts come from
 * kExpectedDefaults, indexed by tag.
 */
#include "EngineTestSupport.h"
#include "ExpectedDefaults.h"

#include <gtest/gtest.h>

namespace
{
TEST (Halvane2Processor, AnswersForIdentityProgramsAndMidi)
{
    Halvane2AudioProcessor p;

    EXPECT_EQ (p.getName(), "Halvane2");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // There is only program 0, and both it and a program index that does not exist report an empty
    // name.
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getProgramName (7), "");
    // Program 3 does not exist, and renaming is not supported, so both calls leave program 0 and
    // its empty name unchanged.
    p.setCurrentProgram (3);
    p.changeProgramName (0, "x");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getLatencySamples(), 0);

    // One input bus and one output bus, named "In" and "Out", two channels each by default.
    EXPECT_EQ (p.getBus (true, 0)->getName(), "In");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Out");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (Halvane2Processor, StartsWithTheDocumentedFields)
{
    Halvane2AudioProcessor p;

    EXPECT_EQ (p.getPresetName(), "Default");
    EXPECT_EQ (p.presetFileTag, "Halvane2PresetFile");
    EXPECT_EQ (p.getUiSize().width, 900);
    EXPECT_EQ (p.getUiSize().height, 300);
    EXPECT_FALSE (p.ignoreMixOnPresetLoad);
    // Before any prepare call, the sample rate field holds 100.0, not a typical audio rate.
    EXPECT_EQ (p.preparedSampleRate, 100.0);
    EXPECT_EQ (p.peakLevelLeft.load(), 0.0f);
    EXPECT_EQ (p.peakLevelRight.load(), 0.0f);
}

TEST (Halvane2Processor, ParameterSetDefaultsAndTexts)
{
    const auto& expected = kExpectedDefaults;

    Halvane2AudioProcessor p;
    // One parameter per tag. The tag is also the parameter index, and the ID is the tag written as
    // decimal text.
    ASSERT_EQ (p.getParameters().size(), kNumParameters);

    for (int tag = 0; tag < kNumParameters; ++tag)
    {
        auto* param = p.getTaggedParameter (tag);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterIndex(), tag);
        EXPECT_EQ (param->getParameterID(), juce::String (tag));
        // Allows up to 100 characters, so full names are compared without shortening.
        EXPECT_EQ (param->getName (100), expected[tag].name);
        EXPECT_EQ (param->getLabel(), "");
        EXPECT_NEAR (param->getDefaultValue(), expected[tag].normalised, 1e-6f) << tag;
        EXPECT_NEAR (param->getValue(), expected[tag].normalised, 1e-6f) << tag;
        EXPECT_EQ (param->getCurrentValueAsText(), expected[tag].text) << tag;
        EXPECT_TRUE (param->isAutomatable());
    }

    // The DSP value is not the normalised value. Input Level gives 1.0 at its default, and the
    // plain value -60 gives 0.001, which is 10^(-60/20).
    EXPECT_EQ (p.getTaggedParameterValueForDsp (kInputLevel), 1.0f);
    EXPECT_EQ (p.getTaggedParameterValueForDsp (kOutputMix), 0.5f);
    p.setTaggedParameterPlainNotifyingHost (kInputLevel, -60.0f);
    EXPECT_FLOAT_EQ (p.getTaggedParameterValueForDsp (kInputLevel), 0.001f);
}

TEST (Halvane2Processor, SwitchLabelsFollowTheirValues)
{
    const struct { int tag; std::vector<const char*> labels; } cases[] = {
        { kLowContour, { "X.5", "X1", "X1.5" } }, { kHighContour, { "X.25", "X.5", "X1" } },
        { kRolloff, { "Low", "Med", "High" } },   { kDiffusion, { "Low", "Med", "High" } },
        { kInputMute, { "Off", "On" } },          { kReverbStop, { "Off", "On" } },
    };

    Halvane2AudioProcessor p;
    for (auto& c : cases)
        for (size_t v = 0; v < c.labels.size(); ++v)
        {
            // The plain value v selects the v-th switch position, so labels are checked in order
            // from position 0.
            p.setTaggedParameterPlainNotifyingHost (c.tag, (float) v);
            EXPECT_EQ (p.getTaggedParameterText (c.tag, 0), c.labels[v]) << c.tag << " " << v;
        }
}

TEST (Halvane2Processor, AcceptsExactlyThreeLayouts)
{
    using Set = juce::AudioChannelSet;
    // Only mono to mono, mono to stereo and stereo to stereo are accepted. A one-channel discrete
    // set is rejected even though it has the same count as mono.
    const struct { Set in, out; bool accepted; } cases[] = {
        { Set::mono(), Set::mono(), true },          { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },      { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },   { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::mono(), false },     { Set::mono(), Set::disabled(), false },
        { Set::discreteChannels (1), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false }, { Set::stereo(), Set::create5point1(), false },
        { Set::createLCR(), Set::stereo(), false },
    };

    Halvane2AudioProcessor p;
    for (auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " > " << c.out.getDescription();
    }

    // A layout without an input bus at all.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    // A layout with no input bus at all must be rejected, not just one with a disabled input.
    EXPECT_FALSE (p.isBusesLayoutSupported (noInput));
}

TEST (Halvane2Processor, ManyInstancesComeAndGo)
{
    // Leaks show up under the sanitizer builds and JUCE's leak detector.
    for (int i = 0; i < 50; ++i)
    {
        auto p = std::make_unique<Halvane2AudioProcessor>();
        // Each instance is prepared at a slightly different rate before it is destroyed.
        enginetest::prepare (*p, 48000.0 + i, 256);
    }
    SUCCEED();
}
} // namespace
