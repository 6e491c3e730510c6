#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace zel
{

class PluginProcessor;

// A JUCE parameter that carries an integer tag (also its parameter ID) and stores its plain value.
// Every value set from outside ends in the owner's parameterChanged (tag).
class AudioProcessorParameterWithTag : public juce::AudioProcessorParameterWithID
{
public:
    AudioProcessorParameterWithTag (PluginProcessor* owner, int tag, const juce::String& name, const juce::String& label);
    ~AudioProcessorParameterWithTag() override;

    float getValue() const override;
    void setValue (float newNormalisedValue) override;
    float getDefaultValue() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override = 0;
    bool isMetaParameter() const override;

    virtual float getNormalisedValue() const;
    virtual float getPlainValue() const;
    virtual float getValueForDsp() const;
    virtual void setPlainValue (float plainValue);
    virtual void setNormalisedValue (float normalisedValue);
    virtual float convertFrom0to1 (float normalisedValue) const;
    virtual float convertTo0to1 (float plainValue) const;
    virtual const juce::NormalisableRange<float>& getNormalisableRange() const;
    virtual float getMinimum() const;
    virtual float getMaximum() const;
    virtual juce::String getCurrentText (int maximumStringLength) const;
    virtual juce::String getTextForValue (float plainValue, int maximumStringLength) const;
    virtual void setMetaParameter (bool isMeta);

    const int tag;

protected:
    // Written by whichever thread sets the parameter and read by the others; a whole float is all
    // they need to agree on, so relaxed ordering.
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    juce::NormalisableRange<float> range { 0.0f, 1.0f };
    PluginProcessor* const owner;
    bool metaParameter = false;

    void setInitialValue (float plainValue);
    float loadValue() const noexcept { return value.load (std::memory_order_relaxed); }
    void storeValue (float v) noexcept { value.store (v, std::memory_order_relaxed); }
    static juce::String cutToLength (const juce::String& text, int maximumStringLength);
};

// A continuous number in its own unit; texts with two decimals.
class FloatParameter : public AudioProcessorParameterWithTag
{
public:
    FloatParameter (PluginProcessor* owner, int tag, const juce::String& name, float minimum, float maximum, float defaultPlain);

    float getValueForText (const juce::String& text) const override;

    virtual float getFloatValue() const;
    virtual float getNormalisedFloatValue() const;
};

// Decibels; the DSP value is the linear gain, exactly 0 at or below -100 dB.
class GainParameter : public FloatParameter
{
public:
    using FloatParameter::FloatParameter;

    float getValueForDsp() const override;
    juce::String getTextForValue (float plainValue, int maximumStringLength) const override;
};

// Percent; the DSP value is the fraction.
class PercentParameter : public FloatParameter
{
public:
    using FloatParameter::FloatParameter;

    float getValueForDsp() const override;
    juce::String getTextForValue (float plainValue, int maximumStringLength) const override;
};

// An integer from 0 to a maximum with optional value labels. Values set through the normalised
// range are stored unrounded; the integer is formed where it is used.
class IntegerParameter : public AudioProcessorParameterWithTag
{
public:
    // How a stored value between two integers is read as one. A parameter whose integer selects
    // what is heard reads it the way the sound does, so that its text, its stepping and the panel
    // agree with what plays: a switch truncates toward zero, an on/off toggle is on above half
    // of its range.
    enum class Reading
    {
        nearest,   // roundToInt: the nearest integer, halfway cases to the even one
        truncated, // toward zero
        aboveHalf  // the range's end when the normalised value lies above 0.5, else its start
    };

    IntegerParameter (PluginProcessor* owner, int tag, const juce::String& name, int maximum, int defaultPlain,
                      const juce::StringArray& labels, Reading reading = Reading::nearest);
    ~IntegerParameter() override;

    float getValueForText (const juce::String& text) const override;
    juce::String getTextForValue (float plainValue, int maximumStringLength) const override;

    virtual void setIntValue (int newValue);
    virtual int getIntValue() const;
    virtual float getNormalisedIntValue() const;
    virtual int stepToNextValue();

    // The integer that a plain value means under this parameter's reading.
    int integerFor (float plainValue) const;

protected:
    juce::StringArray choices;
    const Reading reading;
};

} // namespace zel
