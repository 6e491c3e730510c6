// Component states that JUCE's VST3 client would read out of bounds, loop on or allocate for
// without end, handed to the built VST3 as a host restoring a damaged project does: refused, the
// instance keeps its settings and still restores a good state afterwards.
#include "FormatBuildsSupport.h"


namespace
{
using namespace halvane2test;

// A processor state block that applies a name and one value.
juce::MemoryBlock processorState()
{
    const char* xml = R"(<Halvane2PresetFile><PluginState PresetName="Hostile"/><Param Index="1" Value="1"/></Halvane2PresetFile>)";
    return Bytes().text ("VC2!").little32 ((juce::uint32) std::strlen (xml)).text (xml).get();
}

// The processor's state followed by JUCE's trailer around the given private data.
juce::MemoryBlock withTrailer (const juce::MemoryBlock& privateData)
{
    return Bytes().block (processorState()).zeros (8).block (privateData).little64 (privateData.getSize()).text ("JUCEPrivateData").get();
}

// JUCE's private value tree with its type and then the given bytes.
juce::MemoryBlock privateTree (const juce::MemoryBlock& rest)
{
    return Bytes().text ("JUCEPrivateData").byte (0).block (rest).get();
}
} // namespace

TEST (Vst3HostileState, StatesJucesLoadersCannotReadAreRefused)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    applyDistinctSettings (*plugin);
    const auto good = vst3ComponentState (*plugin);
    ASSERT_GT (good.getSize(), (size_t) 176);

    auto negativeChunk = good;
    for (size_t i = 172; i < 176; ++i)
        negativeChunk[i] = (char) 0xff;

    const auto presetHeader = [] (juce::uint32 listOffset) { return Bytes().text ("VST3").little32 (1).zeros (32).little32 (listOffset); };
    const juce::MemoryBlock hugeCount = Bytes().byte (4).little32 (0x7fffffff).get();

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const Case cases[] {
        { "VST2 header length past the end", Bytes().text ("VstW").big32 (0x7ffffff0).big32 (1).big32 (0).zeros (8).get() },
        { "negative VST2 header length", Bytes().text ("VstW").big32 (0x80000000).big32 (1).big32 (0).zeros (8).get() },
        { "bank shorter than its header", Bytes().text ("CcnK").zeros (20).get() },
        { "bank with a negative chunk size", negativeChunk },
        { "preset file with its chunk list past the end", presetHeader (0x7ffffff0).zeros (4).get() },
        { "preset file entry with a negative offset",
          presetHeader (48).zeros (4).text ("List").little32 (1).text ("Comp").little64 ((juce::uint64) -0x4000000000ll).little64 (0x4000000000ull + 10).get() },
        { "trailer with a huge private length", Bytes().zeros (8).little64 (0x7fff0000).text ("JUCEPrivateData").get() },
        { "trailer longer than the state", Bytes().zeros (8).little64 (24).text ("JUCEPrivateData").get() },
        { "private data with a huge child count", withTrailer (privateTree (Bytes().byte (0).block (hugeCount).get())) },
        { "private data with a huge property count", withTrailer (privateTree (hugeCount)) },
        { "private data with a huge array",
          withTrailer (privateTree (Bytes().byte (1).byte (1).text ("Bypass").byte (0).byte (1).byte (2).byte (7).block (hugeCount).get())) },
    };

    for (const auto& c : cases)
    {
        setVst3ComponentState (*plugin, c.bytes);
        EXPECT_EQ (vst3ComponentState (*plugin), good) << c.what;
    }

    auto other = loadVst3();
    ASSERT_NE (other, nullptr);
    setVst3ComponentState (*other, good);
    expectSameParameterValues (*plugin, *other);
}

TEST (Vst3HostileState, WellFormedWrappingsStillLoad)
{
    // The plain processor state, and the same with a trailer whose tree holds every kind of value.
    const juce::MemoryBlock everyKind = Bytes()
        .byte (1).byte (6)                                                              // six properties
        .text ("Bypass").byte (0).byte (1).byte (1).byte (3)                           // false
        .text ("i").byte (0).byte (1).byte (5).byte (1).little32 (7)                   // int
        .text ("d").byte (0).byte (1).byte (9).byte (4).little64 (0)                   // double
        .text ("s").byte (0).byte (1).byte (3).byte (5).text ("x").byte (0)           // string
        .text ("b").byte (0).byte (1).byte (3).byte (8).byte (1).byte (2)             // binary
        .text ("a").byte (0).byte (1).byte (6).byte (7).byte (1).byte (1).byte (1).byte (1).byte (2) // [true]
        .byte (0)                                                                       // no children
        .get();

    for (const auto& state : { processorState(), withTrailer (privateTree (everyKind)) })
    {
        auto plugin = loadVst3();
        ASSERT_NE (plugin, nullptr);
        setVst3ComponentState (*plugin, state);
        EXPECT_EQ (plugin->getParameters()[1]->getValue(), 1.0f);
    }
}
