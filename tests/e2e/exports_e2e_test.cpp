// What each built library exports: its format's entry points and nothing else, so that two
// plug-ins in one host process never bind to each other's code.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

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
