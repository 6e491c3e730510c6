// Saving a preset over an existing one: the old file is replaced whole or kept whole.
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace presettest;

namespace
{
class PresetWriteTest : public ::testing::Test
{
protected:
    Halvane2AudioProcessor processor;
    juce::TemporaryFile tempFolder;
    juce::File folder;
    juce::File file;

    void SetUp() override
    {
        folder = tempFolder.getFile();
        ASSERT_TRUE (folder.createDirectory());
        file = folder.getChildFile ("Plate.zelpreset");
        processor.setTaggedParameterNotifyingHost (kSize, 0.25f);
        ASSERT_TRUE (processor.savePresetFile (file));
    }

    juce::StringArray folderEntries() const
    {
        juce::StringArray names;
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (entry.getFileName());
        return names;
    }
};

// Lowers the largest file this process may write for one scope, so that writes fail as on a full disk.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN); // a failed write, not a killed process
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

TEST_F (PresetWriteTest, OverwriteLeavesTheOldFileUntouchedUntilTheNewOneIsWhole)
{
    // A second name for the old file's contents: writing into the old file in place would change them.
    const auto link = folder.getChildFile ("link");
    ASSERT_EQ (::link (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto oldBytes = fileBytes (file);

    processor.setTaggedParameterNotifyingHost (kSize, 0.75f);
    ASSERT_TRUE (processor.savePresetFile (file));

    EXPECT_EQ (fileBytes (link), oldBytes);
    Halvane2AudioProcessor reader;
    reader.presetFromFile (file);
    EXPECT_FLOAT_EQ (reader.getTaggedParameterNormalised (kSize), 0.75f);
    EXPECT_EQ (folderEntries().size(), 2) << folderEntries().joinIntoString (", ");
}

TEST_F (PresetWriteTest, FailedWriteKeepsTheOldFileAndLeavesNothingBehind)
{
    const auto oldBytes = fileBytes (file);
    ASSERT_GT (oldBytes.size(), 200u);
    processor.setTaggedParameterNotifyingHost (kSize, 0.75f);

    bool saved = true;
    {
        ScopedFileSizeLimit limit (200);
        saved = processor.savePresetFile (file);
    }

    EXPECT_FALSE (saved);
    EXPECT_EQ (fileBytes (file), oldBytes);
    EXPECT_EQ (folderEntries(), juce::StringArray ("Plate.zelpreset"));
}

// The target is replaced only when it is missing or a regular file: a folder of that name (empty or
// not) or a pipe stays as it was and the save fails at once.
TEST_F (PresetWriteTest, WhatIsNoRegularFileIsNeverReplaced)
{
    const auto target = folder.getChildFile ("Other.zelpreset");
    struct Case
    {
        const char* what;
        std::function<void()> make;
        std::function<bool()> stillThere;
    };
    const Case cases[] = {
        { "empty folder", [&] { target.createDirectory(); }, [&] { return target.isDirectory(); } },
        { "folder with a file", [&] { target.createDirectory(); target.getChildFile ("inside.txt").replaceWithText ("kept"); },
          [&] { return target.getChildFile ("inside.txt").loadFileAsString() == "kept"; } },
        { "link to a folder", [&] { folder.getChildFile ("Elsewhere").createDirectory(); folder.getChildFile ("Elsewhere").createSymbolicLink (target, true); },
          [&] { return target.isSymbolicLink() && target.isDirectory(); } },
        { "pipe", [&] { ::mkfifo (target.getFullPathName().toRawUTF8(), 0600); },
          [&] { struct stat info; return ::lstat (target.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        target.deleteRecursively();
        folder.getChildFile ("Elsewhere").deleteRecursively();
        c.make();

        EXPECT_FALSE (processor.savePresetFile (target));
        EXPECT_TRUE (c.stillThere());
        EXPECT_FALSE (folderEntries().joinIntoString (" ").contains (".part")) << folderEntries().joinIntoString (", ");
        target.deleteRecursively();
    }

    // A link to a preset file is still a file to save over.
    folder.getChildFile ("Plate.zelpreset").createSymbolicLink (target, true);
    EXPECT_TRUE (processor.savePresetFile (target));
}
