// The preset document, its one-line text and the reader that applies either.
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

using namespace presettest;

namespace
{
// Eleven normalised values in parameter-index order, matching the Value attributes of
// kBig80sLines. The file prints each stored float to twenty decimals, so 0.331f appears there as
// 0.33100000023841857910.
const Values kBig80s { 0.0f, 0.331f, 0.22100002f, 0.5f, 1.0f, 1.0f, 0.0f, 0.952f, 0.513f, 0.0f, 0.0f };

// The saved document line by line. The tests join the lines with "\r\n", and
// CopiesTheSameElementAsOneLine drops the first two entries (declaration and blank line) to get
// the element alone.
const std::vector<const char*> kBig80sLines {
    R"(<?xml version="1.0" encoding="UTF-8"?>)",
    "",
    "<Halvane2PresetFile>",
    R"(  <PluginState PresetName="04 - Big 80s" Version="2.0.0"/>)",
    R"(  <Param Index="0" Name="Pre-Delay Time" Value="0.00000000000000000000"/>)",
    R"(  <Param Index="1" Name="Reverb Time" Value="0.33100000023841857910"/>)",
    R"(  <Param Index="2" Name="Size" Value="0.22100001573562622070"/>)",
    R"(  <Param Index="3" Name="Low Contour" Value="0.50000000000000000000"/>)",
    R"(  <Param Index="4" Name="High Contour" Value="1.00000000000000000000"/>)",
    R"(  <Param Index="5" Name="Rolloff" Value="1.00000000000000000000"/>)",
    R"(  <Param Index="6" Name="Diffusion" Value="0.00000000000000000000"/>)",
    R"(  <Param Index="7" Name="Input Level" Value="0.95200002193450927734"/>)",
    R"(  <Param Index="8" Name="Output Mix" Value="0.51300001144409179688"/>)",
    R"(  <Param Index="9" Name="Input Mute" Value="0.00000000000000000000"/>)",
    R"(  <Param Index="10" Name="Reverb Stop" Value="0.00000000000000000000"/>)",
    "</Halvane2PresetFile>",
};

// Every normalised value a host wrapper is told about, by parameter index.
struct HostValueRecorder : juce::AudioProcessorListener
{
    // Calls are recorded in arrival order and duplicates are kept, so a test can compare the whole
    // sequence.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        values.emplace_back (index, value);
    }
    // Structural change notifications are ignored, because only parameter values are recorded
    // here.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> values;
};

// Each test gets a fresh processor with default values and name "Default", and its own temporary
// folder.
class PresetTest : public ::testing::Test
{
protected:
    Halvane2AudioProcessor processor;
    // The TemporaryFile only supplies a unique path. SetUp makes a directory there and TearDown
    // removes it with everything saved inside.
    juce::TemporaryFile tempFolder;

    void SetUp() override { ASSERT_TRUE (tempFolder.getFile().createDirectory()); }
    void TearDown() override { tempFolder.getFile().deleteRecursively(); }

    // Builds the path by joining strings rather than with getChildFile, so the relative part goes
    // through exactly as written, backslashes and subfolders included.
    juce::File tempPath (const juce::String& relative) const
    {
        return juce::File (tempFolder.getFile().getFullPathName() + "/" + relative);
    }
};
} // namespace

TEST_F (PresetTest, WritesTheDocumentByteForByte)
{
    // The name is not set here; savePresetFile takes it from the file name, which gives "04 - Big
    // 80s" in the PluginState line.
    setNormalisedValues (processor, kBig80s);
    const auto file = tempPath ("04 - Big 80s.zelpreset");

    ASSERT_TRUE (processor.savePresetFile (file));

    std::string expected;
    for (auto* line : kBig80sLines)
        expected += std::string (line) + "\r\n";
    EXPECT_EQ (fileBytes (file), expected);
}

TEST_F (PresetTest, CopiesTheSameElementAsOneLine)
{
    setNormalisedValues (processor, kBig80s);
    processor.setPresetName ("04 - Big 80s");

    std::string expected;
    // Starts at index 2 to skip the declaration and the blank line. trimStart drops the
    // indentation, so the one-line form has the elements directly one after another with no
    // separators.
    for (size_t i = 2; i < kBig80sLines.size(); ++i)
        expected += juce::String (kBig80sLines[i]).trimStart().toStdString();

    // Starting from non-empty text checks that presetToText replaces the string instead of
    // appending to it.
    juce::String text = "replaced";
    processor.presetToText (text);
    EXPECT_EQ (text.toStdString(), expected);
}

TEST_F (PresetTest, WrapsTheStateLineOnlyPastFortySixEscapedCharacters)
{
    struct Case
    {
        juce::String name;
        bool wraps;
    };
    // Length is counted after escaping: 46 characters stay on one line and 47 wrap. Forty-two "x"
    // plus the five characters of "&amp;" make 47, which is the second ampersand case.
    const Case cases[] {
        { juce::String::repeatedString ("x", 46), false },
        { juce::String::repeatedString ("x", 47), true },
        { juce::String::repeatedString ("x", 41) + "&", false }, // "&amp;" makes 46
        { juce::String::repeatedString ("x", 42) + "&", true },
    };

    for (const auto& c : cases)
    {
        // Each case saves under its own name, and the name in the file comes from that file name.
        const auto file = tempPath (c.name + ".zelpreset");
        ASSERT_TRUE (processor.savePresetFile (file));

        // Index 3 is the PluginState line, after the declaration (0), the blank line (1) and the
        // root tag (2).
        const auto lines = juce::StringArray::fromLines (juce::String (fileBytes (file)));
        // Among these names only "&" needs escaping, so this gives the exact text expected in the
        // file.
        const auto escaped = c.name.replace ("&", "&amp;");

        if (c.wraps)
        {
            // When wrapped, the line ends right after PresetName's closing quote, and Version
            // moves to the next line.
            EXPECT_EQ (lines[3], "  <PluginState PresetName=\"" + escaped + "\"") << c.name;
            // 14 spaces of indentation, then the attribute with its own leading space.
            EXPECT_EQ (lines[4], juce::String::repeatedString (" ", 14) + " Version=\"2.0.0\"/>") << c.name;
        }
        else
        {
            EXPECT_EQ (lines[3], "  <PluginState PresetName=\"" + escaped + "\" Version=\"2.0.0\"/>") << c.name;
            // When not wrapped, the line after PluginState must already be the first Param.
            EXPECT_TRUE (lines[4].startsWith ("  <Param Index=\"0\"")) << c.name;
        }
    }
}

TEST_F (PresetTest, EscapesTheNameAndReadsItBack)
{
    // The name mixes characters written as named entities (quote, ampersand, less-than,
    // greater-than) with characters written as decimal references: the caret, the backtick, the
    // two-byte UTF-8 character and the tab.
    const auto name = juce::String ("Q\"&<>^`") + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")) + "\t";
    processor.setPresetName (name);

    juce::String text;
    processor.presetToText (text);
    EXPECT_TRUE (text.contains ("PresetName=\"Q&quot;&amp;&lt;&gt;&#94;&#96;&#233;&#9;\"")) << text;

    // A second instance reading the text must end with the identical name, so escaping and reading
    // back form a full round trip.
    Halvane2AudioProcessor other;
    other.presetFromText (text);
    EXPECT_EQ (other.getPresetName(), name);
}

TEST_F (PresetTest, AppliesPresetElementsByTheReaderRules)
{
    struct Case
    {
        const char* what;
        const char* children;                // inside <Halvane2PresetFile>, unless root is set
        std::map<int, float> changed;        // the parameters that move, and where to
        const char* name = "Before";         // presetName afterwards
        bool ignoreMix = false;
        const char* root = nullptr;          // a whole document instead
    };
    // Taken together, the cases show these reading rules: the root tag matches in any capitals,
    // but child tags and attribute names must match exactly. A missing or non-numeric Index counts
    // as 0, and a missing Value counts as 0. Indexes outside 0..10 and the Name attribute are
    // ignored. Values are clamped into 0..1, with inf and 1e400 becoming 1. NaN is skipped. A
    // later Param wins over an earlier one. A PluginState without PresetName empties the name, and
    // the mix flag skips index 8 only.
    const Case cases[] {
        { "root tag in other capitals", nullptr, { { 2, 0.75f } }, "Lower",
          false, R"(<halvane2presetfile><PluginState PresetName="Lower"/><Param Index="2" Value="0.75"/></halvane2presetfile>)" },
        { "foreign root", nullptr, {}, "Before",
          false, R"(<OtherPresetFile><PluginState PresetName="X"/><Param Index="2" Value="0.75"/></OtherPresetFile>)" },
        { "lower-case children", R"(<pluginstate PresetName="X"/><param Index="2" Value="0.75"/>)", {} },
        { "lower-case index", R"(<Param index="2" Value="0.75"/>)", { { 0, 0.75f } } },
        { "lower-case value", R"(<Param Index="2" value="0.75"/>)", { { 2, 0.0f } } },
        { "no Index", R"(<Param Value="0.75"/>)", { { 0, 0.75f } } },
        { "no Value", R"(<Param Index="5"/>)", { { 5, 0.0f } } },
        { "Index 11 and -1", R"(<Param Index="11" Value="0.75"/><Param Index="-1" Value="0.75"/>)", {} },
        { "Index of letters", R"(<Param Index="abc" Value="0.75"/>)", { { 0, 0.75f } } },
        { "Name disagrees with Index", R"(<Param Index="3" Name="Size" Value="1"/>)", { { 3, 1.0f } } },
        { "last one wins", R"(<Param Index="2" Value="0.1"/><Param Index="2" Value="0.9"/>)", { { 2, 0.9f } } },
        { "values outside 0..1", R"(<Param Index="1" Value="7"/><Param Index="2" Value="-3"/><Param Index="3" Value="inf"/><Param Index="4" Value="1e400"/>)",
          { { 1, 1.0f }, { 2, 0.0f }, { 3, 1.0f }, { 4, 1.0f } } },
        { "NaN value", R"(<Param Index="1" Value="nan"/><Param Index="2" Value="0.75"/>)", { { 2, 0.75f } } },
        { "PluginState only", R"(<PluginState PresetName="Only Name" Version="9"/>)", {}, "Only Name" },
        { "PluginState without PresetName", R"(<PluginState Version="2.0.0"/>)", {}, "" },
        { "Reload and others ignored", R"(<Reload uiWidth="1" uiHeight="2"/><Other Index="2" Value="1"/>)", {} },
        { "ignore mix skips index 8 only", R"(<PluginState PresetName="Mixless"/><Param Index="8" Value="1"/><Param Index="1" Value="1"/>)",
          { { 1, 1.0f } }, "Mixless", true },
        { "mix applied without the flag", R"(<Param Index="8" Value="1"/>)", { { 8, 1.0f } } },
    };

    for (const auto& c : cases)
    {
        // A fresh processor for each case, so changes from one case cannot leak into the next.
        Halvane2AudioProcessor p;
        setNormalisedValues (p, Values { 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f });
        p.setPresetName ("Before");
        // The flag has to be set before applying, because it is read while the Param elements are
        // applied.
        p.ignoreMixOnPresetLoad = c.ignoreMix;
        // The baseline is read back instead of assumed to be 0.25, so any parameter that stores
        // the value differently still compares correctly. Only the listed tags are then
        // overwritten.
        auto expected = normalisedValues (p);
        for (auto [tag, value] : c.changed)
            expected[(size_t) tag] = value;

        const juce::String text = c.root != nullptr ? juce::String (c.root)
                                                    : "<Halvane2PresetFile>" + juce::String (c.children) + "</Halvane2PresetFile>";
        // Parsed with JUCE directly rather than through presetFromText, so applyPresetXml is
        // tested on its own, without the refusal checks of the text and file paths.
        auto element = juce::parseXML (text);
        ASSERT_NE (element, nullptr) << c.what;
        p.applyPresetXml (*element);

        EXPECT_EQ (p.getPresetName(), juce::String (c.name)) << c.what;
        // Every parameter is checked, not just the changed ones, so an unexpected change to any
        // other tag fails the case.
        for (int tag = 0; tag < kNumParameters; ++tag)
            EXPECT_FLOAT_EQ (p.getTaggedParameterNormalised (tag), expected[(size_t) tag]) << c.what << ", tag " << tag;
    }
}

TEST_F (PresetTest, TellsTheHostOnlyValuesInsideTheRange)
{
    HostValueRecorder host;
    processor.addListener (&host);
    // Value 7 is clamped to 1 and -3 to 0. Index 11 lies outside 0..10 and must not reach the host
    // at all.
    processor.presetFromText (R"(<Halvane2PresetFile><Param Index="1" Value="7"/><Param Index="2" Value="-3"/><Param Index="11" Value="1"/></Halvane2PresetFile>)");
    processor.removeListener (&host);

    // Exactly two notifications in this order. A call for index 11, or one carrying 7 or -3, would
    // make the vectors differ.
    const std::vector<std::pair<int, float>> expected { { 1, 1.0f }, { 2, 0.0f } };
    EXPECT_EQ (host.values, expected);
}

// The name is the part after the last "/" or "\\", with the text after its last dot removed unless
// that dot starts the name. Dots in folder names never count.
TEST_F (PresetTest, NamesTheSavedPresetAfterTheLastSeparator)
{
    struct Case
    {
        const char* path; // below the temporary folder
        const char* name;
    };
    // Backslashes are kept from Windows paths; here they sit inside one file name.
    const Case cases[] {
        { R"(D:\P\My Plate.zelpreset)", "My Plate" },
        { R"(D:\P\My.Plate.zelpreset)", "My.Plate" },
        { R"(D:\P\NoDot)", "NoDot" },
        { R"(D:\P.x\NoDot)", "NoDot" },
        { R"(D:\P\.zelpreset)", ".zelpreset" },
        { "My Plate.zelpreset", "My Plate" },
        { "folder.d/NoDot", "NoDot" },
        { "folder.d/.hidden", ".hidden" },
        { R"(back\slash.d/Plate.zelpreset)", "Plate" },
        { R"(folder.d/after\Plate.zelpreset)", "Plate" },
    };
    // Folders must exist before saving into them. The second one has a backslash inside its own
    // name.
    ASSERT_TRUE (tempPath ("folder.d").createDirectory());
    ASSERT_TRUE (tempPath (R"(back\slash.d)").createDirectory());

    for (const auto& c : cases)
    {
        const auto file = tempPath (c.path);
        // Saving succeeds and sets the name on the saving processor itself.
        EXPECT_TRUE (processor.savePresetFile (file)) << c.path;
        EXPECT_EQ (processor.getPresetName(), juce::String (c.name)) << c.path;

        Halvane2AudioProcessor reader;
        // A separate reader loading the file gets the same name, so the name was also written into
        // the file.
        reader.presetFromFile (file);
        EXPECT_EQ (reader.getPresetName(), juce::String (c.name)) << c.path;
    }
}

TEST_F (PresetTest, SaveIntoAMissingFolderFailsButTakesTheName)
{
    const auto file = tempPath ("missing/Plate.zelpreset");
    // The folder "missing" is never created, so the save fails, yet the name "Plate" is still
    // taken from the path and no file appears.
    EXPECT_FALSE (processor.savePresetFile (file));
    EXPECT_EQ (processor.getPresetName(), "Plate");
    EXPECT_FALSE (file.exists());
}

TEST_F (PresetTest, SaveReplacesAnExistingFileWhole)
{
    const auto file = tempPath ("Plate.zelpreset");
    // 8000 characters of old text, longer than the new document, so any bytes left behind would
    // show after its end.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old ", 2000)));

    setNormalisedValues (processor, kBig80s);
    ASSERT_TRUE (processor.savePresetFile (file));

    Halvane2AudioProcessor reader;
    reader.presetFromFile (file);
    EXPECT_EQ (normalisedValues (reader), kBig80s);
    // The file must end exactly with the closing root tag and CRLF, so nothing of the old content
    // remains.
    EXPECT_TRUE (juce::String (fileBytes (file)).endsWith ("</Halvane2PresetFile>\r\n"));
}

TEST_F (PresetTest, UnreadableFilesMarkTheNameAndKeepTheValues)
{
    setNormalisedValues (processor, kBig80s);
    const auto notXml = tempPath ("broken.zelpreset");
    // The root is never closed, so this file cannot be parsed.
    ASSERT_TRUE (notXml.replaceWithText ("<Halvane2PresetFile><Param Index=\"1\" Value=\"1\"/>"));

    // An absent file, an unparsable one and a directory must all mark the name "Error Loading
    // Preset" and leave the values alone.
    for (const auto& file : { tempPath ("absent.zelpreset"), notXml, tempFolder.getFile() })
    {
        // Resetting the name every round makes each file write the error name again on its own.
        processor.setPresetName ("Before");
        processor.presetFromFile (file);
        EXPECT_EQ (processor.getPresetName(), "Error Loading Preset") << file.getFullPathName();
        EXPECT_EQ (normalisedValues (processor), kBig80s) << file.getFullPathName();
    }
}

// Unlike an unreadable file, a file that parses with a foreign root leaves the name at "Default"
// instead of showing the error name.
TEST_F (PresetTest, AForeignFileThatParsesChangesNothing)
{
    const auto file = tempPath ("foreign.xml");
    ASSERT_TRUE (file.replaceWithText (R"(<Other><PluginState PresetName="X"/><Param Index="1" Value="1"/></Other>)"));
    const auto before = normalisedValues (processor);

    processor.presetFromFile (file);
    EXPECT_EQ (processor.getPresetName(), "Default");
    EXPECT_EQ (normalisedValues (processor), before);
}

TEST_F (PresetTest, TextThatIsNotXmlChangesNothing)
{
    setNormalisedValues (processor, kBig80s);
    // The empty string, plain words and an unclosed document all fail. The text path leaves the
    // name unchanged here rather than marking an error, as the file path does.
    for (const char* text : { "", "hello", "<Halvane2PresetFile><PluginState PresetName=\"X\"/><Param Index=\"1\" Value=\"1\"/>" })
    {
        processor.presetFromText (text);
        EXPECT_EQ (processor.getPresetName(), "Default") << text;
        EXPECT_EQ (normalisedValues (processor), kBig80s) << text;
    }
}

TEST_F (PresetTest, TextAndFileCarryThePresetToAnotherInstance)
{
    setNormalisedValues (processor, kBig80s);
    const auto file = tempPath ("Carried.zelpreset");
    // Saving takes "Carried" from the file name. presetToText runs afterwards, so the one-line
    // text carries that name too.
    ASSERT_TRUE (processor.savePresetFile (file));
    juce::String oneLine;
    processor.presetToText (oneLine);

    // The clipboard may hold either form: one line, or a whole document with its declaration.
    for (const auto& text : { oneLine, juce::String (fileBytes (file)) })
    {
        Halvane2AudioProcessor pasted;
        pasted.presetFromText (text);
        EXPECT_EQ (pasted.getPresetName(), "Carried");
        EXPECT_EQ (normalisedValues (pasted), kBig80s);
    }

    Halvane2AudioProcessor loaded;
    loaded.presetFromFile (file);
    EXPECT_EQ (loaded.getPresetName(), "Carried");
    EXPECT_EQ (normalisedValues (loaded), kBig80s);
}

TEST_F (PresetTest, TextJucesParserCannotReadSafelyIsRefused)
{
    // JUCE's parser would never return from some of these, read past the end of others or
    // expand entities from a DTD; all are refused before parsing.
    processor.presetFromText (juce::String::fromUTF8 ("<Halvane2PresetFile><PluginState PresetName=\"\xff\xfe\"/></Halvane2PresetFile>"));
    EXPECT_EQ (processor.getPresetName(), "Default");

    const juce::String texts[] {
        R"(<Halvane2PresetFile><PluginState PresetName="X"/>&#x)",
        R"(<Halvane2PresetFile><PluginState PresetName="&#4294967295;"/></Halvane2PresetFile>)",
        R"(<Halvane2PresetFile><PluginState PresetName="&#xD800;"/></Halvane2PresetFile>)",
        R"(<Halvane2PresetFile><PluginState PresetName="&unknown;"/></Halvane2PresetFile>)",
        R"(<!DOCTYPE a [<!ENTITY e "<PluginState PresetName='X'/>">]><Halvane2PresetFile>&e;</Halvane2PresetFile>)",
        R"(<Halvane2PresetFile><PluginState PresetName="X"/><?pi?>text</Halvane2PresetFile>)",
        "<?xml version=\"1.0\"?>\r\n<Halvane2PresetFile><?pi?> <Param Index=\"1\" Value=\"1\"/></Halvane2PresetFile>",
        R"(<Halvane2PresetFile><?xml version="1.0"?>text<Param Index="1" Value="1"/></Halvane2PresetFile>)",
    };
    setNormalisedValues (processor, kBig80s);
    const auto file = tempPath ("pi.zelpreset");

    for (const auto& text : texts)
    {
        // The name is reset every round. The text path must leave it at "Before", while the file
        // path with the same bytes sets the error name.
        processor.setPresetName ("Before");
        processor.presetFromText (text);
        EXPECT_EQ (processor.getPresetName(), "Before") << text;

        // Writes exactly the UTF-8 bytes of the text, with no terminating zero, so the file holds
        // the same input the text path received.
        ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), std::strlen (text.toRawUTF8())));
        processor.presetFromFile (file);
        EXPECT_EQ (processor.getPresetName(), "Error Loading Preset") << text;
        EXPECT_EQ (normalisedValues (processor), kBig80s) << text;
    }
}

TEST_F (PresetTest, CommentsAndCharacterReferencesAreStillRead)
{
    // Declaration, comments before and inside the root, named entities, a decimal reference and a
    // hexadecimal reference above the 16-bit range must all be accepted.
    processor.presetFromText ("<?xml version=\"1.0\"?>\n<!-- hand-edited -->\n<Halvane2PresetFile>"
                              "<!-- one -->\n<PluginState PresetName=\"A&amp;B &#233;&#x1F600; &lt;&gt;&quot;&apos;\"/>"
                              "<Param Index=\"1\" Value=\"1\"/></Halvane2PresetFile>");

    EXPECT_EQ (processor.getPresetName(), juce::String (juce::CharPointer_UTF8 ("A&B \xc3\xa9\xf0\x9f\x98\x80 <>\"'")));
    // The Param after the comments is still applied, setting Reverb Time (index 1) to 1.
    EXPECT_EQ (processor.getTaggedParameterNormalised (kReverbTime), 1.0f);
}
