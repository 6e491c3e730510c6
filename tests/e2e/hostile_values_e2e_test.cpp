// Values a misbehaving host hands the built VST3 and VST2: NaN, infinities and numbers outside
// 0..1, set directly, typed as text, or read from a VST2 program file. No crash, no non-finite
// sample, and a NaN changes nothing at all.
#include "FormatBuildsSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
using namespace halvane2test;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginInstance>()> load;
};
const Format formats[] = { { "VST3", loadVst3 }, { "VST2", loadVst2 } };

// 0.2 s of noise, then 0.1 s of tail.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> input;
    halvane2host::makeSignal ("noise", kRate, (int) (0.3 * kRate), 2, input);
    input.clear ((int) (0.2 * kRate), (int) (0.1 * kRate));
    halvane2host::ChannelLayout stereo;
    halvane2host::ChannelLayout::fromName ("stereo", stereo);
    return halvane2host::render (plugin, input, stereo, kRate, kBlock);
}

// The value as the host sends it, without the clamping of halvane2host::setParameter.
void setRaw (juce::AudioPluginInstance& plugin, int id, float normalised)
{
    auto* p = halvane2host::findParameter (plugin, juce::String (id));
    ASSERT_NE (p, nullptr);
    p->setValueNotifyingHost (normalised);
}

::testing::AssertionResult allFinite (const juce::AudioBuffer<float>& b)
{
    if (b.getNumChannels() != 2 || b.getNumSamples() == 0)
        return ::testing::AssertionFailure() << "nothing rendered";
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return ::testing::AssertionFailure() << "channel " << ch << " sample " << i << " is " << b.getSample (ch, i);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameSamples (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    if (expected.getNumChannels() != actual.getNumChannels() || expected.getNumSamples() != actual.getNumSamples())
        return ::testing::AssertionFailure() << "different sizes";
    for (int ch = 0; ch < expected.getNumChannels(); ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (std::memcmp (expected.getReadPointer (ch) + i, actual.getReadPointer (ch) + i, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << ch << " sample " << i << ": " << actual.getSample (ch, i)
                                                     << " instead of " << expected.getSample (ch, i);
    return ::testing::AssertionSuccess();
}

TEST (HostileValues, EveryParameterTakesNaNInfinitiesAndValuesOutsideTheRange)
{
    for (auto& format : formats)
    {
        SCOPED_TRACE (format.name);
        auto untouched = format.load();
        ASSERT_NE (untouched, nullptr);
        const auto reference = render (*untouched);
        ASSERT_TRUE (allFinite (reference));

        for (int id = 0; id < kNumParameters; ++id)
        {
            SCOPED_TRACE ("parameter " + juce::String (id));
            auto withNaN = format.load();
            ASSERT_NE (withNaN, nullptr);
            setRaw (*withNaN, id, nan);
            EXPECT_TRUE (sameSamples (reference, render (*withNaN)));

            auto plugin = format.load();
            ASSERT_NE (plugin, nullptr);
            for (float value : { inf, -inf, -1.0f, 7.0f })
            {
                SCOPED_TRACE (value);
                setRaw (*plugin, id, value);
                EXPECT_TRUE (allFinite (render (*plugin)));
                // JUCE's VST3 hosting reports its own copy of what it sent; the VST2 one asks the plug-in.
                if (juce::String (format.name) == "VST2")
                {
                    const float stored = plugin->getParameters()[id]->getValue();
                    EXPECT_TRUE (stored >= 0.0f && stored <= 1.0f) << stored;
                }
            }
        }
    }
}

// Through the VST3 the host asks the plug-in to read the text. (A VST2 host reads it itself: JUCE's
// VST2 hosting has no call for it, and what it makes of "nan" is its own affair; the program file
// below is the VST2 road for a NaN.)
TEST (HostileValues, TypedNanChangesNothing)
{
    {
        auto reference = loadVst3();
        auto typed = loadVst3();
        ASSERT_NE (reference, nullptr);
        ASSERT_NE (typed, nullptr);
        applyDistinctSettings (*reference);
        applyDistinctSettings (*typed);

        for (int id = 0; id < kNumParameters; ++id)
            for (auto* text : { "nan", "NaN", "-nan" })
                EXPECT_TRUE (halvane2host::setParameterFromText (*typed, juce::String (id), text));

        expectSameParameterValues (*reference, *typed);
        EXPECT_TRUE (sameSamples (render (*reference), render (*typed)));
    }
}

// A VST2 program file (fxp, one program of plain parameter values): big-endian header, name, values.
juce::MemoryBlock programFile (const std::vector<float>& values)
{
    juce::MemoryOutputStream out;
    const auto tag = [&] (const char* t) { out.write (t, 4); };
    const auto be = [&] (juce::uint32 v) { out.writeIntBigEndian ((int) v); };
    tag ("CcnK");
    be ((juce::uint32) (48 + 4 * values.size())); // size of what follows this field
    tag ("FxCk");
    be (1);                                          // format version
    be (juce::ByteOrder::bigEndianInt ("Hlv2"));     // plug-in ID
    be (1);                                          // plug-in version
    be ((juce::uint32) values.size());
    char name[28] = "hostile";
    out.write (name, sizeof (name));
    for (float v : values)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &v, sizeof (bits));
        be (bits);
    }
    return out.getMemoryBlock();
}

TEST (HostileValues, Vst2ProgramFileWithANaNKeepsThatParameterAndTakesTheOthers)
{
    const std::vector<float> values { 0.25f, 0.8f, 0.3f, 1.0f, 0.0f, 0.5f, 1.0f, 0.6f, 0.75f, 0.0f, 0.0f };
    ASSERT_EQ ((int) values.size(), kNumParameters);

    for (int id = 0; id < kNumParameters; ++id)
    {
        SCOPED_TRACE ("NaN for parameter " + juce::String (id));
        auto fromFile = loadVst2();
        auto reference = loadVst2();
        ASSERT_NE (fromFile, nullptr);
        ASSERT_NE (reference, nullptr);

        auto withNaN = values;
        withNaN[(size_t) id] = nan;
        const auto file = programFile (withNaN);
        ASSERT_TRUE (juce::VSTPluginFormat::loadFromFXBFile (fromFile.get(), file.getData(), file.getSize()));

        for (int other = 0; other < kNumParameters; ++other)
            if (other != id)
                halvane2host::setParameter (*reference, juce::String (other), values[(size_t) other]);

        expectSameParameterValues (*reference, *fromFile);
        EXPECT_TRUE (sameSamples (render (*reference), render (*fromFile)));
    }
}
} // namespace
