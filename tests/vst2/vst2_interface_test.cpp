// The records of the VST 2.4 interface layer at the sizes and offsets JUCE's VST2 client, VST3
// client and VST2 hosting count on. JUCE includes the layer inside its namespace Vst2; so do we.
#include <gtest/gtest.h>

#include <cstddef>

namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffectx.h>
#include <pluginterfaces/vst2.x/vstfxstore.h>
} // namespace Vst2

namespace
{
TEST (Vst2Interface, SpeakerArrangementHoldsEightSpeakers)
{
    using Vst2::VstSpeakerArrangement;
    using Vst2::VstSpeakerProperties;
    constexpr auto base = offsetof (VstSpeakerArrangement, speakers);

    EXPECT_EQ (offsetof (VstSpeakerArrangement, type), 0u);
    EXPECT_EQ (offsetof (VstSpeakerArrangement, numChannels), 4u);
    EXPECT_EQ (base, 8u);
    EXPECT_EQ (sizeof (VstSpeakerArrangement), base + 8 * sizeof (VstSpeakerProperties));

    // JUCE's VstSpeakerConfigurationHolder allocates sizeof (VstSpeakerArrangement) plus room for
    // the speakers past the eighth, then writes all of them.
    for (size_t channels = 0; channels <= 24; ++channels)
    {
        const size_t allocated = (channels > 8 ? channels - 8 : 0) * sizeof (VstSpeakerProperties) + sizeof (VstSpeakerArrangement);
        EXPECT_GE (allocated, base + channels * sizeof (VstSpeakerProperties)) << channels << " channels";
    }
}

TEST (Vst2Interface, TimeInfoIsTheHostsRecord)
{
    using Vst2::VstTimeInfo;
    const std::pair<size_t, size_t> fields[] = {
        { offsetof (VstTimeInfo, samplePos), 0 },           { offsetof (VstTimeInfo, sampleRate), 8 },
        { offsetof (VstTimeInfo, tempo), 32 },              { offsetof (VstTimeInfo, cycleEndPos), 56 },
        { offsetof (VstTimeInfo, timeSigNumerator), 64 },   { offsetof (VstTimeInfo, timeSigDenominator), 68 },
        { offsetof (VstTimeInfo, smpteOffset), 72 },        { offsetof (VstTimeInfo, smpteFrameRate), 76 },
        { offsetof (VstTimeInfo, samplesToNextClock), 80 }, { offsetof (VstTimeInfo, flags), 84 },
    };
    for (auto& [offset, expected] : fields)
        EXPECT_EQ (offset, expected);

    // A host hands over exactly this much; JUCE's client reads any field of it.
    EXPECT_EQ (sizeof (VstTimeInfo), 88u);
}

TEST (Vst2Interface, BankHeaderIs160BytesBeforeTheChunk)
{
    using Vst2::fxBank;
    const std::pair<size_t, size_t> fields[] = {
        { offsetof (fxBank, chunkMagic), 0 },      { offsetof (fxBank, byteSize), 4 },
        { offsetof (fxBank, fxMagic), 8 },         { offsetof (fxBank, version), 12 },
        { offsetof (fxBank, fxID), 16 },           { offsetof (fxBank, fxVersion), 20 },
        { offsetof (fxBank, numPrograms), 24 },    { offsetof (fxBank, currentProgram), 28 },
        { offsetof (fxBank, future), 32 },         { offsetof (fxBank, content.data.size), 156 },
        { offsetof (fxBank, content.data.chunk), 160 }, { offsetof (fxBank, content.programs), 156 },
    };
    for (auto& [offset, expected] : fields)
        EXPECT_EQ (offset, expected);

    // JUCE's VST3 client fills a bank on the stack and writes its first 160 bytes.
    EXPECT_GE (sizeof (fxBank), 160u);
    EXPECT_EQ (sizeof (fxBank::future), 124u);
}

TEST (Vst2Interface, ProgramRecordMatchesTheFxpLayout)
{
    using Vst2::fxProgram;
    const std::pair<size_t, size_t> fields[] = {
        { offsetof (fxProgram, chunkMagic), 0 },  { offsetof (fxProgram, byteSize), 4 },
        { offsetof (fxProgram, fxMagic), 8 },     { offsetof (fxProgram, version), 12 },
        { offsetof (fxProgram, fxID), 16 },       { offsetof (fxProgram, fxVersion), 20 },
        { offsetof (fxProgram, numParams), 24 },  { offsetof (fxProgram, prgName), 28 },
        { offsetof (fxProgram, content.params), 56 }, { offsetof (fxProgram, content.data.size), 56 },
        { offsetof (fxProgram, content.data.chunk), 60 },
    };
    for (auto& [offset, expected] : fields)
        EXPECT_EQ (offset, expected);
}
} // namespace
