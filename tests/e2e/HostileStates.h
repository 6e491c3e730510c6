#pragma once

// Component states that JUCE's VST3 client would read out of bounds, loop on or allocate for
// without end, and well-formed ones around a small processor state.
#include "FormatBuildsSupport.h"

#include <vector>

namespace halvane2test
{
// A processor state block that applies a name and one value.
inline juce::MemoryBlock processorState()
{
    const char* xml = R"(<Halvane2PresetFile><PluginState PresetName="Hostile"/><Param Index="1" Value="1"/></Halvane2PresetFile>)";
    return Bytes().text ("VC2!").little32 ((juce::uint32) std::strlen (xml)).text (xml).get();
}

// The processor's state followed by JUCE's trailer around the given private data.
inline juce::MemoryBlock withTrailer (const juce::MemoryBlock& privateData)
{
    return Bytes().block (processorState()).zeros (8).block (privateData).little64 (privateData.getSize()).text ("JUCEPrivateData").get();
}

// JUCE's private value tree with its type and then the given bytes.
inline juce::MemoryBlock privateTree (const juce::MemoryBlock& rest)
{
    return Bytes().text ("JUCEPrivateData").byte (0).block (rest).get();
}

struct HostileState
{
    const char* what;
    juce::MemoryBlock bytes;
};

// One of each kind, the bank case made from a good state the component wrote (176 bytes or more).
inline std::vector<HostileState> hostileStates (const juce::MemoryBlock& good)
{
    auto negativeChunk = good;
    for (size_t i = 172; i < 176 && i < negativeChunk.getSize(); ++i)
        negativeChunk[i] = (char) 0xff;

    const auto presetHeader = [] (juce::uint32 listOffset) { return Bytes().text ("VST3").little32 (1).zeros (32).little32 (listOffset); };
    const juce::MemoryBlock hugeCount = Bytes().byte (4).little32 (0x7fffffff).get();

    return {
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
}
} // namespace halvane2test
