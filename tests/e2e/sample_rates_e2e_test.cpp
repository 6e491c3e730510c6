// Sample rates a broken host sends, through the built VST3 (setupProcessing) and VST2
// (effSetSampleRate): the process's memory stays bounded, and the sound is that of an instance
// sent the nearest ends of 8 to 768 kHz instead; a host that switches rates thousands of times
// holds what one switch takes.
#include "FormatBuildsSupport.h"
#include "SameSamples.h"

#include <fstream>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace
{
using namespace halvane2test;

juce::int64 residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    juce::int64 pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (juce::int64) ::sysconf (_SC_PAGESIZE);
}

struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginInstance>()> load;
};
const Format formats[] = { { "VST3", loadVst3 }, { "VST2", loadVst2 } };

juce::AudioBuffer<float> renderAt (juce::AudioPluginInstance& plugin, double rate)
{
    juce::AudioBuffer<float> input;
    halvane2host::makeSignal ("noise", kRate, 4 * kBlock, 2, input);
    halvane2host::ChannelLayout stereo;
    halvane2host::ChannelLayout::fromName ("stereo", stereo);
    return halvane2host::render (plugin, input, stereo, rate, kBlock);
}

// Prepared at each rate in turn as a host does, then a render at the last.
juce::AudioBuffer<float> renderAfter (juce::AudioPluginInstance& plugin, const std::vector<double>& rates)
{
    for (size_t i = 0; i + 1 < rates.size(); ++i)
    {
        plugin.setRateAndBufferSizeDetails (rates[i], kBlock);
        plugin.prepareToPlay (rates[i], kBlock);
        plugin.releaseResources();
    }
    return renderAt (plugin, rates.back());
}

TEST (SampleRatesE2E, RatesNoHostUsesKeepMemoryBoundedAndSoundAsTheNearestEnds)
{
    struct Sequence
    {
        const char* what;
        std::vector<double> rates, ends; // each prepared in turn, the last one rendered
    };
    const Sequence sequences[] = {
        { "0.001 Hz, then 48 kHz", { 0.001, 48000.0 }, { 8000.0, 48000.0 } },
        { "1e-40 Hz, then 48 kHz", { 1e-40, 48000.0 }, { 8000.0, 48000.0 } },
        { "1 GHz", { 1.0e9 }, { 768000.0 } },
        { "1 THz", { 1.0e12 }, { 768000.0 } },
    };
    // An instance at 768 kHz holds about 26 MB of delay lines.
    constexpr juce::int64 bound = 64 << 20;

    for (const auto& format : formats)
        for (const auto& s : sequences)
        {
            SCOPED_TRACE (juce::String (format.name) + ", " + s.what);
            const auto before = residentBytes();
            auto plugin = format.load();
            ASSERT_NE (plugin, nullptr);

            const auto out = renderAfter (*plugin, s.rates);
            EXPECT_LT (residentBytes() - before, bound);
            plugin.reset();

            auto atTheEnds = format.load();
            ASSERT_NE (atTheEnds, nullptr);
            EXPECT_TRUE (sameSamples (out, renderAfter (*atTheEnds, s.ends)));
        }
}
// What the process's allocator holds: exact, where the resident size moves with the kernel's
// paging. The plug-in allocates from the same allocator as the test.
juce::int64 allocatedBytes()
{
    const auto info = ::mallinfo2();
    return (juce::int64) (info.uordblks + info.hblkhd);
}

// 8 kHz and 96 kHz in turn, each prepared as a host prepares (VST3: setActive false,
// setupProcessing, setActive true) and played for a block: the memory after a thousand switches
// is the memory after the first two. Each switch used to add its 4 samples of headroom at the new
// rate to every delay line (1 KB a round trip here; at 768 kHz 8 KB, tens of megabytes over a few
// thousand switches).
void expectRateSwitchesTakeNoMoreMemoryThanOne (const Format& format)
{
    auto plugin = format.load();
    ASSERT_NE (plugin, nullptr);
    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    const auto roundTrip = [&]
    {
        for (const double rate : { 8000.0, 96000.0 })
        {
            plugin->releaseResources();
            plugin->setRateAndBufferSizeDetails (rate, kBlock);
            plugin->prepareToPlay (rate, kBlock);
            block.clear();
            plugin->processBlock (block, midi);
        }
    };

    roundTrip();
    roundTrip();
    const auto afterOne = allocatedBytes();
    for (int i = 0; i < 500; ++i)
        roundTrip();
    EXPECT_LT (allocatedBytes() - afterOne, juce::int64 (64 << 10)) << format.name;
}

TEST (SampleRatesE2E, ThousandsOfRateSwitchesTakeTheMemoryOfOneVst3) { expectRateSwitchesTakeNoMoreMemoryThanOne (formats[0]); }
TEST (SampleRatesE2E, ThousandsOfRateSwitchesTakeTheMemoryOfOneVst2) { expectRateSwitchesTakeNoMoreMemoryThanOne (formats[1]); }
} // namespace
