/*
 * Keeps a second index of the tagged parameters, where a parameter's position is its tag, and
 * sends every tag-based read, write and host notification through parameterAt, so an unknown tag
 * does nothing or reads as zero. String IDs are parsed back to tags. On destruction the editor is
 * detached under the message lock before the index is dropped.
 */
#include "PluginProcessor.h"

#include "PluginProcessorEditor.h"

#include <limits>

namespace zel
{

PluginProcessor::PluginProcessor (const juce::AudioProcessor::BusesProperties& buses)
    : juce::AudioProcessor (buses)
{
}

// The parameters belong to juce::AudioProcessor, which deletes them after this runs.
PluginProcessor::~PluginProcessor()
{
    detachEditor();
    taggedParameters.clear();
}

void PluginProcessor::detachEditor()
{
    // Without an open editor there is nothing to detach and no lock is taken.
    auto* editor = getActiveEditor();
    if (editor == nullptr)
        return;

    // Waits for the message thread to finish whatever tick or paint it is in.
    const juce::MessageManagerLock lock;
    if (auto* ours = dynamic_cast<PluginProcessorEditor*> (editor))
        ours->detachFromProcessor();
    // Tells the base class the editor is gone, so getActiveEditor no longer returns it.
    editorBeingDeleted (editor);
}

AudioProcessorParameterWithTag* PluginProcessor::parameterAt (int tag) const noexcept
{
    // Unsigned comparison: a negative tag is out of range like one past the end.
    if ((unsigned int) tag < (unsigned int) taggedParameters.size())
        return taggedParameters.getUnchecked (tag);

    return nullptr;
}

void PluginProcessor::addTaggedParameter (AudioProcessorParameterWithTag* parameter)
{
    addParameter (parameter);

    const int tag = parameter->tag;

    // parameterAt returns the entry at position tag, so a parameter is found by its tag only when
    // it lands at that position; an in-range tag is inserted there, shifting later entries, and
    // any other tag is appended.
    if (tag >= 0 && tag < taggedParameters.size())
        taggedParameters.insert (tag, parameter);
    else
        taggedParameters.add (parameter);

    // Listening to each parameter routes its value and gesture changes to parameterValueChanged
    // and parameterGestureChanged.
    parameter->addListener (this);
}

AudioProcessorParameterWithTag* PluginProcessor::getTaggedParameter (int tag) const { return parameterAt (tag); }

AudioProcessorParameterWithTag* PluginProcessor::getTaggedParameterByID (const juce::String& parameterID) const
{
    return getTaggedParameter (parseParameterID (parameterID));
}

int PluginProcessor::parseParameterID (const juce::String& parameterID) noexcept
{
    auto p = parameterID.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    // Saturate instead of overflowing: any such number is an invalid tag anyway.
    long long number = 0;

    // Parsing stops at the first non-digit, so "12abc" gives 12 and an empty ID gives 0. The cap
    // of INT_MAX + 1 lets "-2147483648" negate to INT_MIN exactly, while "2147483648" clamps to
    // INT_MAX, which parameterAt refuses.
    while (*p >= '0' && *p <= '9')
    {
        number = juce::jmin<long long> (number * 10 + (p.getAndAdvance() - '0'), (long long) std::numeric_limits<int>::max() + 1);
    }

    if (negative)
        number = -number;

    return (int) juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), number);
}

void PluginProcessor::setTaggedParameterNormalised (int tag, float normalisedValue)
{
    if (auto* p = parameterAt (tag))
        p->setNormalisedValue (normalisedValue);
}

void PluginProcessor::setTaggedParameterPlain (int tag, float plainValue)
{
    if (auto* p = parameterAt (tag))
        p->setPlainValue (plainValue);
}

void PluginProcessor::notifyHostOfChange (AudioProcessorParameterWithTag& parameter, float normalisedValue)
{
    // The whole gesture runs even when the value is unchanged, so the host and an open editor
    // always hear about an explicit set.
    parameter.beginChangeGesture();
    // setValue stores the value and calls parameterChanged; the message that follows reaches every
    // registered listener, this processor included.
    parameter.setValue (normalisedValue);
    parameter.sendValueChangedMessageToListeners (normalisedValue);
    parameter.endChangeGesture();
}

void PluginProcessor::setTaggedParameterNotifyingHost (int tag, float normalisedValue)
{
    if (auto* p = parameterAt (tag))
        notifyHostOfChange (*p, normalisedValue);
}

void PluginProcessor::setTaggedParameterPlainNotifyingHost (int tag, float plainValue)
{
    if (auto* p = parameterAt (tag))
        notifyHostOfChange (*p, p->convertTo0to1 (plainValue));
}

void PluginProcessor::announceTaggedParameter (int tag, float normalisedValue)
{
    if (auto* p = parameterAt (tag))
    {
        p->beginChangeGesture();
        // Listeners hear the value, but nothing is stored and parameterChanged is not called.
        p->sendValueChangedMessageToListeners (normalisedValue);
        p->endChangeGesture();
    }
}

float PluginProcessor::getTaggedParameterNormalised (int tag) const
{
    auto* p = parameterAt (tag);
    return p != nullptr ? p->getNormalisedValue() : 0.0f;
}

float PluginProcessor::getTaggedParameterPlain (int tag) const
{
    auto* p = parameterAt (tag);
    return p != nullptr ? p->getPlainValue() : 0.0f;
}

float PluginProcessor::getTaggedParameterValueForDsp (int tag) const
{
    auto* p = parameterAt (tag);
    return p != nullptr ? p->getValueForDsp() : 0.0f;
}

float PluginProcessor::convertTaggedParameterToPlain (int tag, float normalisedValue) const
{
    auto* p = parameterAt (tag);
    return p != nullptr ? p->convertFrom0to1 (normalisedValue) : 0.0f;
}

double PluginProcessor::getTaggedParameterStepSize (int tag) const
{
    auto* p = parameterAt (tag);

    if (p == nullptr)
        return 0.0;

    const auto& range = p->getNormalisableRange();
    const double span = (double) (range.end - range.start);
    // A step of 0.01 in plain units, expressed as a normalised fraction: span 10 gives 0.001, and
    // a span of exactly 1 gets 0.0001 instead of 0.01.
    return span == 1.0 ? 0.0001 : 0.01 / span;
}

juce::String PluginProcessor::getTaggedParameterText (int tag, int maximumStringLength) const
{
    auto* p = parameterAt (tag);
    return p != nullptr ? p->getCurrentText (maximumStringLength) : juce::String();
}

// Empty bodies, so changes and gestures routed here cause nothing in this class.
void PluginProcessor::parameterChanged (int) {}
void PluginProcessor::parameterValueChanged (int, float) {}
void PluginProcessor::parameterGestureChanged (int, bool) {}

} // namespace zel
