// The plug-in state: JUCE's binary XML block around the preset element and the editor size.
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace presettest;

namespace
{
// Values chosen to differ from the defaults, so a restore that applies nothing can be told apart
// from one that resets.
const Values kSome { 0.1f, 0.2f, 0.3f, 0.5f, 1.0f, 0.5f, 0.0f, 0.9f, 0.4f, 1.0f, 0.0f };

// Builds a state block as magic, length field, then the text. The length field can be given
// separately so that it disagrees with the text.
juce::MemoryBlock stateBlock (const juce::String& text, int lengthField)
{
    juce::MemoryOutputStream out;
    // writeInt stores the int little-endian, so the first four bytes match the magic that
    // BlockIsMagicLengthAndTheStateElement reads back as text.
    out.writeInt (0x21324356);
    out.writeInt (lengthField);
    out << text;
    return out.getMemoryBlock();
}

juce::MemoryBlock stateBlock (const juce::String& text)
{
    // The length field equals the UTF-8 byte count of the text, as in a well-formed block.
    return stateBlock (text, (int) text.getNumBytesAsUTF8());
}

struct HostDisplayRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    // Counts host update calls, so a test can check that exactly one is sent per restore.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++updates; }
    int updates = 0;
};

class StateTest : public ::testing::Test
{
protected:
    Halvane2AudioProcessor processor;

    void SetUp() override
    {
        setNormalisedValues (processor, kSome);
        processor.setPresetName ("Before");
        // 1200 by 400 differs from the default 900 by 300, so a restored or reset size is visible.
        processor.setUiSize (1200, 400);
    }

    void restore (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    void expectUnchanged (const std::string& what)
    {
        EXPECT_EQ (normalisedValues (processor), kSome) << what;
        EXPECT_EQ (processor.getPresetName(), "Before") << what;
        EXPECT_EQ (processor.getUiSize().width, 1200) << what;
        EXPECT_EQ (processor.getUiSize().height, 400) << what;
    }
};

// A full preset with a Reload element of 600 by 200, so one restore changes the name, Reverb Time
// and the editor size.
const char* const kPresetWithReload = R"(<Halvane2PresetFile><PluginState PresetName="Restored"/><Param Index="1" Value="1"/><Reload uiWidth="600" uiHeight="200"/></Halvane2PresetFile>)";
} // namespace

TEST_F (StateTest, RestoresIntoANewInstanceAndSavesTheSameBytes)
{
    processor.ignoreMixOnPresetLoad = true; // not part of the state
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    Halvane2AudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (normalisedValues (restored), kSome);
    EXPECT_EQ (restored.getPresetName(), "Before");
    EXPECT_EQ (restored.getUiSize().width, 1200);
    EXPECT_EQ (restored.getUiSize().height, 400);
    // The flag is not saved in the state, so the new instance keeps its default false.
    EXPECT_FALSE (restored.ignoreMixOnPresetLoad);

    juce::MemoryBlock again;
    restored.getStateInformation (again);
    // Saving the restored instance must give the same bytes, so nothing is lost or reordered in a
    // round trip.
    EXPECT_EQ (again, saved);
}

TEST_F (StateTest, BlockIsMagicLengthAndTheStateElement)
{
    // The block starts with other contents. The magic must still be found at offset 0, so
    // getStateInformation replaces the block rather than appending to it.
    juce::MemoryBlock block ("stale contents that must go", 27);
    processor.getStateInformation (block);

    ASSERT_GT (block.getSize(), 8u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // Bytes 4 to 7 hold the XML length, little-endian, and the document follows from byte 8.
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    ASSERT_GT (length, 0);
    ASSERT_LE ((size_t) length + 8, block.getSize());

    auto state = juce::parseXML (juce::String::fromUTF8 (bytes + 8, length));
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "Halvane2PresetFile");
    EXPECT_EQ (state->getChildByName ("PluginState")->getStringAttribute ("PresetName"), "Before");
    // One PluginState, one Param per parameter and one Reload.
    EXPECT_EQ (state->getNumChildElements(), 1 + kNumParameters + 1);
    auto* reload = state->getChildByName ("Reload");
    ASSERT_NE (reload, nullptr);
    EXPECT_EQ (reload->getStringAttribute ("uiWidth"), "1200");
    EXPECT_EQ (reload->getStringAttribute ("uiHeight"), "400");
}

TEST_F (StateTest, UnreadableBlocksApplyNothingButStillUpdateTheHost)
{
    const auto good = stateBlock (kPresetWithReload);
    auto badMagic = good;
    static_cast<char*> (badMagic.getData())[3] = '?';

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    const Case cases[] {
        { "empty", {} },
        { "exactly 8 bytes", stateBlock ({}, 100) },
        { "wrong magic", badMagic },
        { "length 0", stateBlock (kPresetWithReload, 0) },
        { "length with its top bit set", stateBlock (kPresetWithReload, (int) 0x80000010u) },
        { "length cuts the document short", stateBlock (kPresetWithReload, 40) },
        { "not XML", stateBlock ("VC2! is not a document") },
        { "processing instruction inside", stateBlock (R"(<Halvane2PresetFile><?pi?>text<Reload uiWidth="1" uiHeight="1"/></Halvane2PresetFile>)") },
        { "invalid UTF-8", stateBlock (juce::String::fromUTF8 ("<Halvane2PresetFile><PluginState PresetName=\"\xff\xff\"/></Halvane2PresetFile>")) },
        { "random bytes", juce::MemoryBlock ("\x56\x43\x32\x21\x05\x00\x00\x00\xff\xfe\x00<\x01", 13) },
    };

    for (const auto& c : cases)
    {
        HostDisplayRecorder host;
        processor.addListener (&host);
        restore (c.block);
        processor.removeListener (&host);

        expectUnchanged (c.what);
        // Even when nothing is applied, the host gets exactly one update.
        EXPECT_EQ (host.updates, 1) << c.what;
    }

    // Null data with size 0 must leave everything as it was.
    processor.setStateInformation (nullptr, 0);
    expectUnchanged ("null data");
}

TEST_F (StateTest, LengthBeyondTheDataIsCutToTheData)
{
    // The length field is far beyond the block, so it is cut to the bytes present and the whole
    // document is applied.
    restore (stateBlock (kPresetWithReload, 100000));

    EXPECT_EQ (processor.getPresetName(), "Restored");
    EXPECT_EQ (processor.getTaggedParameterNormalised (kReverbTime), 1.0f);
    EXPECT_EQ (processor.getUiSize().width, 600);
    EXPECT_EQ (processor.getUiSize().height, 200);
}

TEST_F (StateTest, EditorSizeFollowsTheReloadElementAlone)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool presetApplied;
        int width, height;
    };
    // The cases show that Reload is found under any root and in any capitals, that only the first
    // Reload counts, and that a missing attribute sets that dimension to 0.
    const Case cases[] {
        { "no Reload", R"(<Halvane2PresetFile><PluginState PresetName="Restored"/><Param Index="1" Value="1"/></Halvane2PresetFile>)",
          true, 1200, 400 },
        { "foreign root with Reload", R"(<Other><PluginState PresetName="Restored"/><Param Index="1" Value="1"/><Reload uiWidth="600" uiHeight="200"/></Other>)",
          false, 600, 200 },
        { "Reload without attributes", R"(<Halvane2PresetFile><PluginState PresetName="Restored"/><Param Index="1" Value="1"/><Reload/></Halvane2PresetFile>)",
          true, 0, 0 },
        { "Reload in other capitals, height missing", R"(<Halvane2PresetFile><PluginState PresetName="Restored"/><Param Index="1" Value="1"/><RELOAD uiWidth="1800"/></Halvane2PresetFile>)",
          true, 1800, 0 },
        { "first Reload wins", R"(<Other><Reload uiWidth="450" uiHeight="150"/><Reload uiWidth="1" uiHeight="2"/></Other>)",
          false, 450, 150 },
    };

    for (const auto& c : cases)
    {
        // The fixture already ran SetUp once. Calling it again resets values, name and size
        // between cases.
        SetUp();
        restore (stateBlock (c.text));

        EXPECT_EQ (processor.getUiSize().width, c.width) << c.what;
        EXPECT_EQ (processor.getUiSize().height, c.height) << c.what;
        EXPECT_EQ (processor.getPresetName(), c.presetApplied ? "Restored" : "Before") << c.what;
        // kSome[kReverbTime] is 0.2, so an unapplied preset keeps Reverb Time away from the 1 that
        // the text sets.
        EXPECT_EQ (processor.getTaggedParameterNormalised (kReverbTime), c.presetApplied ? 1.0f : kSome[kReverbTime]) << c.what;
    }
}
