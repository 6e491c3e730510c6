// The embedded resources, their generated lookup and the ten factory presets.
#include "FactoryPresets.h"
#include "PresetTestSupport.h"

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace presettest;

namespace
{
// The folder holding the committed resource files. Tests compare the embedded bytes and written
// presets against these files.
const juce::File kResourcesDir (HALVANE2_RESOURCES_DIR);

// One factory preset: its resource file name, the name a load or save gives it (the file name
// without its extension), and its eleven normalised values.
struct FactoryPreset
{
    const char* file;
    const char* name;
    Values values;
};

// The factory presets' normalised values. Setting HALVANE2_WRITE_FACTORY_PRESETS=1 makes
// WritingTheTableGivesTheCommittedFiles write the files into resources/ instead of comparing.
const FactoryPreset kFactoryPresets[kNumFactoryPresets] {
    { "01 - Good Start.zelpreset", "01 - Good Start", { 0.0f, 0.542f, 0.315f, 0.0f, 0.0f, 0.5f, 0.5f, 0.952f, 0.513f, 0.0f, 0.0f } },
    { "02 - Small Drum Plate.zelpreset", "02 - Small Drum Plate", { 0.101f, 0.21899998f, 0.096f, 0.0f, 0.0f, 0.5f, 0.5f, 0.952f, 0.513f, 0.0f, 0.0f } },
    { "03 - Large Drum Plate.zelpreset", "03 - Large Drum Plate", { 0.101f, 0.688f, 0.22400002f, 0.5f, 1.0f, 1.0f, 0.0f, 0.952f, 0.513f, 0.0f, 0.0f } },
    { "04 - Big 80s.zelpreset", "04 - Big 80s", { 0.0f, 0.331f, 0.22100002f, 0.5f, 1.0f, 1.0f, 0.0f, 0.952f, 0.513f, 0.0f, 0.0f } },
    { "05 - Mr. Smooth.zelpreset", "05 - Mr. Smooth", { 0.0f, 0.867f, 0.178f, 0.0f, 0.0f, 0.0f, 0.0f, 0.952f, 0.513f, 0.0f, 0.0f } },
    { "06 - Dark And Long 3.zelpreset", "06 - Dark And Long 3", { 0.16300002f, 1.0f, 0.562f, 1.0f, 1.0f, 0.0f, 1.0f, 0.952f, 0.513f, 0.0f, 0.0f } },
    { "07 - Guitar Plate.zelpreset", "07 - Guitar Plate", { 0.216f, 1.0f, 0.314f, 0.0f, 1.0f, 1.0f, 1.0f, 0.952f, 0.234f, 0.0f, 0.0f } },
    { "08 - Rich Plate.zelpreset", "08 - Rich Plate", { 0.187f, 0.667f, 0.29f, 0.5f, 1.0f, 0.5f, 0.0f, 0.952f, 0.516f, 0.0f, 0.0f } },
    { "09 - ElectroSnare.zelpreset", "09 - ElectroSnare", { 0.459f, 0.12f, 0.266f, 0.5f, 0.5f, 0.0f, 0.0f, 0.952f, 0.516f, 0.0f, 0.0f } },
    { "10 - Ambient Guitar.zelpreset", "10 - Ambient Guitar", { 0.0f, 1.0f, 0.677f, 0.0f, 0.5f, 1.0f, 1.0f, 0.952f, 0.516f, 0.0f, 0.0f } },
};

// Returns an empty string when the lookup finds no resource, and otherwise exactly size bytes.
std::string resourceBytes (const char* name)
{
    int size = -1;
    const char* data = BinaryData::getNamedResource (name, size);
    return data == nullptr ? std::string() : std::string (data, (size_t) size);
}

class ResourceTest : public ::testing::Test
{
protected:
    juce::TemporaryFile tempFolder;

    void SetUp() override { ASSERT_TRUE (tempFolder.getFile().createDirectory()); }
    void TearDown() override { tempFolder.getFile().deleteRecursively(); }
};
} // namespace

TEST_F (ResourceTest, EveryResourceHoldsItsFileAndAZeroAfterIt)
{
    std::vector<std::pair<const char*, juce::String>> resources;
    for (int i = 0; i < kNumFactoryPresets; ++i)
        resources.emplace_back (kFactoryPresetResources[i], kFactoryPresets[i].file);
    // Ten presets plus the artwork; together with the two fonts tested below, these make the 13
    // entries counted at the end.
    resources.emplace_back ("bg_svg", "bg.svg");

    for (const auto& [name, file] : resources)
    {
        int size = -1;
        const char* data = BinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_EQ (std::string (data, (size_t) size), fileBytes (kResourcesDir.getChildFile (file))) << name;
        // Reading one byte past size is only valid because each resource is followed by a zero
        // byte.
        EXPECT_EQ (data[size], '\0') << name;
        EXPECT_EQ (std::strlen (data), (size_t) size) << name; // no zero inside: readable as C text
    }
    EXPECT_EQ (BinaryData::namedResourceListSize, 13);
}

TEST_F (ResourceTest, ArtworkIsAThreeToOneSvg)
{
    auto svg = juce::parseXML (juce::String::fromUTF8 (BinaryData::bg_svg, BinaryData::bg_svgSize));
    ASSERT_NE (svg, nullptr);
    EXPECT_EQ (svg->getTagName(), "svg");
    // A 900 by 300 view box, the same 3:1 ratio as the editor's default size of 900 by 300.
    EXPECT_EQ (svg->getStringAttribute ("viewBox"), "0 0 900 300");
    EXPECT_TRUE (juce::String (BinaryData::bg_svg).startsWith ("<?xml"));
}

TEST_F (ResourceTest, FontsLoadAsTheirFamilies)
{
    struct Case
    {
        const char* name;
        const char* family;
    };
    for (const auto& c : { Case { "AbelRegular_ttf", "Abel" }, Case { "led_ttf", "Barlow Condensed" } })
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (c.name, size);
        ASSERT_NE (data, nullptr) << c.name;
        // The first four bytes, read big-endian, must be 0x00010000.
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (data), 0x00010000u) << c.name; // TrueType outlines
        EXPECT_EQ (data[size], '\0') << c.name;

        auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr) << c.name;
        // The family name comes from inside the font data, so led_ttf loads as "Barlow Condensed".
        EXPECT_EQ (typeface->getName(), c.family) << c.name;
    }
}

TEST_F (ResourceTest, LookupMatchesByTheSignedHashOnly)
{
    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource ("bg_svg", size), BinaryData::bg_svg);
    EXPECT_EQ (size, BinaryData::bg_svgSize);

    // "sv" -> "tW" keeps 31 * a + b; "vg" -> "{" and 0xCC (-52 as a signed byte) does only when
    // bytes count as signed.
    for (const char* sameHash : { "bg_tWg", "bg_s{\xcc" })
    {
        size = 0;
        EXPECT_EQ (BinaryData::getNamedResource (sameHash, size), BinaryData::bg_svg) << sameHash;
        EXPECT_EQ (size, BinaryData::bg_svgSize);
    }

    // Names are case-sensitive, the file name is not a resource name, and an empty or null name
    // finds nothing.
    for (const char* unknown : { "BG_SVG", "bg.svg", "", static_cast<const char*> (nullptr) })
    {
        // Size is preset to 1 so the test can see that a failed lookup sets it to 0.
        size = 1;
        EXPECT_EQ (BinaryData::getNamedResource (unknown, size), nullptr) << (unknown ? unknown : "null");
        EXPECT_EQ (size, 0);
    }
}

TEST_F (ResourceTest, WritingTheTableGivesTheCommittedFiles)
{
    const bool regenerate = juce::SystemStats::getEnvironmentVariable ("HALVANE2_WRITE_FACTORY_PRESETS", {}).isNotEmpty();
    // When regenerating, files are written into resources/, so the comparison below checks each
    // file against itself.
    const auto folder = regenerate ? kResourcesDir : tempFolder.getFile();

    for (const auto& preset : kFactoryPresets)
    {
        Halvane2AudioProcessor processor;
        setNormalisedValues (processor, preset.values);
        // Values must come back exactly as set, or a regenerated file would hold different numbers
        // than the table.
        EXPECT_EQ (normalisedValues (processor), preset.values) << preset.name << ": the values must survive being set";

        const auto file = folder.getChildFile (preset.file);
        ASSERT_TRUE (processor.savePresetFile (file)) << preset.name;
        EXPECT_EQ (processor.getPresetName(), preset.name);
        // The written file must match the committed one byte for byte.
        EXPECT_EQ (fileBytes (file), fileBytes (kResourcesDir.getChildFile (preset.file))) << preset.name;
    }
}

TEST_F (ResourceTest, FactoryPresetsLoadAndWriteBackByteForByte)
{
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        const auto& preset = kFactoryPresets[i];
        Halvane2AudioProcessor processor;
        // The processor's own list of names must agree with the table at the same index.
        EXPECT_EQ (processor.getFactoryPresetName (i), preset.name);

        processor.loadFactoryPreset (i);
        EXPECT_EQ (processor.getPresetName(), preset.name);
        EXPECT_EQ (normalisedValues (processor), preset.values) << preset.name;

        const auto file = tempFolder.getFile().getChildFile (preset.file);
        ASSERT_TRUE (processor.savePresetFile (file));
        // Compares against the embedded copy rather than the file on disk, so a load followed by a
        // save must reproduce what the plug-in ships.
        EXPECT_EQ (fileBytes (file), resourceBytes (kFactoryPresetResources[i])) << preset.name;
    }
}

TEST_F (ResourceTest, FactoryIndexesOutsideTheTableGiveNothing)
{
    Halvane2AudioProcessor processor;
    const auto before = normalisedValues (processor);

    // -1 lies below the table, 10 is one past the last index, and 100 is far outside; none of them
    // may change name or values.
    for (int index : { -1, 10, 100 })
    {
        EXPECT_EQ (processor.getFactoryPresetName (index), juce::String()) << index;
        processor.loadFactoryPreset (index);
        EXPECT_EQ (processor.getPresetName(), "Default") << index;
        EXPECT_EQ (normalisedValues (processor), before) << index;
    }
}

TEST_F (ResourceTest, IgnoreMixKeepsOutputMixOnAFactoryLoad)
{
    Halvane2AudioProcessor processor;
    const float mixBefore = processor.getTaggedParameterNormalised (kOutputMix);

    processor.ignoreMixOnPresetLoad = true;
    // Index 6 is "07 - Guitar Plate", whose mix of 0.234 differs from the starting mix, so
    // skipping index 8 is visible.
    processor.loadFactoryPreset (6);
    EXPECT_EQ (processor.getPresetName(), "07 - Guitar Plate");
    EXPECT_EQ (processor.getTaggedParameterNormalised (kOutputMix), mixBefore);
    // The other parameters of the same preset are still applied while the mix is kept.
    EXPECT_EQ (processor.getTaggedParameterNormalised (kPreDelayTime), 0.216f);

    processor.ignoreMixOnPresetLoad = false;
    processor.loadFactoryPreset (6);
    EXPECT_EQ (processor.getTaggedParameterNormalised (kOutputMix), 0.234f);
}
