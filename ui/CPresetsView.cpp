#include "CPresetsView.h"

#include "Halvane2AudioProcessor.h"

CPresetsView::CPresetsView (Halvane2AudioProcessor* p, const juce::File& presetFolder)
    : processor (p), userPresetFolder (presetFolder)
{
    presetListBox.setModel (this);
    addAndMakeVisible (presetListBox);
}

CPresetsView::~CPresetsView() = default;

juce::File CPresetsView::getDefaultUserPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile ("Corvell/Halvane2/Presets");
}

void CPresetsView::mouseDown (const juce::MouseEvent&) {}
void CPresetsView::paint (juce::Graphics&) {}
void CPresetsView::resized() {}
int CPresetsView::getNumRows() { return presetNames.size(); }
void CPresetsView::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}
void CPresetsView::listBoxItemClicked (int, const juce::MouseEvent&) {}
void CPresetsView::buttonClicked (juce::Button*) {}
void CPresetsView::textEditorReturnKeyPressed (juce::TextEditor&) {}
void CPresetsView::refreshPresetList() {}
void CPresetsView::saveUserPreset (const juce::String&) {}
