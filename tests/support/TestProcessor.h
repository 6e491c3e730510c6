/*
 * TestProcessor is a stereo-output processor whose only behaviour is appending each tag given to
 * parameterChanged to changedTags, so tests can see which tags the zel::PluginProcessor base
 * reports and in what order. HostEventRecorder listens to one processor for its whole lifetime and
 * turns value changes and gesture begins and ends into strings. A test drives the processor, then
 * reads the vectors.
 */
#pragma once

#include "PluginProcessor.h"

#include <vector>

// The smallest processor on the framework base: records every parameterChanged call.
class TestProcessor : public zel::PluginProcessor
{
public:
    // Only an output bus is declared, so the processor has no input channels.
    TestProcessor() : zel::PluginProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo())) {}

    // Each call appends, so repeated tags stay and the order is the call order.
    void parameterChanged (int tag) override { changedTags.push_back (tag); }

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    std::vector<int> changedTags;
};

// Records what a host wrapper hears from a processor, in order, as short strings.
class HostEventRecorder : public juce::AudioProcessorListener
{
public:
    // Added as a listener here and removed in the destructor, so the processor must outlive the
    // recorder.
    explicit HostEventRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEventRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // The value is written with four decimals: index 2 at 0.5 records "value 2 0.5000".
        events.push_back ("value " + std::to_string (index) + " " + juce::String (value, 4).toStdString());
    }
    // Other changes to the processor are heard but leave no event.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + std::to_string (index));
    }

    std::vector<std::string> events;

private:
    juce::AudioProcessor& processor;
};
