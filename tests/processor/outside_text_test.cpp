// Hostile text from outside (clipboard, preset files, state blocks): refused before JUCE's parser
// sees it, whichever reader it reaches, while the plug-in's own documents still read.
#include "OutsideXml.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <sys/stat.h>

using namespace presettest;

namespace
{
// The baseline each reader starts from; it differs from the document, so a change shows whether
// the document was applied.
const Values kSome { 0.1f, 0.2f, 0.3f, 0.5f, 1.0f, 0.5f, 0.0f, 0.9f, 0.4f, 1.0f, 0.0f };

// A document every reader applies: name, one parameter, and the editor size for a state.
const std::string kOpen = R"(<Halvane2PresetFile><PluginState PresetName="Applied"/><Param Index="1" Value="1"/>)";
// The Reload element carries the editor size, which only the state reader is checked for.
const std::string kClose = R"(<Reload uiWidth="600" uiHeight="200"/></Halvane2PresetFile>)";

std::string repeated (const std::string& part, size_t count)
{
    std::string result;
    // Reserving the final size up front avoids regrowth for the large counts used below; a count
    // of 0 returns an empty string.
    result.reserve (part.size() * count);
    for (size_t i = 0; i < count; ++i)
        result += part;
    return result;
}

// The document with extra elements nested inside it, to a total depth of depth.
std::string nestedTo (int depth)
{
    // The root element counts as the first level, so depth 3 adds "<x><x></x></x>"; depth must be
    // at least 1.
    const auto extra = (size_t) depth - 1;
    return kOpen + repeated ("<x>", extra) + repeated ("</x>", extra) + kClose;
}

// A juce::String that holds these bytes as they are, as one built from outside bytes can.
juce::String rawString (const std::string& bytes)
{
    // The end pointer bounds the copy by the string's size, so no terminator is needed.
    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}

// The block the state reader is fed: a 4-byte marker int, then the text's length, then the text
// itself, with JUCE writing the ints little-endian.
juce::MemoryBlock stateBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    return out.getMemoryBlock();
}

class OutsideTextTest : public ::testing::Test
{
protected:
    Halvane2AudioProcessor processor;
    // The temporary file's path is used as a folder: SetUp creates it and TearDown deletes it with
    // everything inside.
    juce::TemporaryFile tempFolder;

    void SetUp() override { ASSERT_TRUE (tempFolder.getFile().createDirectory()); }
    void TearDown() override { tempFolder.getFile().deleteRecursively(); }

    juce::File tempPath (const juce::String& name) const { return tempFolder.getFile().getChildFile (name); }

    // Sets name and editor size to values the document does not carry, so a failed or partial read
    // is visible.
    void reset()
    {
        setNormalisedValues (processor, kSome);
        processor.setPresetName ("Before");
        processor.setUiSize (1200, 400);
    }

    // Whether the reader applied the document: its name, its parameter and, for a state, its size.
    void expectApplied (bool applied, bool withSize, const std::string& what)
    {
        // When applied, only the Reverb Time entry changes, to 1, the value of the one Param
        // element in kOpen.
        auto expected = kSome;
        if (applied)
            expected[kReverbTime] = 1.0f;
        EXPECT_EQ (normalisedValues (processor), expected) << what;
        if (applied)
            EXPECT_EQ (processor.getPresetName(), "Applied") << what;
        // withSize is true only for the state reader.
        if (withSize)
        {
            EXPECT_EQ (processor.getUiSize().width, applied ? 600 : 1200) << what;
            EXPECT_EQ (processor.getUiSize().height, applied ? 200 : 400) << what;
        }
    }

    // Feeds the bytes to the clipboard, file and state readers in turn.
    void expectEveryReader (const std::string& bytes, bool applied, const std::string& what)
    {
        reset();
        processor.presetFromText (rawString (bytes));
        expectApplied (applied, false, what + " (text)");
        if (! applied)
            EXPECT_EQ (processor.getPresetName(), "Before") << what << " (text)";

        reset();
        const auto file = tempPath ("hostile.zelpreset");
        // The bytes are written unchanged, so the file reader sees exactly what the other readers
        // see.
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        processor.presetFromFile (file);
        expectApplied (applied, false, what + " (file)");
        if (! applied)
            EXPECT_EQ (processor.getPresetName(), "Error Loading Preset") << what << " (file)";

        reset();
        const auto block = stateBlock (bytes);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        expectApplied (applied, true, what + " (state)");
        if (! applied)
            EXPECT_EQ (processor.getPresetName(), "Before") << what << " (state)";
    }
};
} // namespace

TEST_F (OutsideTextTest, HostileDocumentsAreRefusedByEveryReader)
{
    // kOpen followed by kClose, the smallest document every reader applies.
    const std::string doc = kOpen + kClose;
    struct Case
    {
        const char* what;
        std::string bytes;
        bool applied;
    };
    // Each pair of depth cases and size cases sits on either side of its limit, so an off-by-one
    // in either direction fails.
    const Case cases[] {
        { "the plain document", doc, true },
        { "nested as deep as allowed", nestedTo (OutsideXml::kMaxNestingDepth), true },
        { "one level deeper", nestedTo (OutsideXml::kMaxNestingDepth + 1), false },
        // Overflows the stack of JUCE's recursive parser on any thread.
        { "25 000 nested elements", nestedTo (25000), false },
        { "nesting hidden from a naive count by quotes", kOpen + repeated ("<x a='/'>", 40) + kClose, false },
        // C0 BC is an overlong '<' and C0 A6 an overlong '&': JUCE decodes them as such, and its
        // parser then never returns, expands a DTD or reads a bad reference.
        { "overlong '<' opening a processing instruction", kOpen + "\xc0\xbc?pi?>text" + kClose, false },
        { "overlong '<' opening a DTD", "\xc0\xbc!DOCTYPE a [\xc0\xbc!ENTITY e 'x'>]>" + kOpen + kClose, false },
        { "overlong '&' before a surrogate reference", kOpen + "<x a=\"\xc0\xa6#xD800;\"/>" + kClose, false },
        { "overlong '&' ending the text", kOpen + kClose + "\xc0\xa6#x", false },
        { "three-byte overlong '<'", kOpen + "\xe0\x80\xbc?pi?>" + kClose, false },
        { "an encoded surrogate in the name", kOpen + "<PluginState PresetName=\"\xed\xa0\x80\"/>" + kClose, false },
        { "a code point past U+10FFFF", kOpen + "<x a=\"\xf4\x90\x80\x80\"/>" + kClose, false },
        { "exactly the size limit", doc + std::string (OutsideXml::kMaxBytes - doc.size(), ' '), true },
        { "one byte over the size limit", doc + std::string (OutsideXml::kMaxBytes + 1 - doc.size(), ' '), false },
        // N references in one attribute take N squared time in JUCE's parser.
        { "400 000 references", kOpen + "<x a=\"" + repeated ("&amp;", 400000) + "\"/>" + kClose, false },
    };

    // Each case goes through all three readers, with three outcomes checked per case.
    for (const auto& c : cases)
        expectEveryReader (c.bytes, c.applied, c.what);
}

// Checks the validator alone on UTF-8 boundaries: C0, C1 and F5 to FF leads never start valid
// sequences, E0 and F0 need continuation bytes high enough to avoid overlongs, ED must not reach
// the surrogates, and F4 must stay at or below U+10FFFF.
TEST (OutsideXml, StrictUtf8)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool valid;
    };
    const Case cases[] {
        { "ASCII", "<a/>", true },
        { "two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true },
        { "the last scalar values before and after the surrogates", "\xed\x9f\xbf\xee\x80\x80", true },
        { "U+10FFFF", "\xf4\x8f\xbf\xbf", true },
        { "U+FFFF", "\xef\xbf\xbf", true },
        { "overlong two bytes", "\xc0\xbc", false },
        { "overlong two bytes, C1", "\xc1\xbf", false },
        { "overlong three bytes", "\xe0\x9f\xbf", false },
        { "overlong four bytes", "\xf0\x8f\xbf\xbf", false },
        { "high surrogate", "\xed\xa0\x80", false },
        { "low surrogate", "\xed\xbf\xbf", false },
        { "past U+10FFFF", "\xf4\x90\x80\x80", false },
        { "F5 lead byte", "\xf5\x80\x80\x80", false },
        { "lone continuation byte", "a\x80", false },
        { "sequence cut short at the end", "a\xe2\x82", false },
        { "sequence interrupted", "\xe2\x41\x82", false },
        { "FE and FF", "\xfe\xff", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OutsideXml::isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.what;
}

TEST_F (OutsideTextTest, PresetFilesAreReadOnlyWhenRegularAndSmall)
{
    // The plain regular file every other case is compared with.
    const auto good = tempPath ("good.zelpreset");
    ASSERT_TRUE (good.replaceWithText (kOpen + kClose));

    const auto link = tempPath ("link.zelpreset");
    // A symbolic link is followed to the regular file behind it and read.
    ASSERT_TRUE (good.createSymbolicLink (link, true));

    // A FIFO blocks a reader until a writer comes; none will.
    const auto fifo = tempPath ("fifo.zelpreset");
    // The FIFO is created with owner-only permissions; the test expects the reader to refuse it
    // without waiting for a writer.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // Sparse: 2 GiB on paper, nothing on disk.
    const auto huge = tempPath ("huge.zelpreset");
    ASSERT_TRUE (huge.replaceWithText (kOpen + kClose));
    // The cast comes before the shift, so 2 << 30 = 2147483648 is computed in uintmax_t rather
    // than overflowing int.
    std::filesystem::resize_file (huge.getFullPathName().toRawUTF8(), (std::uintmax_t) 2 << 30);

    struct Case
    {
        const char* what;
        juce::File file;
        bool applied;
    };
    const Case cases[] {
        { "regular file", good, true },
        { "link to a regular file", link, true },
        { "FIFO", fifo, false },
        { "endless device", juce::File ("/dev/zero"), false },
        { "2 GiB file", huge, false },
    };

    for (const auto& c : cases)
    {
        reset();
        processor.presetFromFile (c.file);
        expectApplied (c.applied, false, c.what);
        // The file reader reports a refusal through the preset name.
        EXPECT_EQ (processor.getPresetName(), c.applied ? "Applied" : "Error Loading Preset") << c.what;
    }
}

TEST_F (OutsideTextTest, OddNamesSurviveStateIntoANewInstance)
{
    // Appends code points one at a time, so names can hold values that are not valid scalar
    // values.
    const auto chars = [] (std::initializer_list<juce::juce_wchar> list)
    {
        juce::String s;
        for (auto c : list)
            s += juce::String::charToString (c);
        return s;
    };
    // U+FFFD, which replaces lone surrogates and values past U+10FFFF in the restored name.
    const juce::String replacement = chars ({ 0xfffd });
    const juce::String longName = juce::String::repeatedString ("n", 3000);

    struct Case
    {
        const char* what;
        juce::String name, restored;
    };
    // Noncharacters, controls, markup and astral characters come back unchanged; names are cut to
    // 1024 characters, counted before escaping, as the '>' case shows.
    const Case cases[] {
        { "high surrogate", chars ({ 'a', 0xd800, 'b' }), "a" + replacement + "b" },
        { "low surrogate", chars ({ 0xdfff }), replacement },
        { "past U+10FFFF", chars ({ 0x110000, 'z' }), replacement + "z" },
        { "noncharacters and controls", chars ({ 0xfffe, 0xffff, 1, 0x1f, '\r', '\n' }), chars ({ 0xfffe, 0xffff, 1, 0x1f, '\r', '\n' }) },
        { "markup", "]]> <a b=\"c\"> &amp; '", "]]> <a b=\"c\"> &amp; '" },
        { "astral", chars ({ 0x1f600, 0x10ffff }), chars ({ 0x1f600, 0x10ffff }) },
        { "3000 characters", longName, longName.substring (0, 1024) },
        { "3000 escaped characters", juce::String::repeatedString (">", 3000), juce::String::repeatedString (">", 1024) },
    };

    for (const auto& c : cases)
    {
        // The editor writes the field directly, so the writer must cope with any name.
        processor.setPresetName (c.name);
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);

        // A new instance, so the restored name can come only from the saved block.
        Halvane2AudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (restored.getPresetName(), c.restored) << c.what;

        juce::MemoryBlock again;
        restored.getStateInformation (again);
        // Saving the restored instance gives identical bytes, so a cleaned name stays the same
        // through further saves.
        EXPECT_EQ (again, saved) << c.what;

        // The other ways in keep a name the writer can carry.
        Halvane2AudioProcessor named;
        named.setPresetName (c.name);
        // setPresetName alone applies the same cleaning and truncation as a save and restore.
        EXPECT_EQ (named.getPresetName(), c.restored) << c.what;
    }
}

TEST_F (OutsideTextTest, EditorSizeIsReadWithoutWrapping)
{
    constexpr int maxInt = std::numeric_limits<int>::max();
    constexpr int minInt = std::numeric_limits<int>::min();
    struct Case
    {
        const char* text;
        int value;
    };
    // Leading spaces and '+' are skipped, digits stop at the first other character, text without
    // digits gives 0, and values beyond int saturate at the nearest end instead of wrapping.
    const Case cases[] {
        { "900", 900 },
        { " +600", 600 },
        { "450px", 450 },
        { "-5", -5 },
        { "", 0 },
        { "abc", 0 },
        { "2147483647", maxInt },
        { "99999999999", maxInt },
        { "4294968196", maxInt }, // 2^32 + 900 once wrapped
        { "-99999999999", minInt },
        { "123456789012345678901234567890", maxInt },
    };

    for (const auto& c : cases)
    {
        reset();
        // A state with only the Reload element, the same text for width and height, so both fields
        // are parsed the same way.
        const auto text = R"(<Halvane2PresetFile><Reload uiWidth=")" + std::string (c.text) + R"(" uiHeight=")" + c.text + R"("/></Halvane2PresetFile>)";
        const auto block = stateBlock (text);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.getUiSize().width, c.value) << c.text;
        EXPECT_EQ (processor.getUiSize().height, c.value) << c.text;
    }
}
