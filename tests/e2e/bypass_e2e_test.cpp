// The host's bypass switch through both built plug-ins, worked as hosts work it: the VST3
// parameter that JUCE's client flags kIsBypass (id 11), which JUCE's hosting sends in the next
// block's parameter changes, and VST2 effSetBypass, dispatched by its number (44).
#include "FormatBuildsSupport.h"
#include "InProcessRender.h"
#include "RawVst2.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using namespace halvane2test;

enum class Build { vst3, vst2 };
const char* nameOf (Build b) { return b == Build::vst3 ? "VST3" : "VST2"; }

// id=normalised: Reverb Time at its longest, Output Mix 100 % or 80 %.
const juce::StringArray longTailFullyWet { "1=1", "8=1" };
const juce::StringArray mostlyWet { "8=0.8" };

// One instance of a build at a rate, played block by block with the host's switch.
class Player
{
public:
    Player (Build buildToPlay, double rate, int maxBlock, const juce::StringArray& settings) : build (buildToPlay)
    {
        plugin = loadBuild (build == Build::vst3 ? HALVANE2_VST3_PATH : HALVANE2_VST2_PATH);
        if (plugin == nullptr)
            return;
        halvane2host::ChannelLayout stereo;
        halvane2host::ChannelLayout::fromName ("stereo", stereo);
        plugin->setBusesLayout (stereo.toBusesLayout());
        plugin->setRateAndBufferSizeDetails (rate, maxBlock);
        plugin->prepareToPlay (rate, maxBlock);
        for (auto& s : settings)
            halvane2host::setParameter (*plugin, s.upToFirstOccurrenceOf ("=", false, false),
                                        s.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
        if (build == Build::vst3)
        {
            bypass = halvane2host::findParameter (*plugin, "11");
            EXPECT_TRUE (bypass != nullptr && bypass == plugin->getBypassParameter()) << "id 11 is the host's bypass";
        }
    }

    ~Player()
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    bool ok() const { return plugin != nullptr && (build == Build::vst2 || bypass != nullptr); }

    // Takes effect with the next block.
    void setBypass (bool on)
    {
        if (build == Build::vst3)
            bypass->setValue (on ? 1.0f : 0.0f);
        else
            static_cast<RawEffect*> (plugin->getPlatformSpecificData())->dispatcher (
                static_cast<RawEffect*> (plugin->getPlatformSpecificData()), opSetBypass, 0, on ? 1 : 0, nullptr, 0.0f);
    }

    // Samples start to start + n of input through the plug-in into output.
    void play (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int start, int n)
    {
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        midi.clear();
        plugin->processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }

    Build build;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioProcessorParameter* bypass = nullptr;

private:
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
};

// Whether the switch is on for the block that starts at this sample.
using Schedule = std::function<bool (int blockIndex, int start)>;
const Schedule neverBypassed = [] (int, int) { return false; };

// The input through a new instance in blocks of `block`, the switch set as the schedule says
// (told to the plug-in only when it changes, as hosts do; before the first block when it starts
// on). `beforeBlock` may act as a host between blocks.
juce::AudioBuffer<float> render (Build build, double rate, int block, const juce::StringArray& settings,
                                 const juce::AudioBuffer<float>& input, const Schedule& bypassed,
                                 const std::function<void (Player&, int start)>& beforeBlock = {})
{
    Player player (build, rate, block, settings);
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    output.clear();
    if (! player.ok())
        return {};

    bool on = false;
    for (int b = 0, start = 0; start < input.getNumSamples(); ++b, start += block)
    {
        if (beforeBlock)
            beforeBlock (player, start);
        if (bypassed (b, start) != on)
            player.setBypass (on = ! on);
        player.play (input, output, start, std::min (block, input.getNumSamples() - start));
    }
    return output;
}

juce::AudioBuffer<float> noise (double rate, double seconds)
{
    juce::AudioBuffer<float> b;
    halvane2host::makeSignal ("noise", rate, (int) (seconds * rate), 2, b);
    return b;
}

// 200 Hz at -12 dBFS in both channels.
juce::AudioBuffer<float> sine (double rate, double seconds)
{
    juce::AudioBuffer<float> b (2, (int) (seconds * rate));
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            b.setSample (ch, i, 0.25118864f * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * i / rate));
    return b;
}

float peak (const juce::AudioBuffer<float>& b, int start, int n)
{
    return std::max (b.getMagnitude (0, start, n), b.getMagnitude (1, start, n));
}

float largestStep (const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 1; i < b.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (b.getSample (ch, i) - b.getSample (ch, i - 1)));
    return largest;
}

bool sameAt (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int i)
{
    return a.getSample (0, i) == b.getSample (0, i) && a.getSample (1, i) == b.getSample (1, i);
}

// How many samples after `from` the output becomes `target` bit for bit and stays so until `to`;
// to - from when it never does.
int samplesUntilSame (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& target, int from, int to)
{
    int i = to;
    while (i > from && sameAt (output, target, i - 1))
        --i;
    return i - from;
}

// The first block start at or after a time.
int blockStartAt (double seconds, double rate, int block)
{
    const int sample = (int) std::ceil (seconds * rate);
    return (sample + block - 1) / block * block;
}

juce::String dBFS (float level) { return juce::String (juce::Decibels::gainToDecibels (level, -300.0f), 1) + " dBFS"; }

TEST (HostBypass, NoTailFromBeforeTheBypassComesBack)
{
    // 1 s of noise, then silence; bypassed for the next 10 s, then 0.1 s more un-bypassed.
    const struct
    {
        Build build;
        double rate;
        int block;
    } cases[] = {
        { Build::vst3, 44100.0, 512 },
        { Build::vst2, 44100.0, 512 },
        { Build::vst3, 96000.0, 64 },
        { Build::vst2, 48000.0, 128 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (nameOf (c.build)) + " at " + juce::String (c.rate) + " Hz, blocks of " + juce::String (c.block));
        auto input = noise (c.rate, 11.2);
        const int silenceStart = (int) c.rate;
        input.clear (silenceStart, input.getNumSamples() - silenceStart);
        const int bypassStart = blockStartAt (1.0, c.rate, c.block);
        const int bypassEnd = blockStartAt (11.0, c.rate, c.block);
        const int heard = (int) (0.1 * c.rate);

        const auto never = render (c.build, c.rate, c.block, longTailFullyWet, input, neverBypassed);
        const auto bypassed = render (c.build, c.rate, c.block, longTailFullyWet, input,
                                      [&] (int, int start) { return start >= bypassStart && start < bypassEnd; });
        ASSERT_EQ (never.getNumSamples(), input.getNumSamples());
        ASSERT_EQ (bypassed.getNumSamples(), input.getNumSamples());

        const float expected = peak (never, bypassEnd, heard);
        const float actual = peak (bypassed, bypassEnd, heard);
        EXPECT_LT (expected, 1.0e-4f) << "the never-bypassed tail has died: " << dBFS (expected);
        EXPECT_LE (actual, expected) << "after un-bypass: " << dBFS (actual) << ", never bypassed: " << dBFS (expected);
    }
}

TEST (HostBypass, TogglingStepsNoMoreThanFourTimesTheUnbypassedSound)
{
    // The switch flips every `every` blocks over 1 s of the sine at Output Mix 80 %.
    const struct
    {
        Build build;
        double rate;
        int block, every;
    } cases[] = {
        { Build::vst3, 44100.0, 512, 1 }, { Build::vst2, 44100.0, 512, 1 }, { Build::vst3, 44100.0, 64, 1 },
        { Build::vst2, 48000.0, 32, 1 },  { Build::vst3, 48000.0, 128, 3 }, { Build::vst2, 44100.0, 256, 4 },
        { Build::vst3, 96000.0, 256, 2 }, { Build::vst2, 192000.0, 1024, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (nameOf (c.build)) + " at " + juce::String (c.rate) + " Hz, blocks of " + juce::String (c.block)
                      + ", switched every " + juce::String (c.every));
        const auto input = sine (c.rate, 1.0);
        const auto never = render (c.build, c.rate, c.block, mostlyWet, input, neverBypassed);
        const auto toggled = render (c.build, c.rate, c.block, mostlyWet, input, [&] (int b, int) { return (b / c.every) % 2 == 1; });
        ASSERT_EQ (toggled.getNumSamples(), input.getNumSamples());

        const float own = largestStep (never);
        EXPECT_GT (own, 0.0f);
        EXPECT_LE (largestStep (toggled), 4.0f * own) << "never bypassed: " << own;
    }
}

TEST (HostBypass, EachSwitchRampsToTheOtherSideWithinAFewMilliseconds)
{
    // Noise, bypassed from 0.3 s to 0.6 s: the input bit for bit 2 to 20 ms after the switch on,
    // and the never-bypassed render bit for bit 2 to 20 ms after the switch off.
    const struct
    {
        Build build;
        double rate;
        int block;
    } cases[] = {
        { Build::vst3, 44100.0, 512 }, { Build::vst2, 44100.0, 512 }, { Build::vst3, 96000.0, 64 },
        { Build::vst2, 48000.0, 32 },  { Build::vst3, 192000.0, 2048 }, { Build::vst2, 88200.0, 1000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (nameOf (c.build)) + " at " + juce::String (c.rate) + " Hz, blocks of " + juce::String (c.block));
        const auto input = noise (c.rate, 0.9);
        const int on = blockStartAt (0.3, c.rate, c.block), off = blockStartAt (0.6, c.rate, c.block);
        const int end = input.getNumSamples();

        const auto never = render (c.build, c.rate, c.block, mostlyWet, input, neverBypassed);
        const auto switched = render (c.build, c.rate, c.block, mostlyWet, input, [&] (int, int start) { return start >= on && start < off; });
        ASSERT_EQ (switched.getNumSamples(), end);

        EXPECT_EQ (samplesUntilSame (switched, never, 0, on), 0) << "before the switch";
        const double toInput = samplesUntilSame (switched, input, on, off) / c.rate;
        const double toReverb = samplesUntilSame (switched, never, off, end) / c.rate;
        EXPECT_TRUE (toInput >= 0.002 && toInput <= 0.020) << "the input after " << toInput * 1000.0 << " ms";
        EXPECT_TRUE (toReverb >= 0.002 && toReverb <= 0.020) << "the never-bypassed sound after " << toReverb * 1000.0 << " ms";
    }
}

TEST (HostBypass, ABypassBeforeTheFirstBlockOrInARestoredStateHoldsFromTheNextSample)
{
    // Noise, bypassed from `from` (0: set before the first block) to 0.5 s. From `from` on the
    // output is the input, with no ramp from the reverb's side; after the switch off it becomes
    // the never-bypassed render within the ramp, as the engine ran on meanwhile.
    enum class How { setBeforeTheFirstBlock, restoredWhilePlaying };
    const struct
    {
        Build build;
        How how;
        int block;
    } cases[] = {
        { Build::vst3, How::setBeforeTheFirstBlock, 512 },
        { Build::vst2, How::setBeforeTheFirstBlock, 512 },
        { Build::vst3, How::setBeforeTheFirstBlock, 64 },
        { Build::vst2, How::setBeforeTheFirstBlock, 64 },
        { Build::vst3, How::restoredWhilePlaying, 512 },
        { Build::vst2, How::restoredWhilePlaying, 256 },
    };

    for (const auto& c : cases)
    {
        const bool restored = c.how == How::restoredWhilePlaying;
        SCOPED_TRACE (juce::String (nameOf (c.build)) + (restored ? ", restored while playing" : ", set before the first block")
                      + ", blocks of " + juce::String (c.block));
        const auto input = noise (kRate, 0.8);
        const int from = restored ? blockStartAt (0.2, kRate, c.block) : 0;
        const int off = blockStartAt (0.5, kRate, c.block);
        const int end = input.getNumSamples();

        // The state both renders restore: the same settings, the switch on for one and off for the
        // other (the VST3 state holds it; VST2 hosts send effSetBypass after the chunk).
        const auto savedState = [&] (bool on)
        {
            Player source (c.build, kRate, c.block, mostlyWet);
            juce::AudioBuffer<float> scratch (2, c.block);
            if (on)
                source.setBypass (true);
            source.play (input, scratch, 0, c.block);
            return c.build == Build::vst3 ? vst3ComponentState (*source.plugin) : vst2Chunk (*source.plugin);
        };
        // A VST3 host learns the switch from the state, and later sets it off; a VST2 host sends
        // it with the chunk (render's schedule does).
        const bool vst3Restore = restored && c.build == Build::vst3;
        const auto restore = [&] (const juce::MemoryBlock& state, bool switchedOn)
        {
            return [&, state, switchedOn] (Player& player, int start)
            {
                if (restored && start == from)
                {
                    if (c.build == Build::vst3)
                        setVst3ComponentState (*player.plugin, state);
                    else
                        juce::VSTPluginFormat::setChunkData (player.plugin.get(), state.getData(), (int) state.getSize(), false);
                }
                if (vst3Restore && switchedOn && start == off)
                    player.setBypass (false);
            };
        };
        const auto stateOff = savedState (false), stateOn = savedState (true);

        const auto never = render (c.build, kRate, c.block, mostlyWet, input, neverBypassed, restore (stateOff, false));
        const auto bypassed = render (c.build, kRate, c.block, mostlyWet, input,
                                      [&] (int, int start) { return ! vst3Restore && start >= from && start < off; },
                                      restore (stateOn, true));
        ASSERT_EQ (bypassed.getNumSamples(), end);

        EXPECT_EQ (samplesUntilSame (bypassed, never, 0, from), 0) << "before the bypass";
        EXPECT_EQ (samplesUntilSame (bypassed, input, from, off), 0) << "the input from the first bypassed sample";
        const double toReverb = samplesUntilSame (bypassed, never, off, end) / kRate;
        EXPECT_TRUE (toReverb >= 0.002 && toReverb <= 0.020) << "the never-bypassed sound after " << toReverb * 1000.0 << " ms";
    }
}

TEST (HostBypass, NeverBypassedRendersAreTheProcessorsOwn)
{
    // Whether the host leaves the switch alone or keeps sending "off", the sound is that of the
    // processor class run in a process of its own, bit for bit.
    const struct
    {
        Build build;
        double rate;
        int block;
        bool sendsOff;
    } cases[] = {
        { Build::vst3, 44100.0, 512, false }, { Build::vst2, 44100.0, 512, false }, { Build::vst3, 48000.0, 64, true },
        { Build::vst2, 48000.0, 64, true },   { Build::vst3, 96000.0, 1000, false }, { Build::vst2, 192000.0, 37, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (nameOf (c.build)) + " at " + juce::String (c.rate) + " Hz, blocks of " + juce::String (c.block)
                      + (c.sendsOff ? ", off sent before every block" : ""));
        const auto input = noise (c.rate, 0.5);
        const auto hosted = render (c.build, c.rate, c.block, mostlyWet, input, neverBypassed, [&] (Player& player, int) {
            if (c.sendsOff)
                player.setBypass (false);
        });
        const auto reference = renderInProcess (input, 2, c.rate, c.block, mostlyWet);
        ASSERT_EQ (reference.getNumSamples(), input.getNumSamples());
        EXPECT_EQ (samplesUntilSame (hosted, reference, 0, input.getNumSamples()), 0);
    }
}
} // namespace
