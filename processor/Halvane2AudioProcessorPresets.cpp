#include "Halvane2AudioProcessor.h"

#include <cmath>
#include <cstring>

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

// A reference as JUCE's writer produces them: one of the five named entities, or a numeric
// reference to a Unicode scalar value. Gives its length in bytes, or 0.
int plainReferenceLength (const char* p)
{
    for (const char* named : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
        if (std::strncmp (p, named, std::strlen (named)) == 0)
            return (int) std::strlen (named);

    if (p[1] != '#')
        return 0;

    const bool hex = p[2] == 'x' || p[2] == 'X';
    int i = hex ? 3 : 2;
    juce::int64 value = 0;

    for (int digits = 0; digits < (hex ? 8 : 12); ++digits, ++i)
    {
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) p[i])
                              : (p[i] >= '0' && p[i] <= '9' ? p[i] - '0' : -1);
        if (digit < 0)
            break;
        value = value * (hex ? 16 : 10) + digit;
    }

    const bool scalar = value >= 1 && value <= 0x10ffff && ! (value >= 0xd800 && value <= 0xdfff);
    return i > (hex ? 3 : 2) && p[i] == ';' && scalar ? i + 1 : 0;
}

// JUCE's XML parser can read past the end of its text or never return on some input: invalid
// UTF-8, processing instructions inside elements, a DTD with entities, malformed or out-of-range
// character references. Preset documents hold none of these (only a leading XML declaration and
// perhaps comments), so text from outside that holds any is refused unparsed.
bool isSafeToParse (const char* text)
{
    if (! juce::CharPointer_UTF8::isValidString (text, (int) std::strlen (text)))
        return false;

    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;

    if (std::strncmp (p, "<?xml", 5) == 0)
        if (const char* end = std::strstr (p, "?>"))
            p = end + 2;

    for (; *p != 0; ++p)
    {
        if (p[0] == '<' && (p[1] == '?' || (p[1] == '!' && ! (p[2] == '-' && p[3] == '-'))))
            return false;

        if (*p == '&')
        {
            const int length = plainReferenceLength (p);
            if (length == 0)
                return false;
            p += length - 1;
        }
    }

    return true;
}

// Parses text from outside: a file, the clipboard or a state block.
std::unique_ptr<juce::XmlElement> parseOutsideText (const juce::String& text)
{
    if (! isSafeToParse (text.toRawUTF8()))
        return {};

    return juce::parseXML (text);
}

// The XML text of a state block, read as JUCE's getXmlFromBinary reads it.
juce::String stateBlockText (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const int available = juce::jmin (sizeInBytes - 8, length);

    // JUCE's conversion reads past the given bytes when they end inside a UTF-8 sequence.
    if (! juce::CharPointer_UTF8::isValidString (text, available))
        return {};

    return juce::String::fromUTF8 (text, available);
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
    if (auto element = parseOutsideText (text))
        applyPresetXml (*element);
}

void Halvane2AudioProcessor::presetFromFile (const juce::File& file)
{
    if (auto element = parseOutsideText (file.loadFileAsString()))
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
    if (auto state = parseOutsideText (stateBlockText (data, sizeInBytes)))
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
