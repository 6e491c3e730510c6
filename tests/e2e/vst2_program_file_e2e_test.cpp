// The host's check of a VST2 program or bank file against its counts before JUCE's hosting
// reads it: JUCE reads as many values and programs as the file claims, whatever its size.
#include "FormatBuildsSupport.h"
#include "Vst2ProgramFile.h"

namespace
{
using namespace halvane2test;

// A program ('FxCk') of the given values, claiming numParams of them.
Bytes program (int numParams, std::initializer_list<float> values)
{
    // Big-endian header fields in the VST2 program file's order: the chunk tag, a byte size of
    // zero, the program kind, version 1, the plug-in ID, version 1 and the claimed count. These
    // come to 28 bytes, and the name field follows them.
    Bytes b;
    b.text ("CcnK").big32 (0).text ("FxCk").big32 (1).text ("Hlv2").big32 (1).big32 ((juce::uint32) numParams);
    // The name field is 28 bytes: the 7 letters and then 21 zeros.
    b.text ("Program").zeros (28 - 7);
    for (float v : values)
    {
        juce::uint32 bits;
        // Copies each float's bits and writes them big-endian, so the value bytes follow the
        // file's byte order on any machine.
        std::memcpy (&bits, &v, 4);
        b.big32 (bits);
    }
    return b;
}

// Truncates a copy to the given size, which gives a file whose counts claim more than it holds.
juce::MemoryBlock cut (juce::MemoryBlock block, size_t size)
{
    block.setSize (size);
    return block;
}

// The same header layout as a program, but with a bank or chunk kind and a count of programs. No
// name or data follow, so each case appends what it needs.
Bytes bankHeader (const char* kind, int count)
{
    return Bytes().text ("CcnK").big32 (0).text (kind).big32 (1).text ("Hlv2").big32 (1).big32 ((juce::uint32) count);
}

const std::initializer_list<float> kEleven { 0.5f, 0.25f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, 0.75f, 0.0f, 1.0f };
} // namespace

TEST (Vst2ProgramFile, CountsMustFitTheSize)
{
    // 28 header bytes, 28 name bytes and 4 bytes per value: 100 bytes for eleven values.
    const auto full = program (11, kEleven).get();

    const auto bank = [] (int count, int secondCount)
    {
        // Appends 128 zero bytes after the bank header, then two programs. The second program may
        // claim a different count, which makes the two programs differ in length.
        return bankHeader ("FxBk", count).zeros (128).block (program (11, kEleven).get()).block (program (secondCount, kEleven).get());
    };
    const auto twoPrograms = bank (2, 11).get();

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool fits;
    };
    // Cutting to 28 keeps only the header with its huge count, and cutting to 40 leaves 12 of the
    // 28 name bytes. A file too short for a header, or without the program tag, is expected to
    // pass.
    const Case cases[] {
        { "28-byte program claiming 2^31 - 1 values", cut (program (0x7fffffff, {}).get(), 28), false },
        { "program holding its eleven values", full, true },
        { "program one byte short of them", cut (full, full.getSize() - 1), false },
        { "program without its name", cut (program (0, {}).get(), 40), false },
        { "bank of two programs", twoPrograms, true },
        { "bank one byte short", cut (twoPrograms, twoPrograms.getSize() - 1), false },
        { "bank whose programs disagree on their length", bank (2, 12).get(), false },
        { "bank claiming 2^31 - 1 programs", bank (0x7fffffff, 11).get(), false },
        { "chunk bank without its chunk size", bankHeader ("FBCh", 1).get(), false },
        { "chunk bank with its header", bankHeader ("FBCh", 1).zeros (132).get(), true },
        { "program chunk without its chunk size", bankHeader ("FPCh", 1).get(), false },
        { "too short to be read at all", Bytes().text ("CcnK").get(), true },
        { "not a program file", Bytes().text ("VC2!").zeros (40).get(), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (halvane2host::vst2ProgramFileFits (c.bytes.getData(), c.bytes.getSize(), 0), c.fits) << c.what;
}

TEST (Vst2ProgramFile, TheHostRefusesShortFilesAndLoadsWholeOnes)
{
    auto plugin = loadVst2();
    ASSERT_NE (plugin, nullptr);
    const auto before = vst2Chunk (*plugin);

    // A refused restore must leave the plug-in's chunk exactly as it was.
    EXPECT_FALSE (halvane2host::restoreState (*plugin, cut (program (0x7fffffff, {}).get(), 28)));
    EXPECT_EQ (vst2Chunk (*plugin), before);

    // A whole program restores each value into the parameter at the same index.
    ASSERT_TRUE (halvane2host::restoreState (*plugin, program (11, kEleven).get()));
    int i = 0;
    for (float expected : kEleven)
        EXPECT_NEAR (plugin->getParameters()[i++]->getValue(), expected, 1.0e-6f) << "parameter " << i - 1;
}
