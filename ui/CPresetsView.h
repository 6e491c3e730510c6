#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Halvane2AudioProcessor;

// The presets browser: an overlay listing the factory presets or the user's preset files, with
// copy, paste, save, delete (after a confirmation) and the ignore-mix option. Its buttons are
// transparent; the browser paints their labels and highlights itself. CLOSE and a successful
// save take it off its parent; the owner keeps the object.
class CPresetsView : public juce::Component,
                     public juce::ListBoxModel,
                     public juce::Button::Listener,
                     public juce::TextEditor::Listener
{
public:
    // The folder is where user presets are listed, saved and deleted (tests pass their own).
    explicit CPresetsView (Halvane2AudioProcessor* processor, const juce::File& presetFolder = getDefaultUserPresetFolder());
    ~CPresetsView() override;

    // "Corvell/Halvane2/Presets" under the folder every user of the machine can write: ProgramData
    // on Windows; on Linux, where JUCE's all-users folder is /opt, the user's own data folder.
    static juce::File getDefaultUserPresetFolder();

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    // Escape in the name field does what CANCEL does.
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    void refreshPresetList();
    void saveUserPreset (const juce::String& name);

    // Button component IDs.
    enum ButtonId
    {
        kUserButton = 0,
        kFactoryButton,
        kCopyButton,
        kPasteButton,
        kSaveButton,
        kDeleteButton,
        kCloseButton,
        kCancelButton,
        kCommitButton,
        kIgnoreMixButton,
        kNumButtons
    };

    Halvane2AudioProcessor* processor;
    juce::ListBox presetListBox;
    juce::StringArray presetNames;
    int selectedRow = 0;
    std::unique_ptr<juce::TextButton> factoryButton, userButton, copyButton, pasteButton, saveButton, deleteButton,
        closeButton, cancelButton, commitButton, ignoreMixButton;
    juce::Array<juce::File> userPresetFiles;
    juce::File userPresetFolder;
    juce::String clipboardText;
    std::unique_ptr<juce::TextEditor> presetNameEditor;
    int listMode = 1; // 0 user presets, 1 factory presets
    float layoutUnit = 0.0f;
    bool confirmingDelete = false;
    bool enteringSaveName = false;

private:
    void showNameEditorIfSaving();
    // CANCEL: ends the delete question and save mode.
    void cancel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CPresetsView)
};
