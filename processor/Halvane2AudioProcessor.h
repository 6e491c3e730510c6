#pragma once

#include "PluginProcessor.h"
#include "ReverbParameterSet.h"

#include <atomic>

// The plug-in's audio processor: identity, buses, the eleven tagged parameters, the plate-reverb
// engine and the fields the editor and the presets browser reach directly.
class Halvane2AudioProcessor : public zel::PluginProcessor
{
public:
    Halvane2AudioProcessor();
    ~Halvane2AudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void parameterChanged (int tag) override;

    void updateSampleRate();

    // Presets and state (the preset document, its one-line text and the state block).
    void applyPresetXml (const juce::XmlElement& element);
    bool savePresetFile (const juce::File& file);
    void presetToText (juce::String& text);
    void presetFromText (const juce::String& text);
    void presetFromFile (const juce::File& file);
    void setPresetName (const juce::String& newName);
    juce::String getFactoryPresetName (int index);
    void loadFactoryPreset (int index);

    juce::String presetName;
    juce::String presetFileTag;
    int uiWidth;
    int uiHeight;
    bool ignoreMixOnPresetLoad;
    double preparedSampleRate;

    // Largest absolute input sample after the input gain since the editor last took it.
    std::atomic<float> peakLevelLeft { 0.0f };
    std::atomic<float> peakLevelRight { 0.0f };

private:
    static BusesProperties makeBuses();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halvane2AudioProcessor)
};
