#include "CPresetsView.h"

#include "CustomLookAndFeel.h"
#include "FactoryPresets.h"
#include "Halvane2AudioProcessor.h"
#include "OutsideXml.h"

#include <algorithm>

namespace
{
const juce::Colour kPanel (CustomLookAndFeel::panelColour);
const juce::Colour kText (CustomLookAndFeel::textColour);
const juce::Colour kAccent (CustomLookAndFeel::accentColour);
const juce::Colour kDimText = kText.withAlpha ((juce::uint8) 0x80);

const char* const kPresetExtension = ".zelpreset";
const char* const kNoUserPresets = "No User Presets";

// The preset name a document carries: PresetName of the root's first child element.
juce::String presetNameOf (const juce::XmlElement& document)
{
    if (auto* first = document.getFirstChildElement())
        return first->getStringAttribute ("PresetName");

    return {};
}

// A file from the preset folder read as a document, through the same checks as every outside text.
std::unique_ptr<juce::XmlElement> readPresetDocument (const juce::File& file)
{
    juce::MemoryBlock text;
    if (! OutsideXml::readFile (file, text))
        return {};

    return OutsideXml::parse (static_cast<const char*> (text.getData()), text.getSize());
}

// A typed name becomes a file name as it is; one that would name another folder or a file
// outside the preset folder (a separator, "." or "..") or no name at all is refused, and so is a
// leading '.', which makes a hidden file that the list never shows. Windows also forbids the
// characters below in file names, and a ':' there would write the preset into a hidden stream of
// another file (or onto another drive) while the save reported success.
bool isUsablePresetName (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('.') || name.containsAnyOf ("/\\"))
        return false;
   #if JUCE_WINDOWS
    if (name.containsAnyOf ("<>:\"|?*"))
        return false;
    for (auto c : name)
        if (c < 32)
            return false;
   #endif
    return true;
}
} // namespace

CPresetsView::CPresetsView (Halvane2AudioProcessor* p, const juce::File& presetFolder)
    : processor (p), userPresetFolder (presetFolder)
{
    layoutUnit = (float) (getWidth() * 0.01);

    if (! userPresetFolder.isDirectory())
        userPresetFolder.createDirectory();

    presetListBox.setModel (this);
    presetListBox.setMultipleSelectionEnabled (true);
    presetListBox.setColour (juce::ListBox::textColourId, kText);
    presetListBox.setColour (juce::ListBox::backgroundColourId, kPanel);
    presetListBox.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, kDimText);
    // Only the name field takes keys; the list's own keys would swallow the host's.
    presetListBox.setWantsKeyboardFocus (false);
    addAndMakeVisible (presetListBox);

    listMode = 1;
    refreshPresetList();

    struct ButtonSpec
    {
        std::unique_ptr<juce::TextButton>& button;
        int id;
        const char* text;
    };
    const ButtonSpec specs[] = {
        { userButton, kUserButton, "USER" },           { factoryButton, kFactoryButton, "FACTORY" },
        { copyButton, kCopyButton, "COPY" },           { pasteButton, kPasteButton, "PASTE" },
        { saveButton, kSaveButton, "SAVE" },           { deleteButton, kDeleteButton, "DELETE" },
        { closeButton, kCloseButton, "CLOSE" },        { cancelButton, kCancelButton, "CANCEL" },
        { commitButton, kCommitButton, "COMMIT" },     { ignoreMixButton, kIgnoreMixButton, "IGNORE" },
    };

    for (const auto& spec : specs)
    {
        spec.button.reset (new juce::TextButton());
        addAndMakeVisible (*spec.button);
        spec.button->setComponentID (juce::String (spec.id));
        spec.button->setButtonText (spec.text);
    }

    for (auto* toggle : { userButton.get(), factoryButton.get(), ignoreMixButton.get() })
        toggle->setClickingTogglesState (true);

    userButton->setToggleState (false, juce::dontSendNotification);
    factoryButton->setToggleState (true, juce::dontSendNotification);
    ignoreMixButton->setToggleState (processor->ignoreMixOnPresetLoad, juce::dontSendNotification);

    // Transparent: the browser paints every label and highlight itself.
    for (const auto& spec : specs)
    {
        spec.button->setAlpha (0.0f);
        spec.button->setWantsKeyboardFocus (false);
        spec.button->addListener (this);
    }

    resized();
}

CPresetsView::~CPresetsView()
{
    presetNameEditor = nullptr;
    presetListBox.setModel (nullptr);
}

juce::File CPresetsView::getDefaultUserPresetFolder()
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE's all-users folder here is /opt, which users cannot write.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath (dataHome)
                          ? juce::File (dataHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
#else
    const auto base = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
#endif
    return base.getChildFile ("Corvell/Halvane2/Presets");
}

void CPresetsView::mouseDown (const juce::MouseEvent&)
{
    // Taken here so that clicks on the empty overlay never reach the editor below.
}

void CPresetsView::resized()
{
    layoutUnit = (float) (getWidth() * 0.01);
    const float u = layoutUnit;
    auto units = [u] (float k) { return (int) (k * u); };

    presetListBox.setRowHeight (juce::jmax (1, units (3.0f)));
    presetListBox.setBounds (units (8.0f), units (2.0f), units (30.0f), units (29.0f));

    userButton->setBounds (0, units (2.0f), units (7.0f), units (6.0f));
    factoryButton->setBounds (0, units (8.0f), units (7.0f), units (6.0f));

    const juce::Rectangle<int> copyBounds (units (48.0f), units (27.0f), units (7.0f), units (4.0f));
    copyButton->setBounds (copyBounds);
    pasteButton->setBounds (copyBounds.withX (copyButton->getX() + units (9.0f)));
    saveButton->setBounds (copyBounds.withX (pasteButton->getX() + units (9.0f)));
    deleteButton->setBounds (copyBounds.withX (saveButton->getX() + units (9.0f)));
    closeButton->setBounds (copyBounds.withX (deleteButton->getX() + units (9.0f)));
    cancelButton->setBounds (closeButton->getX() - units (9.0f), units (27.0f) - units (9.0f), units (7.0f), units (4.0f));
    commitButton->setBounds (cancelButton->getX() + units (9.0f), cancelButton->getY(), units (7.0f), units (4.0f));

    const int toggleSize = (int) (1.5 * (double) u);
    ignoreMixButton->setBounds (units (57.0f), units (2.0f), toggleSize, toggleSize);

    if (presetNameEditor != nullptr)
    {
        // Inside the save frame, after "SAVE FILE: ", where the delete confirmation writes its name.
        presetNameEditor->setBounds ((int) ((float) copyButton->getX() + 10.0f * u), units (8.0f), units (33.0f), units (3.0f));
        presetNameEditor->applyFontToAllText (juce::Font ((float) (1.75 * (double) u)));
    }
}

int CPresetsView::getNumRows()
{
    return presetNames.size();
}

void CPresetsView::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool)
{
    const float u = layoutUnit;
    const auto name = presetNames[rowNumber]; // empty when out of range

    // The current preset's row, by its exact name. The selection follows it only while the selected
    // row shows another name: of two rows with one name, the one clicked stays the one DELETE acts on.
    if (name == processor->getPresetName())
    {
        g.fillAll (kAccent);
        if (! (juce::isPositiveAndBelow (selectedRow, presetNames.size()) && presetNames[selectedRow] == name))
            selectedRow = rowNumber;
    }
    else
    {
        g.fillAll (kPanel);
    }

    g.setColour (kText);
    g.setFont (2.0f * u);
    const int margin = (int) u;
    g.drawText (name, margin, 0, width - 2 * margin, height, juce::Justification::centredLeft, true);
}

void CPresetsView::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // The pointer moved between press and release: not a click on this row.
    if (event.getDistanceFromDragStart() > 0)
        return;

    selectedRow = row;

    if (listMode == 0)
        processor->presetFromFile (userPresetFiles[row]); // an empty File past the end
    else if (listMode == 1 && row < kNumFactoryPresets)
        processor->loadFactoryPreset (row);

    presetListBox.updateContent();
    repaint();
}

void CPresetsView::refreshPresetList()
{
    presetNames.clear();

    if (listMode == 1)
    {
        for (int i = 0; i < kNumFactoryPresets; ++i)
            presetNames.add (processor->getFactoryPresetName (i));
    }
    else if (listMode == 0)
    {
        auto entries = userPresetFolder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*");
        // By name, compared by code point after conversion to upper case.
        std::sort (entries.begin(), entries.end(), [] (const juce::File& a, const juce::File& b) {
            return a.getFullPathName().toUpperCase().compare (b.getFullPathName().toUpperCase()) < 0;
        });

        userPresetFiles.clear();

        if (entries.isEmpty())
        {
            presetNames.add (kNoUserPresets);
        }
        else
        {
            for (const auto& entry : entries)
            {
                if (! entry.hasFileExtension (kPresetExtension))
                    continue;

                // Files that are no XML document with a child element are passed over, so
                // that rows and files stay parallel.
                auto document = readPresetDocument (entry);
                if (document == nullptr || document->getFirstChildElement() == nullptr)
                    continue;

                presetNames.add (presetNameOf (*document));
                userPresetFiles.add (entry);
            }
        }
    }

    presetListBox.updateContent();
    repaint();
}

void CPresetsView::buttonClicked (juce::Button* button)
{
    switch (button->getComponentID().getIntValue())
    {
        case kUserButton:
            factoryButton->setToggleState (false, juce::dontSendNotification);
            userButton->setToggleState (true, juce::dontSendNotification);
            listMode = 0;
            refreshPresetList();
            break;

        case kFactoryButton:
            factoryButton->setToggleState (true, juce::dontSendNotification);
            userButton->setToggleState (false, juce::dontSendNotification);
            listMode = 1;
            refreshPresetList();
            break;

        case kCopyButton:
            processor->presetToText (clipboardText);
            juce::SystemClipboard::copyTextToClipboard (clipboardText);
            break;

        case kPasteButton:
            // The list is not repainted: the red row follows the next time it is drawn.
            clipboardText = juce::SystemClipboard::getTextFromClipboard();
            processor->presetFromText (clipboardText);
            processor->updateHostDisplay();
            break;

        case kSaveButton:
            // Not while a delete waits for its answer: one question at a time.
            if (confirmingDelete)
                break;
            enteringSaveName = true;
            if (presetNameEditor == nullptr)
            {
                presetNameEditor = std::make_unique<juce::TextEditor>();
                presetNameEditor->addListener (this);
                presetNameEditor->setColour (juce::TextEditor::backgroundColourId, kPanel);
                presetNameEditor->setColour (juce::TextEditor::textColourId, kText);
                presetNameEditor->setColour (juce::TextEditor::highlightColourId, kAccent.withAlpha ((juce::uint8) 0x80));
                presetNameEditor->setColour (juce::TextEditor::highlightedTextColourId, kText);
                presetNameEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (CustomLookAndFeel::frameColour));
                presetNameEditor->setColour (juce::TextEditor::focusedOutlineColourId, kDimText);
                presetNameEditor->setJustification (juce::Justification::centredLeft);
                // Empty at first, so that Return alone never overwrites a preset.
            }
            addAndMakeVisible (*presetNameEditor);
            showNameEditorIfSaving();
            resized();
            if (presetNameEditor->isShowing())
                presetNameEditor->grabKeyboardFocus();
            repaint();
            break;

        case kDeleteButton:
            if (listMode == 0 && presetNames[selectedRow] == processor->getPresetName())
            {
                confirmingDelete = true;
                showNameEditorIfSaving();
                repaint();
            }
            break;

        case kCloseButton:
            if (auto* parent = getParentComponent())
                parent->removeChildComponent (this);
            break;

        case kCancelButton:
            cancel();
            break;

        case kCommitButton:
            if (confirmingDelete)
            {
                if (listMode == 0 && juce::isPositiveAndBelow (selectedRow, userPresetFiles.size()))
                    userPresetFiles[selectedRow].deleteFile();

                confirmingDelete = false;
                showNameEditorIfSaving();
                refreshPresetList();
                repaint();
            }
            else if (enteringSaveName && presetNameEditor != nullptr)
            {
                saveUserPreset (presetNameEditor->getText());
            }
            // COMMIT also stores the option, as IGNORE does.
            processor->ignoreMixOnPresetLoad = ignoreMixButton->getToggleState();
            ignoreMixButton->repaint();
            break;

        case kIgnoreMixButton:
            processor->ignoreMixOnPresetLoad = ignoreMixButton->getToggleState();
            ignoreMixButton->repaint();
            break;

        default:
            break;
    }
}

void CPresetsView::showNameEditorIfSaving()
{
    // The delete confirmation comes first and covers the save panel while it shows.
    if (presetNameEditor != nullptr)
        presetNameEditor->setVisible (enteringSaveName && ! confirmingDelete);
}

void CPresetsView::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor != presetNameEditor.get())
        return;

    saveUserPreset (editor.getText());
}

void CPresetsView::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == presetNameEditor.get())
        cancel();
}

void CPresetsView::cancel()
{
    confirmingDelete = false;
    if (enteringSaveName)
    {
        enteringSaveName = false;
        // Removed, it takes no more keys: they go back to the host.
        if (presetNameEditor != nullptr)
            removeChildComponent (presetNameEditor.get());
    }
    repaint();
}

void CPresetsView::saveUserPreset (const juce::String& name)
{
    const auto file = userPresetFolder.getChildFile (name + kPresetExtension);

    // A refused name fails like any failed save: the browser stays in save mode, and the current
    // preset keeps its name, since nothing was written under the new one.
    if (! isUsablePresetName (name) || file.getParentDirectory() != userPresetFolder)
        return;

    const auto shortName = file.getFileNameWithoutExtension();
    const auto previousName = processor->getPresetName();

    if (! processor->savePresetFile (file))
    {
        processor->setPresetName (previousName);
        return;
    }

    processor->setPresetName (shortName);
    resized();
    processor->updateHostDisplay();
    enteringSaveName = false;

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void CPresetsView::paint (juce::Graphics& g)
{
    const float u = layoutUnit;
    const float thin = (float) (0.1 * (double) u);

    g.fillAll (kPanel.withAlpha ((juce::uint8) 0xe6));

    // The one-pixel lines either side of the list.
    const auto list = presetListBox.getBounds().toFloat();
    g.setColour (kDimText);
    g.drawLine (list.getX() - u, list.getY(), list.getX() - u, list.getBottom());
    g.drawLine (list.getRight(), list.getY(), list.getRight(), list.getBottom());

    g.setFont ((float) (1.75 * (double) u));

    for (auto* listButton : { userButton.get(), factoryButton.get() })
    {
        g.setColour (listButton->getToggleState() ? kText : kDimText);
        g.drawText (listButton->getButtonText(), listButton->getBounds().toFloat(), juce::Justification::centred, true);
    }

    const auto factory = factoryButton->getBounds().toFloat();
    g.setColour (kDimText);
    g.drawLine (factory.getX() + u, factory.getY(), factory.getRight() - u, factory.getY(), thin);

    auto face = [&] (juce::Button& button, const char* label) {
        const auto bounds = button.getBounds().toFloat();
        if (button.isMouseButtonDown())
        {
            g.setColour (kAccent);
            g.fillRect (bounds);
            g.setColour (kText);
        }
        else
        {
            g.setColour (kDimText);
        }
        g.drawText (label, bounds, juce::Justification::centred, true);
    };

    auto separator = [&] (juce::Button& button) {
        const auto bounds = button.getBounds().toFloat();
        g.setColour (kDimText);
        g.drawLine (bounds.getRight() + u, bounds.getY(), bounds.getRight() + u, bounds.getBottom(), thin);
    };

    if (confirmingDelete || enteringSaveName)
    {
        const float left = (float) copyButton->getX();
        g.setColour (kDimText);
        g.drawRect (juce::Rectangle<float> (left, 6.0f * u, 45.0f * u, 11.0f * u), thin);
        g.drawSingleLineText (confirmingDelete ? "DELETE FILE: " : "SAVE FILE: ", (int) (left + 2.0f * u), (int) (10.0f * u));

        if (confirmingDelete)
        {
            g.setColour (kText);
            g.drawSingleLineText (presetNames[selectedRow], (int) (left + 10.0f * u), (int) (10.0f * u));
        }

        face (*cancelButton, "CANCEL");
        separator (*cancelButton);
        face (*commitButton, confirmingDelete ? "DELETE" : "SAVE");
    }
    else
    {
        const std::pair<juce::Button*, const char*> buttons[] = {
            { copyButton.get(), "COPY" },     { pasteButton.get(), "PASTE" }, { saveButton.get(), "SAVE" },
            { deleteButton.get(), "DELETE" }, { closeButton.get(), "CLOSE" },
        };
        for (auto [button, label] : buttons)
        {
            face (*button, label);
            if (button != closeButton.get())
                separator (*button);
        }

        const auto toggle = ignoreMixButton->getBounds().toFloat();
        if (ignoreMixButton->getToggleState())
        {
            g.setColour (kAccent);
            g.fillEllipse (toggle);
        }
        g.setColour (kText);
        g.drawEllipse (toggle, thin);
        g.drawText ("IGNORE MIX VALUE WHEN CHANGING PRESETS", juce::Rectangle<float> (toggle.getX() + 3.0f * u, toggle.getY(), 30.0f * u, toggle.getHeight()),
                    juce::Justification::centredLeft, true);
    }
}
