#pragma once

#include "AudioProcessorParameterWithTag.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zel
{

// Processor base that keeps its parameters in an array indexed by tag and funnels every value
// change into parameterChanged (tag). The derived processor adds its parameters in ascending tag
// order from 0, so a parameter's tag, its position here and its JUCE parameter index agree.
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorParameter::Listener
{
public:
    explicit PluginProcessor (const juce::AudioProcessor::BusesProperties& buses);
    ~PluginProcessor() override;

    virtual void addTaggedParameter (AudioProcessorParameterWithTag* parameter);
    virtual AudioProcessorParameterWithTag* getTaggedParameter (int tag) const;
    virtual AudioProcessorParameterWithTag* getTaggedParameterByID (const juce::String& parameterID) const;
    virtual void setTaggedParameterNormalised (int tag, float normalisedValue);
    virtual void setTaggedParameterPlain (int tag, float plainValue);
    virtual void setTaggedParameterNotifyingHost (int tag, float normalisedValue);
    virtual void setTaggedParameterPlainNotifyingHost (int tag, float plainValue);
    // Tells the host and the editor, in one change gesture, of a value already set through the
    // parameter's setValue: for callers that set values under a lock of their own and must not
    // call the host while holding it.
    void announceTaggedParameter (int tag, float normalisedValue);
    virtual float getTaggedParameterNormalised (int tag) const;
    virtual float getTaggedParameterPlain (int tag) const;
    virtual float getTaggedParameterValueForDsp (int tag) const;
    virtual float convertTaggedParameterToPlain (int tag, float normalisedValue) const;
    virtual double getTaggedParameterStepSize (int tag) const;
    virtual juce::String getTaggedParameterText (int tag, int maximumStringLength) const;
    virtual void parameterChanged (int tag);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // Reads an ID as atoi does: blanks, an optional sign, then digits; no digits reads as 0.
    static int parseParameterID (const juce::String& parameterID) noexcept;

protected:
    // An editor still open when the processor goes (a host that released the plug-in before its
    // view) is told to stop reading it. The derived destructor calls this before any of its own
    // members go, since the editor's timer and paint run on the message thread meanwhile.
    void detachEditor();

    juce::Array<AudioProcessorParameterWithTag*> taggedParameters;

private:
    AudioProcessorParameterWithTag* parameterAt (int tag) const noexcept;
    void notifyHostOfChange (AudioProcessorParameterWithTag& parameter, float normalisedValue);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

} // namespace zel
