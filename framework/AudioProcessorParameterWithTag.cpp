#include "AudioProcessorParameterWithTag.h"

#include "PluginProcessor.h"

#include <cmath>
#include <limits>

namespace zel
{

//==============================================================================
AudioProcessorParameterWithTag::AudioProcessorParameterWithTag (PluginProcessor* ownerToUse, int tagToUse,
                                                                const juce::String& name, const juce::String& label)
    : juce::AudioProcessorParameterWithID (juce::ParameterID (juce::String (tagToUse)), name,
                                           juce::AudioProcessorParameterWithIDAttributes()
                                               .withLabel (label)
                                               .withCategory (juce::AudioProcessorParameter::genericParameter)),
      tag (tagToUse),
      owner (ownerToUse)
{
    jassert (owner != nullptr);
}

AudioProcessorParameterWithTag::~AudioProcessorParameterWithTag() = default;

void AudioProcessorParameterWithTag::setInitialValue (float plainValue)
{
    defaultValue = plainValue;
    storeValue (plainValue);
}

float AudioProcessorParameterWithTag::getValue() const { return convertTo0to1 (loadValue()); }

void AudioProcessorParameterWithTag::setValue (float newNormalisedValue)
{
    // A NaN from a host sets nothing, so there is nothing to tell the owner either.
    if (std::isnan (newNormalisedValue))
        return;

    setNormalisedValue (newNormalisedValue);
    owner->parameterChanged (tag);
}

float AudioProcessorParameterWithTag::getDefaultValue() const { return convertTo0to1 (defaultValue); }

juce::String AudioProcessorParameterWithTag::getText (float normalisedValue, int maximumStringLength) const
{
    // A host that kept the NaN it sent asks for its text; the value that stayed is the answer.
    if (std::isnan (normalisedValue))
        return getCurrentText (maximumStringLength);

    return getTextForValue (convertFrom0to1 (normalisedValue), maximumStringLength);
}

bool AudioProcessorParameterWithTag::isMetaParameter() const { return metaParameter; }

float AudioProcessorParameterWithTag::getNormalisedValue() const { return convertTo0to1 (loadValue()); }
float AudioProcessorParameterWithTag::getPlainValue() const { return loadValue(); }
float AudioProcessorParameterWithTag::getValueForDsp() const { return loadValue(); }
// A NaN would pass every range check below it and reach the tables and the tank, so it is
// refused and the previous value stays. Infinity is clamped to the range's end; other plain values
// outside the range are kept, as the silent setter promises.
void AudioProcessorParameterWithTag::setPlainValue (float plainValue)
{
    if (std::isnan (plainValue))
        return;

    storeValue (std::isinf (plainValue) ? (plainValue > 0.0f ? range.end : range.start) : plainValue);
}

void AudioProcessorParameterWithTag::setNormalisedValue (float normalisedValue)
{
    // The range clamps infinity to 0 or 1.
    if (! std::isnan (normalisedValue))
        storeValue (convertFrom0to1 (normalisedValue));
}
float AudioProcessorParameterWithTag::convertFrom0to1 (float normalisedValue) const { return range.convertFrom0to1 (normalisedValue); }
float AudioProcessorParameterWithTag::convertTo0to1 (float plainValue) const { return range.convertTo0to1 (plainValue); }
const juce::NormalisableRange<float>& AudioProcessorParameterWithTag::getNormalisableRange() const { return range; }
float AudioProcessorParameterWithTag::getMinimum() const { return range.start; }
float AudioProcessorParameterWithTag::getMaximum() const { return range.end; }

juce::String AudioProcessorParameterWithTag::getCurrentText (int maximumStringLength) const
{
    return getTextForValue (loadValue(), maximumStringLength);
}

juce::String AudioProcessorParameterWithTag::getTextForValue (float plainValue, int maximumStringLength) const
{
    return cutToLength (juce::String ((double) plainValue, 2), maximumStringLength);
}

void AudioProcessorParameterWithTag::setMetaParameter (bool isMeta) { metaParameter = isMeta; }

juce::String AudioProcessorParameterWithTag::cutToLength (const juce::String& text, int maximumStringLength)
{
    return maximumStringLength > 0 ? text.substring (0, maximumStringLength) : text;
}

//==============================================================================
FloatParameter::FloatParameter (PluginProcessor* ownerToUse, int tagToUse, const juce::String& name,
                                float minimum, float maximum, float defaultPlain)
    : AudioProcessorParameterWithTag (ownerToUse, tagToUse, name, {})
{
    range = juce::NormalisableRange<float> (minimum, maximum);
    setInitialValue (defaultPlain);
}

float FloatParameter::getValueForText (const juce::String& text) const
{
    const double number = text.getDoubleValue();

    // A typed "nan" keeps the current value.
    return std::isnan (number) ? getValue() : convertTo0to1 ((float) number);
}

float FloatParameter::getFloatValue() const { return loadValue(); }
float FloatParameter::getNormalisedFloatValue() const { return convertTo0to1 (loadValue()); }

//==============================================================================
float GainParameter::getValueForDsp() const
{
    const float dB = loadValue();
    // A NaN fails the comparison too and gives silence.
    return dB > -100.0f ? std::pow (10.0f, dB * 0.05f) : 0.0f;
}

juce::String GainParameter::getTextForValue (float plainValue, int maximumStringLength) const
{
    return cutToLength (juce::String ((double) plainValue, 1) + "dB", maximumStringLength);
}

//==============================================================================
float PercentParameter::getValueForDsp() const { return loadValue() * 0.01f; }

juce::String PercentParameter::getTextForValue (float plainValue, int maximumStringLength) const
{
    juce::String text;

    if (range.start < 0.0f)
        text << (plainValue >= 0.0f ? "+" : "-") << juce::roundToInt (std::abs (plainValue));
    else
        text << juce::roundToInt (plainValue);

    return cutToLength (text + "%", maximumStringLength);
}

//==============================================================================
IntegerParameter::IntegerParameter (PluginProcessor* ownerToUse, int tagToUse, const juce::String& name,
                                    int maximum, int defaultPlain, const juce::StringArray& labels, Reading readingToUse)
    : AudioProcessorParameterWithTag (ownerToUse, tagToUse, name, {}),
      choices (labels),
      reading (readingToUse)
{
    range = juce::NormalisableRange<float> (0.0f, (float) maximum);
    setInitialValue ((float) defaultPlain);
}

IntegerParameter::~IntegerParameter() = default;

float IntegerParameter::getValueForText (const juce::String& text) const
{
    const double number = text.getDoubleValue();

    if (std::isnan (number))
        return getValue();

    // Bounded first: roundToInt of a number beyond int's range (or of infinity) is meaningless.
    return convertTo0to1 ((float) juce::roundToInt (juce::jlimit ((double) range.start, (double) range.end, number)));
}

int IntegerParameter::integerFor (float plainValue) const
{
    switch (reading)
    {
        case Reading::truncated:
            // Bounded first: a cast of a float beyond int's range is undefined.
            return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                                       std::trunc ((double) plainValue));
        case Reading::aboveHalf:
            return juce::roundToInt (convertTo0to1 (plainValue) > 0.5f ? range.end : range.start);
        case Reading::nearest:
            break;
    }
    return juce::roundToInt (plainValue);
}

juce::String IntegerParameter::getTextForValue (float plainValue, int maximumStringLength) const
{
    if (choices.isEmpty())
        return cutToLength (juce::String (integerFor (plainValue)), maximumStringLength);

    // Labels are returned whole: hosts that cut them would show half a word.
    if (reading == Reading::nearest)
        return choices[juce::roundToInt (plainValue - range.start)];

    return choices[integerFor (plainValue) - juce::roundToInt (range.start)];
}

void IntegerParameter::setIntValue (int newValue) { storeValue ((float) newValue); }
int IntegerParameter::getIntValue() const { return integerFor (loadValue()); }
float IntegerParameter::getNormalisedIntValue() const { return convertTo0to1 (loadValue()); }

int IntegerParameter::stepToNextValue()
{
    int next;
    if (reading == Reading::nearest)
    {
        next = juce::roundToInt (loadValue() + 1.0f);
    }
    else
    {
        // From the integer the value is read as, so a click never skips what the panel shows;
        // a value outside the range steps on from the end that the engine takes for it.
        const int first = juce::roundToInt (range.start), last = juce::roundToInt (range.end);
        const int current = juce::jlimit (first, last, integerFor (loadValue()));
        next = current >= last ? first : current + 1;
    }

    if (next > juce::roundToInt (range.end))
        next = juce::roundToInt (range.start);

    storeValue ((float) next);
    return next;
}

} // namespace zel
