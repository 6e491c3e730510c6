// What each build delivers: its format's entry points and nothing else, so that two plug-ins in
// one host process never bind to each other's code, and the licences of the fonts it embeds.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{
// The names of the dynamic symbols a library defines, as the dynamic linker sees them.
std::set<std::string> definedDynamicSymbols (const juce::File& library, juce::String& error)
{
    juce::ChildProcess nm;
    if (! nm.start (juce::StringArray { "nm", "-D", "--defined-only", "--format=posix", library.getFullPathName() }))
    {
        error = "nm could not be started";
        return {};
    }

    const auto output = nm.readAllProcessOutput();
    if (nm.getExitCode() != 0)
    {
        error = output;
        return {};
    }

    std::set<std::string> names;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.isNotEmpty())
            names.insert (line.upToFirstOccurrenceOf (" ", false, false).toStdString());
    return names;
}
} // namespace

TEST (Exports, EachLibraryExportsOnlyItsFormatsEntryPoints)
{
    struct Case
    {
        const char* format;
        juce::File library;
        std::set<std::string> entryPoints;
    };
    const Case cases[] {
        { "VST3", juce::File (HALVANE2_VST3_PATH).getChildFile ("Contents/x86_64-linux/Halvane2.so"),
          { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
        { "VST2", juce::File (HALVANE2_VST2_PATH), { "VSTPluginMain", "main" } },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (c.library.existsAsFile()) << c.library.getFullPathName();
        juce::String error;
        EXPECT_EQ (definedDynamicSymbols (c.library, error), c.entryPoints) << c.format << " " << error;
    }
}

// The SIL Open Font License asks that every copy carries each font's notice and licence; a user
// finds them by the fonts' names, so each file is named after its font and holds its notice.
TEST (Exports, EachBuildShipsTheLicenceOfEachEmbeddedFontNamedAfterTheFont)
{
    const juce::File folders[] {
        juce::File (HALVANE2_VST3_PATH).getChildFile ("Contents/Resources"),
        juce::File (HALVANE2_VST2_PATH).getSiblingFile ("Halvane2-licences"),
    };
    const std::map<juce::String, juce::String> expected { { "Abel-OFL.txt", "Reserved Font Name Abel" },
                                                          { "BarlowCondensed-OFL.txt", "The Barlow Project Authors" } };
    for (const auto& folder : folders)
    {
        std::map<juce::String, juce::String> found;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            found[file.getFileName()] = file.loadFileAsString();

        std::set<juce::String> names, expectedNames;
        for (auto& [name, text] : found)
            names.insert (name);
        for (auto& [name, notice] : expected)
        {
            expectedNames.insert (name);
            EXPECT_TRUE (found[name].contains (notice)) << folder.getFullPathName() << "/" << name;
            EXPECT_TRUE (found[name].contains ("SIL Open Font License, Version 1.1")) << name;
        }
        EXPECT_EQ (names, expectedNames) << folder.getFullPathName();
    }
}
