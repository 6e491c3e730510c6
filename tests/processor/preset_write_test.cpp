// Saving a preset over an existing one: the old file is replaced whole or kept whole.
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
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
