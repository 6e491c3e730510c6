// The presets browser driven as a person drives it: clicks through a real window, keys into its
// real text editor, the system clipboard; always on a preset folder of the test's own.
#include "CPresetsView.h"
#include "CustomLookAndFeel.h"
#include "FactoryPresets.h"
#include "Halvane2AudioProcessor.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace uitest;

namespace
{
// Rows are told apart by their fill: the accent colour marks the current preset's row, and the
// panel colour marks the others.
const juce::Colour kPanel (CustomLookAndFeel::panelColour);
const juce::Colour kAccent (CustomLookAndFeel::accentColour);

// A preset document with one Size value and, unless null, a PresetName.
juce::String presetText (const char* presetName, float size = 0.5f)
{
    // A null name leaves the PresetName attribute out entirely, rather than writing it empty.
    juce::String name = presetName == nullptr ? juce::String() : " PresetName=\"" + juce::String (presetName) + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Halvane2PresetFile>\r\n  <PluginState" + name
           + " Version=\"2.0.0\"/>\r\n  <Param Index=\"2\" Name=\"Size\" Value=\"" + juce::String (size) + "\"/>\r\n</Halvane2PresetFile>\r\n";
}

// Lists every file and folder under `folder` recursively, as paths relative to it. The list is
// sorted case-sensitively, so it compares exactly with the expected arrays. A file inside a
// subfolder shows as "Sub/file".
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        names.add (entry.getRelativePathFrom (folder));
    names.sort (false);
    return names;
}

// Members are destroyed in reverse order. The window goes first and takes the editor off the
// desktop before the editor is destroyed. The default look-and-feel is put back only after the
// processor is gone.
class PresetsViewTest : public ::testing::Test
{
protected:
    CustomLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel scopedLookAndFeel { lookAndFeel };
    Halvane2AudioProcessor processor;
    juce::TemporaryFile tempFolder;
    // Nothing creates this folder up front. SetUp makes only the temporary folder, so each test
    // starts with the preset folder missing.
    juce::File presetFolder = tempFolder.getFile().getChildFile ("Presets");
    std::unique_ptr<EditorStandIn<CPresetsView>> editor;
    std::unique_ptr<DesktopWindow> window;

    void SetUp() override { ASSERT_TRUE (tempFolder.getFile().createDirectory()); }
    void TearDown() override { tempFolder.getFile().deleteRecursively(); }

    // Opens a new browser, as each click on the editor's presets button does.
    CPresetsView& open (int width = 900)
    {
        // The old window must let go of the old editor before the assignment below destroys that
        // editor.
        window.reset();
        editor = std::make_unique<EditorStandIn<CPresetsView>> (width, &processor, presetFolder);
        window = std::make_unique<DesktopWindow> (*editor);
        return editor->overlay;
    }
    CPresetsView& view() { return editor->overlay; }

    void writePreset (const juce::String& fileName, const char* presetName, float size = 0.5f)
    {
        ASSERT_TRUE (presetFolder.createDirectory());
        ASSERT_TRUE (presetFolder.getChildFile (fileName).replaceWithText (presetText (presetName, size)));
    }

    // Button bounds are in the view's coordinates. The view fills the editor from (0, 0), so they
    // are also window coordinates.
    void press (juce::Button& button) { window->clickIn (button.getBounds()); }

    // Returns a point 20 px in from the list's left edge, at the middle of the row. At width 900
    // the list is at (72, 18) with 27 px rows, so row 3 gives (92, 18 + 81 + 13) = (92, 112).
    juce::Point<float> rowCentre (int row)
    {
        auto& list = view().presetListBox;
        return { (float) list.getX() + 20.0f, (float) (list.getY() + row * list.getRowHeight() + list.getRowHeight() / 2) };
    }
    void clickRow (int row) { window->click (rowCentre (row)); }

    void showUserList() { press (*view().userButton); }

    // Keys go straight to the text editor's keyPressed, not through the peer. Each character is
    // both the key code and the text character.
    void type (const juce::String& text)
    {
        auto* field = view().presetNameEditor.get();
        ASSERT_NE (field, nullptr);
        for (auto c : text)
            field->keyPressed (juce::KeyPress (c, {}, c));
    }
    void pressReturn()
    {
        // Return's effect comes through a message that JUCE posts to itself, so the queue is
        // drained before anything is checked.
        view().presetNameEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        dispatchPendingMessages();
    }

    // Paints now whatever waits to be repainted, as the window would soon.
    void paintPending()
    {
        // Forty rounds of draining messages and painting, with 5 ms between them. A repaint or
        // message queued by an earlier round still gets handled.
        for (int i = 0; i < 40; ++i)
        {
            dispatchPendingMessages();
            editor->getPeer()->performAnyPendingRepaintsNow();
            juce::Thread::sleep (5);
        }
    }

    bool isOpen() { return view().getParentComponent() == editor.get(); }

    // What the browser draws for one row.
    juce::Colour rowFill (int row)
    {
        // Paints one unselected row at the list's width and row height for width 900. The first
        // item drawn is the row's fill. When nothing is drawn, a default (transparent) colour is
        // returned.
        auto items = record ([&] (juce::Graphics& g) { view().paintListBoxItem (row, g, 270, 27, false); }, { 0, 0, 270, 27 });
        return items.empty() ? juce::Colour() : items.front().colour;
    }
};

// Counts audioProcessorChanged calls, which are what a host hears about the whole processor.
// Single parameter changes are ignored.
class HostDisplayCounter : public juce::AudioProcessorListener
{
public:
    explicit HostDisplayCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostDisplayCounter() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++count; }
    int count = 0;

private:
    juce::AudioProcessor& processor;
};
} // namespace

TEST_F (PresetsViewTest, LayoutFollowsTheWidth)
{
    auto& v = open (900);
    // At width 900 the unit is 9 px. The list sits at 8u, 2u with rows of 3u.
    EXPECT_EQ (v.presetListBox.getBounds(), juce::Rectangle<int> (72, 18, 270, 261));
    EXPECT_EQ (v.presetListBox.getRowHeight(), 27);

    const std::pair<juce::TextButton*, juce::Rectangle<int>> buttons[] = {
        { v.userButton.get(), { 0, 18, 63, 54 } },     { v.factoryButton.get(), { 0, 72, 63, 54 } },
        { v.copyButton.get(), { 432, 243, 63, 36 } },  { v.pasteButton.get(), { 513, 243, 63, 36 } },
        { v.saveButton.get(), { 594, 243, 63, 36 } },  { v.deleteButton.get(), { 675, 243, 63, 36 } },
        { v.closeButton.get(), { 756, 243, 63, 36 } }, { v.cancelButton.get(), { 675, 162, 63, 36 } },
        { v.commitButton.get(), { 756, 162, 63, 36 } }, { v.ignoreMixButton.get(), { 513, 18, 13, 13 } },
    };
    // IDs are expected to follow the order of the array above, 0 to 9.
    int id = 0;
    for (auto [button, bounds] : buttons)
    {
        EXPECT_EQ (button->getBounds(), bounds) << button->getButtonText();
        EXPECT_EQ (button->getAlpha(), 0.0f) << button->getButtonText();
        EXPECT_EQ (button->getComponentID(), juce::String (id)) << button->getButtonText();
        ++id;
    }

    // However narrow, a row is at least a pixel high.
    for (int width : { 450, 60, 20, 0 })
    {
        // Widths down to 0 build a full browser each time. Only the row height is checked.
        auto& narrow = open (width);
        EXPECT_GE (narrow.presetListBox.getRowHeight(), 1) << width;
    }
}

TEST_F (PresetsViewTest, OpensOnTheFactoryListWithTheStoredOption)
{
    for (bool ignore : { false, true })
    {
        // Whatever the processor has stored shows on the toggle. Every opening starts on the
        // factory list (mode 1) with no name field.
        processor.ignoreMixOnPresetLoad = ignore;
        auto& v = open();
        EXPECT_EQ (v.listMode, 1);
        EXPECT_TRUE (v.factoryButton->getToggleState());
        EXPECT_FALSE (v.userButton->getToggleState());
        EXPECT_EQ (v.ignoreMixButton->getToggleState(), ignore);
        EXPECT_FALSE (v.confirmingDelete || v.enteringSaveName);
        EXPECT_EQ (v.presetNameEditor, nullptr);

        ASSERT_EQ (v.getNumRows(), kNumFactoryPresets);
        for (int i = 0; i < kNumFactoryPresets; ++i)
            EXPECT_EQ (v.presetNames[i], processor.getFactoryPresetName (i));
        EXPECT_EQ (v.presetNames[0], "01 - Good Start");
    }
    // The folder that was missing is made.
    EXPECT_TRUE (presetFolder.isDirectory());
}

TEST_F (PresetsViewTest, UserListShowsPresetFilesByUpperCaseNameWithTheirPresetNames)
{
    struct Case
    {
        const char* what;
        std::function<void()> fill;
        juce::StringArray rows;
        int files;
    };
    // `rows` is what the list shows and `files` is how many user files back those rows. The
    // placeholder row is expected only when the folder is missing or empty, with no file behind
    // it.
    const Case cases[] = {
        { "missing folder", [] {}, { "No User Presets" }, 0 },
        { "empty folder", [this] { presetFolder.createDirectory(); }, { "No User Presets" }, 0 },
        { "only other files and folders",
          [this] {
              presetFolder.getChildFile ("notes.txt").replaceWithText ("x");
              presetFolder.getChildFile ("Deeper").createDirectory();
              presetFolder.getChildFile ("Deeper/Inside.zelpreset").replaceWithText (presetText ("Inside"));
          },
          {},
          0 },
        { "mixed",
          [this] {
              writePreset ("Ab.zelpreset", "Row Ab");
              // Upper-cased, the file names are AA, AB and A_C. '_' comes after the capitals,
              // which gives the row order below.
              writePreset ("A_c.zelpreset", "Row A_c");   // '_' sorts after the letters once upper case
              writePreset ("aa.ZELPRESET", "Row aa");     // extension in capitals
              writePreset (".hidden.zelpreset", "Hidden");
              // Not listed: the hidden file, the wrong extension, the unparseable file, the file
              // without a PluginState child and the folder. The four files left are aa, Ab, A_c
              // and NoName.
              writePreset ("NoName.zelpreset", nullptr);  // an empty row that still loads
              writePreset ("b.zelpreset.txt", "Wrong Extension");
              presetFolder.getChildFile ("Broken.zelpreset").replaceWithText ("<Halvane2PresetFile><PluginState");
              presetFolder.getChildFile ("Childless.zelpreset").replaceWithText ("<Halvane2PresetFile/>");
              presetFolder.getChildFile ("Folder.zelpreset").createDirectory();
          },
          { "Row aa", "Row Ab", "Row A_c", "" },
          4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty state. A new browser then reads the folder while USER is
        // pressed.
        presetFolder.deleteRecursively();
        c.fill();
        auto& v = open();
        showUserList();

        EXPECT_EQ (v.listMode, 0);
        EXPECT_TRUE (v.userButton->getToggleState());
        EXPECT_FALSE (v.factoryButton->getToggleState());
        EXPECT_EQ (v.presetNames, c.rows);
        EXPECT_EQ (v.userPresetFiles.size(), c.files);
        for (int i = 0; i < v.userPresetFiles.size(); ++i)
            EXPECT_EQ (v.userPresetFiles[i].getParentDirectory(), presetFolder);
    }

    // The unnamed row applies its file.
    auto& v = view();
    // The file is rewritten after the listing. Loading 0.125 over 0.9 shows that a click reads the
    // file at that moment.
    processor.setTaggedParameterNotifyingHost (kSize, 0.9f);
    presetFolder.getChildFile ("NoName.zelpreset").replaceWithText (presetText (nullptr, 0.125f));
    clickRow (3);
    EXPECT_EQ (v.selectedRow, 3);
    EXPECT_FLOAT_EQ (processor.getTaggedParameterNormalised (kSize), 0.125f);
    EXPECT_EQ (processor.getPresetName(), "");

    // Back to the factory list; the user files stay as the last listing left them.
    press (*v.factoryButton);
    EXPECT_EQ (v.listMode, 1);
    EXPECT_EQ (v.getNumRows(), kNumFactoryPresets);
    EXPECT_EQ (v.userPresetFiles.size(), 4);
}

TEST_F (PresetsViewTest, RowClicksApplyPresets)
{
    auto& v = open();

    // Factory rows.
    clickRow (3);
    EXPECT_EQ (processor.getPresetName(), processor.getFactoryPresetName (3));
    EXPECT_EQ (v.selectedRow, 3);
    // A separate processor loads the same factory preset. Every parameter must then match.
    Halvane2AudioProcessor reference;
    reference.loadFactoryPreset (3);
    for (int tag = 0; tag < kNumParameters; ++tag)
        EXPECT_FLOAT_EQ (processor.getTaggedParameterNormalised (tag), reference.getTaggedParameterNormalised (tag)) << tag;

    // A user row.
    writePreset ("Mine.zelpreset", "Mine", 0.375f);
    // The file was written after the browser opened. Pressing USER lists the folder again, so the
    // file shows up.
    showUserList();
    clickRow (0);
    EXPECT_EQ (processor.getPresetName(), "Mine");
    EXPECT_FLOAT_EQ (processor.getTaggedParameterNormalised (kSize), 0.375f);

    // A file gone since the listing, and the placeholder row of an empty folder, load nothing.
    const auto sizeBefore = processor.getTaggedParameterNormalised (kSize);
    // Row 0 still points at Mine's file, which is now gone. Other is written and deleted without a
    // new listing, so it never gets a row. The click reports an error name and leaves the
    // parameters alone.
    ASSERT_TRUE (presetFolder.getChildFile ("Mine.zelpreset").deleteFile());
    writePreset ("Other.zelpreset", "Other", 0.875f);
    ASSERT_TRUE (presetFolder.getChildFile ("Other.zelpreset").deleteFile());
    clickRow (0);
    EXPECT_EQ (processor.getPresetName(), "Error Loading Preset");
    EXPECT_FLOAT_EQ (processor.getTaggedParameterNormalised (kSize), sizeBefore);

    // The folder is now empty, so the only row is the placeholder. Clicking it gives the same
    // error name.
    v.refreshPresetList();
    ASSERT_EQ (v.presetNames, juce::StringArray ("No User Presets"));
    processor.setPresetName ("Something");
    clickRow (0);
    EXPECT_EQ (processor.getPresetName(), "Error Loading Preset");
    EXPECT_FLOAT_EQ (processor.getTaggedParameterNormalised (kSize), sizeBefore);
}

TEST_F (PresetsViewTest, ClickWhoseReleaseMovedAppliesNothing)
{
    auto& v = open();
    // The first click makes row 5 the applied preset. Its Size is kept so the final click can be
    // checked against it.
    clickRow (5);
    // The selected row, name and Size are moved away from preset 5's values, so any apply in the
    // drag below would show.
    v.selectedRow = 0;
    processor.setPresetName ("Marker");
    const auto size = processor.getTaggedParameterNormalised (kSize);
    processor.setTaggedParameterNotifyingHost (kSize, 0.01f);

    // Pressed on the selected row and released two pixels further: not a click.
    window->click (rowCentre (5), rowCentre (5) + juce::Point<float> (2.0f, 0.0f));
    EXPECT_EQ (processor.getPresetName(), "Marker");
    EXPECT_EQ (v.selectedRow, 0);
    EXPECT_FLOAT_EQ (processor.getTaggedParameterNormalised (kSize), 0.01f);

    window->click (rowCentre (5));
    EXPECT_EQ (processor.getPresetName(), processor.getFactoryPresetName (5));
    EXPECT_EQ (v.selectedRow, 5);
    EXPECT_FLOAT_EQ (processor.getTaggedParameterNormalised (kSize), size);
}

TEST_F (PresetsViewTest, TheCurrentPresetsRowIsRedByExactName)
{
    // Two user presets whose names differ only in case.
    writePreset ("x.zelpreset", "Big Hall");
    writePreset ("y.zelpreset", "big hall");
    auto& v = open();

    const struct
    {
        bool userList;
        const char* presetName;
        int row;
        bool red;
    } cases[] = {
        { false, "04 - Big 80s", 3, true }, { false, "04 - big 80s", 3, false }, { false, "04 - Big 80s ", 3, false },
        { false, "04 - Big 80s", 4, false }, { true, "Big Hall", 0, true },      { true, "Big Hall", 1, false },
        { true, "big hall", 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.presetName) + " row " + juce::String (c.row));
        // Presses USER or FACTORY only when the case needs the other list.
        if (c.userList != (v.listMode == 0))
            press (c.userList ? *v.userButton : *v.factoryButton);
        processor.setPresetName (c.presetName);
        // The row is cleared before each paint. A red row is expected to set it again, so painting
        // records the current preset's row.
        v.selectedRow = -1;

        EXPECT_EQ (rowFill (c.row), c.red ? kAccent : kPanel);
        EXPECT_EQ (v.selectedRow, c.red ? c.row : -1);
    }
}

TEST_F (PresetsViewTest, DeleteAsksFirstAndOnlyForTheCurrentUserPreset)
{
    writePreset ("Keep.zelpreset", "Keep");
    writePreset ("Lose.zelpreset", "Lose");
    auto& v = open();

    // Factory list: the current preset's row is never deleted.
    clickRow (0);
    // On the factory list, DELETE never asks, even with the current preset's row selected.
    press (*v.deleteButton);
    EXPECT_FALSE (v.confirmingDelete);

    showUserList();
    clickRow (1);
    ASSERT_EQ (processor.getPresetName(), "Lose");

    // The selected row is not the current preset any more.
    processor.setPresetName ("Changed");
    // DELETE asks only when the selected user row's name equals the current preset name.
    press (*v.deleteButton);
    EXPECT_FALSE (v.confirmingDelete);

    // CANCEL keeps the file.
    processor.setPresetName ("Lose");
    press (*v.deleteButton);
    EXPECT_TRUE (v.confirmingDelete);
    press (*v.cancelButton);
    EXPECT_FALSE (v.confirmingDelete);
    EXPECT_EQ (namesIn (presetFolder), juce::StringArray ("Keep.zelpreset", "Lose.zelpreset"));

    // Armed, then the factory list: COMMIT deletes nothing and ends the question.
    press (*v.deleteButton);
    ASSERT_TRUE (v.confirmingDelete);
    // Switching lists leaves the question open. COMMIT on the factory list then closes it without
    // deleting anything.
    press (*v.factoryButton);
    EXPECT_TRUE (v.confirmingDelete);
    press (*v.commitButton);
    EXPECT_FALSE (v.confirmingDelete);
    EXPECT_EQ (namesIn (presetFolder), juce::StringArray ("Keep.zelpreset", "Lose.zelpreset"));

    // Armed and committed on the user list: the file goes and the list follows.
    showUserList();
    clickRow (1);
    press (*v.deleteButton);
    ASSERT_TRUE (v.confirmingDelete);
    savePicture (*editor, "presets_browser_delete_confirmation");
    press (*v.commitButton);
    EXPECT_FALSE (v.confirmingDelete);
    // The file is removed, the list is read again, and the browser stays open.
    EXPECT_EQ (namesIn (presetFolder), juce::StringArray ("Keep.zelpreset"));
    EXPECT_EQ (v.presetNames, juce::StringArray ("Keep"));
    EXPECT_TRUE (isOpen());
}

// Two files may carry one preset name (one copied in a file manager); the row clicked is the file
// that DELETE removes, however the list is painted in between.
TEST_F (PresetsViewTest, DeleteRemovesTheClickedFileOfTwoWithOneName)
{
    for (int clicked : { 0, 1 })
    {
        SCOPED_TRACE ("clicked row " + juce::String (clicked));
        presetFolder.deleteRecursively();
        writePreset ("A Twin.zelpreset", "Twin", 0.125f);
        // The two Size values, 0.125 and 0.875, show which file a click applied.
        writePreset ("B Twin.zelpreset", "Twin", 0.875f);
        const juce::StringArray files { "A Twin.zelpreset", "B Twin.zelpreset" };

        auto& v = open();
        showUserList();
        ASSERT_EQ (v.presetNames, juce::StringArray ("Twin", "Twin"));
        clickRow (clicked);
        paintPending();
        EXPECT_FLOAT_EQ (processor.getTaggedParameterNormalised (kSize), clicked == 0 ? 0.125f : 0.875f);
        EXPECT_EQ (v.selectedRow, clicked);

        press (*v.deleteButton);
        ASSERT_TRUE (v.confirmingDelete);
        paintPending();
        EXPECT_EQ (v.selectedRow, clicked);
        if (clicked == 0)
            savePicture (*editor, "presets_browser_delete_one_of_two_twins");
        press (*v.commitButton);

        // Only the file of the other row is left.
        EXPECT_EQ (namesIn (presetFolder), juce::StringArray (files[1 - clicked]));
    }
}

TEST_F (PresetsViewTest, SaveWritesTheTypedNameAndCloses)
{
    auto& v = open();
    // Attached before the parameter change. The expected count of 1 covers everything that
    // follows.
    HostDisplayCounter host (processor);
    processor.setTaggedParameterNotifyingHost (kSize, 0.25f);

    press (*v.saveButton);
    ASSERT_TRUE (v.enteringSaveName);
    ASSERT_NE (v.presetNameEditor, nullptr);
    EXPECT_TRUE (v.presetNameEditor->isVisible());
    // The name field is a child of the view, and it is created only once SAVE is pressed.
    EXPECT_EQ (v.presetNameEditor->getParentComponent(), &v);
    type ("My Plate");
    savePicture (*editor, "presets_browser_save_mode");
    pressReturn();

    EXPECT_FALSE (isOpen());
    EXPECT_FALSE (v.enteringSaveName);
    EXPECT_EQ (processor.getPresetName(), "My Plate");
    EXPECT_EQ (host.count, 1);
    EXPECT_EQ (namesIn (presetFolder), juce::StringArray ("My Plate.zelpreset"));
    // A separate processor reads the file back, so the check is on what was written rather than on
    // the saving processor.
    Halvane2AudioProcessor reader;
    reader.presetFromFile (presetFolder.getChildFile ("My Plate.zelpreset"));
    EXPECT_EQ (reader.getPresetName(), "My Plate");
    EXPECT_FLOAT_EQ (reader.getTaggedParameterNormalised (kSize), 0.25f);

    // The same name again, through COMMIT: overwritten without asking.
    auto& again = open();
    processor.setTaggedParameterNotifyingHost (kSize, 0.75f);
    press (*again.saveButton);
    type ("My Plate");
    press (*again.commitButton);
    EXPECT_FALSE (isOpen());
    reader.presetFromFile (presetFolder.getChildFile ("My Plate.zelpreset"));
    EXPECT_FLOAT_EQ (reader.getTaggedParameterNormalised (kSize), 0.75f);

    // A dotted name stays whole.
    auto& dotted = open();
    press (*dotted.saveButton);
    type ("v1.2 Plate.old");
    pressReturn();
    EXPECT_FALSE (isOpen());
    EXPECT_EQ (processor.getPresetName(), "v1.2 Plate.old");
    // Dots inside the name are kept, and the extension is added after them.
    EXPECT_EQ (namesIn (presetFolder), juce::StringArray ("My Plate.zelpreset", "v1.2 Plate.old.zelpreset"));

    auto& listed = open();
    showUserList();
    EXPECT_EQ (listed.presetNames, juce::StringArray ("My Plate", "v1.2 Plate.old"));
}

TEST_F (PresetsViewTest, NamesThatLeaveTheFolderOrHideInItAreRefused)
{
    presetFolder.createDirectory();
    const auto outside = tempFolder.getFile();

    // A leading '.' makes a hidden file, which the list would never show.
    for (const char* name : { "../Escaped", "Sub/Folder", "..\\Escaped", "Back\\slash", ".", "..", "", "/tmp/Absolute",
                              ".Hidden", ".zelpreset", "..Two" })
    {
        SCOPED_TRACE (name);
        processor.setPresetName ("Before");
        auto& v = open();
        press (*v.saveButton);
        type (name);
        pressReturn();
        // Both Return and COMMIT are tried. Neither of them may save a refused name.
        press (*v.commitButton);

        EXPECT_TRUE (isOpen());
        EXPECT_TRUE (v.enteringSaveName);
        EXPECT_TRUE (v.presetNameEditor->isVisible());
        EXPECT_EQ (processor.getPresetName(), "Before");
        // The listing is recursive, so one entry also means the preset folder itself is still
        // empty.
        EXPECT_EQ (namesIn (outside), juce::StringArray ("Presets"));
        EXPECT_FALSE (juce::File ("/tmp/Absolute.zelpreset").exists());
    }
}

// Whatever makes the write fail, the browser stays in save mode and the current preset keeps its
// name, and nothing that was in the folder is removed.
TEST_F (PresetsViewTest, AFailedSaveKeepsTheNameAndWhatWasThere)
{
    // 300 one-byte characters plus the extension exceed the 255-byte name limit of common file
    // systems.
    const juce::String longName = juce::String::repeatedString ("x", 300); // past 255 bytes a name
    struct Case
    {
        const char* what;
        juce::String name;
        std::function<void()> fill;
        juce::StringArray entriesAfter; // of the preset folder, or of the temporary folder when it is a file
    };
    // A folder with the target's name blocks the write and must survive, contents included. In the
    // last case the preset folder is a file, so the temporary folder is listed instead.
    const Case cases[] = {
        { "an empty folder of the file's name", "Plate", [this] { presetFolder.getChildFile ("Plate.zelpreset").createDirectory(); },
          { "Plate.zelpreset" } },
        { "a folder of the file's name with a file in it", "Plate",
          [this] {
              presetFolder.getChildFile ("Plate.zelpreset").createDirectory();
              presetFolder.getChildFile ("Plate.zelpreset/inside.txt").replaceWithText ("kept");
          },
          { "Plate.zelpreset", "Plate.zelpreset/inside.txt" } },
        { "a name too long for the file system", longName, [] {}, {} },
        { "the preset folder is a file", "Plate",
          [this] {
              presetFolder.deleteRecursively();
              presetFolder.replaceWithText ("not a folder");
          },
          { "Presets" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        presetFolder.deleteRecursively();
        presetFolder.createDirectory();
        c.fill();

        auto& v = open();
        // Applies factory preset 4 to get a known current name. A failed save must leave that name
        // unchanged.
        clickRow (4);
        const auto before = processor.getPresetName();
        ASSERT_EQ (before, processor.getFactoryPresetName (4));

        press (*v.saveButton);
        type (c.name);
        pressReturn();
        press (*v.commitButton);

        EXPECT_TRUE (isOpen());
        EXPECT_TRUE (v.enteringSaveName);
        EXPECT_EQ (processor.getPresetName(), before);
        // Lists the temporary folder when the preset folder has turned into a file.
        EXPECT_EQ (namesIn (presetFolder.isDirectory() ? presetFolder : tempFolder.getFile()), c.entriesAfter);
        EXPECT_FALSE (presetFolder.getChildFile ("Plate.zelpreset").existsAsFile());
    }
}

TEST_F (PresetsViewTest, CancelOrEscapeLeavesSaveModeAndDeleteCoversIt)
{
    writePreset ("Current.zelpreset", "Current");
    auto& v = open();
    showUserList();
    clickRow (0);

    press (*v.saveButton);
    ASSERT_TRUE (v.presetNameEditor->isVisible());

    // DELETE does not end save mode; its question comes first and hides the name field.
    press (*v.deleteButton);
    EXPECT_TRUE (v.confirmingDelete && v.enteringSaveName);
    EXPECT_FALSE (v.presetNameEditor->isVisible());
    // SAVE waits while the question is open.
    press (*v.saveButton);
    EXPECT_TRUE (v.confirmingDelete);

    press (*v.cancelButton);
    EXPECT_FALSE (v.confirmingDelete || v.enteringSaveName);
    // Cancelling removes the field from the view but keeps the object, so its text survives for
    // the next SAVE.
    EXPECT_EQ (v.presetNameEditor->getParentComponent(), nullptr);
    EXPECT_EQ (namesIn (presetFolder), juce::StringArray ("Current.zelpreset"));

    // Typed text stays for the next SAVE.
    press (*v.saveButton);
    type ("Draft");
    press (*v.cancelButton);
    press (*v.saveButton);
    EXPECT_EQ (v.presetNameEditor->getText(), "Draft");
    EXPECT_TRUE (v.presetNameEditor->isVisible());

    // Escape in the field is CANCEL, not Return: nothing is written, the browser stays open.
    v.presetNameEditor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    dispatchPendingMessages();
    EXPECT_FALSE (v.confirmingDelete || v.enteringSaveName);
    EXPECT_EQ (v.presetNameEditor->getParentComponent(), nullptr);
    EXPECT_TRUE (isOpen());
    EXPECT_EQ (processor.getPresetName(), "Current");
    EXPECT_EQ (namesIn (presetFolder), juce::StringArray ("Current.zelpreset"));
    press (*v.saveButton);
    EXPECT_EQ (v.presetNameEditor->getText(), "Draft");
}

TEST_F (PresetsViewTest, IgnoreMixIsStoredAtOnce)
{
    auto& v = open();
    press (*v.ignoreMixButton);
    EXPECT_TRUE (processor.ignoreMixOnPresetLoad);

    auto& next = open();
    // A new browser reads the option from the processor and shows it on the toggle.
    EXPECT_TRUE (next.ignoreMixButton->getToggleState());

    // COMMIT in the normal panel stores the toggle again.
    processor.ignoreMixOnPresetLoad = false;
    // COMMIT outside save and delete mode writes the toggle's state, which is still on, back to
    // the processor.
    press (*next.commitButton);
    EXPECT_TRUE (processor.ignoreMixOnPresetLoad);

    press (*next.ignoreMixButton);
    EXPECT_FALSE (processor.ignoreMixOnPresetLoad);
    // `v` is the first browser, which the second open() replaced.
    juce::ignoreUnused (v);
}

TEST_F (PresetsViewTest, CopyAndPasteGoThroughTheSystemClipboard)
{
    auto& v = open();
    HostDisplayCounter host (processor);

    clickRow (2);
    press (*v.copyButton);
    juce::String expected;
    // The expected text is the processor's own serialisation of the preset just applied.
    processor.presetToText (expected);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), expected);
    EXPECT_EQ (v.clipboardText, expected);

    // Paste another instance's preset.
    Halvane2AudioProcessor other;
    other.loadFactoryPreset (7);
    juce::String text;
    other.presetToText (text);
    juce::SystemClipboard::copyTextToClipboard (text);

    // Lets pending paints set the red row to 2 before pasting.
    paintPending();
    ASSERT_EQ (v.selectedRow, 2);
    press (*v.pasteButton);
    EXPECT_EQ (processor.getPresetName(), other.getPresetName());
    for (int tag = 0; tag < kNumParameters; ++tag)
        EXPECT_FLOAT_EQ (processor.getTaggedParameterNormalised (tag), other.getTaggedParameterNormalised (tag)) << tag;
    EXPECT_EQ (host.count, 1);

    // The browser did not repaint: the red row moves only when the list is drawn next.
    paintPending();
    EXPECT_EQ (v.selectedRow, 2);
    // Only a repaint moves the red row. Painting matches the new current name to row 7.
    v.repaint();
    paintPending();
    EXPECT_EQ (v.selectedRow, 7);

    // Text that is no preset applies nothing; the host is told all the same.
    for (const char* junk : { "", "hello", "<Other/>", "<Halvane2PresetFile><Param Index=", "\xff\xfe<x/>" })
    {
        SCOPED_TRACE (junk);
        const auto before = processor.getTaggedParameterNormalised (kSize);
        const auto name = processor.getPresetName();
        juce::SystemClipboard::copyTextToClipboard (juce::String::fromUTF8 (junk));
        const int count = host.count;
        press (*v.pasteButton);
        EXPECT_EQ (processor.getPresetName(), name);
        EXPECT_FLOAT_EQ (processor.getTaggedParameterNormalised (kSize), before);
        EXPECT_EQ (host.count, count + 1);
        EXPECT_TRUE (isOpen());
    }
}

TEST_F (PresetsViewTest, CloseTakesTheBrowserOffTheEditor)
{
    auto& v = open();
    press (*v.closeButton);
    EXPECT_FALSE (isOpen());
}

TEST_F (PresetsViewTest, PaintsThePanelsAtTheirPlaces)
{
    writePreset ("Lose.zelpreset", "Lose");
    auto& v = open();
    // Text colour at half alpha, used for all the rules, separators and frames below.
    const auto dim = juce::Colour (CustomLookAndFeel::textColour).withAlpha ((juce::uint8) 0x80);
    auto paint = [&] { return record ([&] (juce::Graphics& g) { v.paint (g); }, v.getLocalBounds()); };
    // Matches kind and colour exactly, and position and size within 0.01 px.
    auto has = [] (const std::vector<DrawnItem>& items, DrawnItem::Kind kind, juce::Colour colour, juce::Rectangle<float> bounds) {
        return std::any_of (items.begin(), items.end(), [&] (const DrawnItem& i) {
            return i.kind == kind && i.colour == colour && i.bounds.getPosition().getDistanceFrom (bounds.getPosition()) < 0.01f
                   && std::abs (i.bounds.getWidth() - bounds.getWidth()) < 0.01f && std::abs (i.bounds.getHeight() - bounds.getHeight()) < 0.01f;
        });
    };
    // A glyph's origin is on its baseline. 15.75 is the font height expected at width 900.
    auto glyphAt = [] (const std::vector<DrawnItem>& items, juce::Point<float> origin) {
        return std::any_of (items.begin(), items.end(), [&] (const DrawnItem& i) {
            return i.kind == DrawnItem::glyph && i.bounds.getPosition() == origin && i.fontHeight == 15.75f;
        });
    };

    // Normal panel: the two one-pixel lines beside the list, the rule under USER, the separators.
    auto items = paint();
    EXPECT_EQ (items[0].colour, kPanel.withAlpha ((juce::uint8) 0xe6));
    // The vertical lines are at the buttons' right edge (x 63) and the list's right edge (72 +
    // 270). Both run from the list's top (18) to its bottom (18 + 261).
    EXPECT_TRUE (has (items, DrawnItem::line, dim, juce::Rectangle<float>::leftTopRightBottom (63, 18, 63, 279)));
    EXPECT_TRUE (has (items, DrawnItem::line, dim, juce::Rectangle<float>::leftTopRightBottom (342, 18, 342, 279)));
    // The rule under USER is u to 6u wide, 0.9 thick and centred on USER's bottom edge at y 72.
    EXPECT_TRUE (has (items, DrawnItem::path, dim, { 9.0f, 71.55f, 45.0f, 0.9f }));
    // Each separator is centred in the 18 px gap between two bottom buttons, for example 504
    // between COPY's right (495) and PASTE's left (513). None follows CLOSE.
    for (float x : { 504.0f, 585.0f, 666.0f, 747.0f })
        EXPECT_TRUE (has (items, DrawnItem::path, dim, { x - 0.45f, 243.0f, 0.9f, 36.0f })) << x;
    EXPECT_FALSE (has (items, DrawnItem::path, dim, { 828.0f - 0.45f, 243.0f, 0.9f, 36.0f }));
    // The IGNORE toggle is filled only when on.
    EXPECT_FALSE (has (items, DrawnItem::path, kAccent, { 513, 18, 13, 13 }));
    press (*v.ignoreMixButton);
    EXPECT_TRUE (has (paint(), DrawnItem::path, kAccent, { 513, 18, 13, 13 }));

    // A held button is filled red under its label.
    window->press (v.pasteButton->getBounds().getCentre().toFloat());
    EXPECT_TRUE (has (paint(), DrawnItem::rect, kAccent, { 513, 243, 63, 36 }));
    savePicture (*editor, "presets_browser_paste_held");
    window->release (v.pasteButton->getBounds().getCentre().toFloat());
    EXPECT_FALSE (has (paint(), DrawnItem::rect, kAccent, { 513, 243, 63, 36 }));

    // Save and delete panels: the frame, the caption from x of COPY + 2u and the name from + 10u,
    // both on the baseline 10u.
    press (*v.saveButton);
    items = paint();
    // The frame starts at COPY's x (432) and is 45u wide, 0.9 thick, at y 54.
    EXPECT_TRUE (has (items, DrawnItem::rect, dim, { 432.0f, 54.0f, 405.0f, 0.9f }));
    EXPECT_TRUE (glyphAt (items, { 450.0f, 90.0f }));
    // In save mode the IGNORE fill is not drawn, even though the toggle is on.
    EXPECT_FALSE (has (items, DrawnItem::path, kAccent, { 513, 18, 13, 13 }));

    press (*v.cancelButton);
    showUserList();
    clickRow (0);
    // Row 0 is "Lose", now current, so DELETE opens its question.
    press (*v.deleteButton);
    items = paint();
    EXPECT_TRUE (has (items, DrawnItem::rect, dim, { 432.0f, 54.0f, 405.0f, 0.9f }));
    EXPECT_TRUE (glyphAt (items, { 450.0f, 90.0f }));
    EXPECT_TRUE (glyphAt (items, { 522.0f, 90.0f }));
    // The separator after CANCEL.
    EXPECT_TRUE (has (items, DrawnItem::path, dim, { 747.0f - 0.45f, 162.0f, 0.9f, 36.0f }));
}

TEST_F (PresetsViewTest, PicturesOfTheLists)
{
    writePreset ("Bright Room.zelpreset", "Bright Room");
    writePreset ("Dark Hall.zelpreset", "Dark Hall");
    writePreset ("Vocal Plate With A Rather Long Name That Will Not Fit.zelpreset", "Vocal Plate With A Rather Long Name That Will Not Fit");
    processor.loadFactoryPreset (4);
    processor.ignoreMixOnPresetLoad = true;

    open();
    savePicture (*editor, "presets_browser_factory");

    showUserList();
    clickRow (1);
    savePicture (*editor, "presets_browser_user");
}

TEST (CPresetsViewFolder, UserDataFolderOnLinux)
{
    // "\x01" is the fallback value, so an unset variable can be told apart from one set to an
    // empty string.
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", "\x01");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // An absolute path is used as the data folder. A relative or empty value falls back to
    // ~/.local/share.
    const std::pair<const char*, juce::File> cases[] = {
        { "/some/data", juce::File ("/some/data/Corvell/Halvane2/Presets") },
        { "relative/data", home.getChildFile (".local/share/Corvell/Halvane2/Presets") },
        { "", home.getChildFile (".local/share/Corvell/Halvane2/Presets") },
    };
    for (auto [value, expected] : cases)
    {
        setenv ("XDG_DATA_HOME", value, 1);
        EXPECT_EQ (CPresetsView::getDefaultUserPresetFolder(), expected) << value;
    }

    // Puts the variable back as it was, unset included, so later tests see the same environment.
    if (saved == "\x01")
        unsetenv ("XDG_DATA_HOME");
    else
        setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
}
