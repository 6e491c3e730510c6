#include "Halvane2AudioProcessor.h"

#include <cmath>

namespace
{
// The preset file: declaration, empty line, two-space indentation, CR LF, wrap at 60.
juce::XmlElement::TextFormat documentFormat()
{
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.addDefaultHeader = true;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return format;
}

// The clipboard text: the same element on one line, without declaration.
juce::XmlElement::TextFormat singleLineFormat()
{
    auto format = documentFormat();
    format.addDefaultHeader = false;
    format.newLineChars = nullptr;
    return format;
}

std::unique_ptr<juce::XmlElement> createPresetElement (const Halvane2AudioProcessor& processor)
{
    auto root = std::make_unique<juce::XmlElement> (processor.presetFileTag);

    auto* state = root->createNewChildElement ("PluginState");
    state->setAttribute ("PresetName", processor.presetName);
    state->setAttribute ("Version", "2.0.0");

    for (int tag = 0; tag < kNumParameters; ++tag)
    {
        auto* param = root->createNewChildElement ("Param");
        param->setAttribute ("Index", tag);
        param->setAttribute ("Name", processor.getTaggedParameter (tag)->name);
        param->setAttribute ("Value", juce::String ((double) processor.getTaggedParameterNormalised (tag), 20));
    }

    return root;
}

// The name a saved preset takes from its path: after the last separator, without the extension.
// A backslash always counts (Windows paths), and so does the platform's own separator.
juce::String presetNameFromPath (const juce::String& path)
{
    const int b = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar (juce::File::getSeparatorChar()));
    const int d = path.lastIndexOfChar ('.');

    if (d > b + 1)
        return path.substring (b + 1, d);

    return path.substring (b + 1);
}
} // namespace

void Halvane2AudioProcessor::applyPresetXml (const juce::XmlElement& element)
{
    if (! element.hasTagName (presetFileTag))
        return;

    for (auto* child : element.getChildIterator())
    {
        if (child->getTagName() == "PluginState")
        {
            presetName = child->getStringAttribute ("PresetName");
        }
        else if (child->getTagName() == "Param")
        {
            const int index = child->getIntAttribute ("Index");
            const double value = child->getDoubleAttribute ("Value");

            // NaN would pass the parameter's clamp; anything else is clamped here already so
            // that the host is never told a value outside 0..1.
            if (std::isnan (value) || (ignoreMixOnPresetLoad && index == kOutputMix))
                continue;

            setTaggedParameterNotifyingHost (index, (float) juce::jlimit (0.0, 1.0, value));
        }
    }
}

bool Halvane2AudioProcessor::savePresetFile (const juce::File& file)
{
    presetName = presetNameFromPath (file.getFullPathName());
    return createPresetElement (*this)->writeTo (file, documentFormat());
}

void Halvane2AudioProcessor::presetToText (juce::String& text)
{
    text = createPresetElement (*this)->toString (singleLineFormat());
}

void Halvane2AudioProcessor::presetFromText (const juce::String& text)
{
    juce::XmlDocument document (text);

    if (auto element = document.getDocumentElement())
        applyPresetXml (*element);
}

void Halvane2AudioProcessor::presetFromFile (const juce::File& file)
{
    if (auto element = juce::parseXML (file))
        applyPresetXml (*element);
    else
        presetName = "Error Loading Preset";
}

void Halvane2AudioProcessor::setPresetName (const juce::String& newName)
{
    presetName = newName;
}

void Halvane2AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = createPresetElement (*this);
    auto* reload = state->createNewChildElement ("Reload");
    reload->setAttribute ("uiWidth", uiWidth);
    reload->setAttribute ("uiHeight", uiHeight);

    copyXmlToBinary (*state, destData);
}

void Halvane2AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto state = getXmlFromBinary (data, sizeInBytes))
    {
        applyPresetXml (*state);

        // Found whatever the root is, so a foreign document can still carry the editor size.
        if (auto* reload = state->getChildByName ("Reload"))
        {
            uiWidth = reload->getIntAttribute ("uiWidth");
            uiHeight = reload->getIntAttribute ("uiHeight");
        }
    }

    updateHostDisplay();
}
