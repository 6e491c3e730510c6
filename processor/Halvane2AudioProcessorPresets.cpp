#include "Halvane2AudioProcessor.h"
#include "OutsideXml.h"
#include "StateReadCount.h"

#include <cmath>
#include <limits>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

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

// A name as the preset document can carry it. JUCE's writer turns every character into
// something, but the reader refuses references to surrogates and to values past U+10FFFF, so
// those become U+FFFD; and a name is cut so that no state grows past what the reader takes.
juce::String readableName (const juce::String& name)
{
    constexpr int maxCharacters = 1024; // at most 10 bytes each once escaped
    const auto isScalar = [] (juce::juce_wchar c) { return c > 0 && c <= 0x10ffff && ! (c >= 0xd800 && c <= 0xdfff); };

    int count = 0;
    auto p = name.getCharPointer();
    for (; ! p.isEmpty() && count < maxCharacters && isScalar (*p); ++p)
        ++count;
    if (p.isEmpty())
        return name;

    juce::String result;
    result.preallocateBytes ((size_t) maxCharacters * 4);
    count = 0;
    for (p = name.getCharPointer(); ! p.isEmpty() && count < maxCharacters; ++count)
    {
        const auto c = p.getAndAdvance();
        result += juce::String::charToString (isScalar (c) ? c : (juce::juce_wchar) 0xfffd);
    }
    return result;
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

// A regular file, following links (JUCE counts pipes and devices as files too).
bool isRegularFile (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

// An editor size read from the state. Digits beyond the int range are saturated rather than
// wrapped, so they can never land inside the editor's limits.
int readSize (const juce::String& text)
{
    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();

    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, value * 10 + (*p - '0'));

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(),
                               negative ? -value : value);
}

// The XML of a state block, read by the rule of JUCE's getXmlFromBinary.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    return OutsideXml::parse (static_cast<const char*> (data) + 8, (size_t) juce::jmin (sizeInBytes - 8, length));
}
} // namespace

std::unique_ptr<juce::XmlElement> Halvane2AudioProcessor::createPresetElementLocked() const
{
    auto root = std::make_unique<juce::XmlElement> (presetFileTag);

    auto* state = root->createNewChildElement ("PluginState");
    state->setAttribute ("PresetName", readableName (presetName));
    state->setAttribute ("Version", "2.0.0");

    for (int tag = 0; tag < kNumParameters; ++tag)
    {
        auto* param = root->createNewChildElement ("Param");
        param->setAttribute ("Index", tag);
        param->setAttribute ("Name", getTaggedParameter (tag)->name);
        param->setAttribute ("Value", juce::String ((double) getTaggedParameterNormalised (tag), 20));
    }

    return root;
}

std::vector<Halvane2AudioProcessor::PresetValue> Halvane2AudioProcessor::applyPresetXmlLocked (const juce::XmlElement& element)
{
    std::vector<PresetValue> values;
    if (! element.hasTagName (presetFileTag))
        return values;

    for (auto* child : element.getChildIterator())
    {
        if (child->getTagName() == "PluginState")
        {
            presetName = readableName (child->getStringAttribute ("PresetName"));
        }
        else if (child->getTagName() == "Param")
        {
            const int index = child->getIntAttribute ("Index");
            const double value = child->getDoubleAttribute ("Value");
            auto* parameter = getTaggedParameter (index);

            // NaN would pass the parameter's clamp; anything else is clamped here already so
            // that the host is never told a value outside 0..1.
            if (parameter == nullptr || std::isnan (value) || (ignoreMixOnPresetLoad && index == kOutputMix))
                continue;

            const auto normalised = (float) juce::jlimit (0.0, 1.0, value);
            parameter->setValue (normalised);
            values.push_back ({ index, normalised });
        }
    }
    return values;
}

void Halvane2AudioProcessor::announcePresetValues (const std::vector<PresetValue>& values, ValueSource source)
{
    // A preset the user loads is the user's edit: a gesture each. Values the host restored itself
    // are told without one, or a host in Touch mode would take them for the user touching them.
    for (const auto& v : values)
        if (source == ValueSource::user)
            announceTaggedParameter (v.tag, v.normalisedValue);
        else if (auto* parameter = getTaggedParameter (v.tag))
            parameter->sendValueChangedMessageToListeners (v.normalisedValue);
}

void Halvane2AudioProcessor::applyPresetXml (const juce::XmlElement& element, ValueSource source)
{
    std::vector<PresetValue> values;
    {
        const juce::ScopedLock lock (stateLock);
        values = applyPresetXmlLocked (element);
    }
    announcePresetValues (values, source);
}

bool Halvane2AudioProcessor::savePresetFile (const juce::File& file)
{
    juce::MemoryOutputStream document;
    {
        const juce::ScopedLock lock (stateLock);
        presetName = readableName (presetNameFromPath (file.getFullPathName()));
        createPresetElementLocked()->writeTo (document, documentFormat());
    }

    // Only a missing file or a regular one is replaced: the rename below would remove an empty
    // folder of that name, and spin for half a second on one that holds entries.
    if (file.exists() && ! isRegularFile (file))
        return false;

    // Written beside the target under a hidden name without the preset extension, then renamed
    // over it: a failed or cut-off write leaves the old file whole and never shows as a preset.
    juce::TemporaryFile temporary (file, file.getSiblingFile ("." + file.getFileName() + ".part").getNonexistentSibling (false));
    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.write (document.getData(), document.getDataSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // JUCE's stream takes a short write (a full disk) for success; the size tells.
    if (temporary.getFile().getSize() != (juce::int64) document.getDataSize())
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

void Halvane2AudioProcessor::presetToText (juce::String& text)
{
    const juce::ScopedLock lock (stateLock);
    text = createPresetElementLocked()->toString (singleLineFormat());
}

void Halvane2AudioProcessor::presetFromText (const juce::String& text)
{
    if (auto element = OutsideXml::parse (text))
        applyPresetXml (*element);
}

void Halvane2AudioProcessor::presetFromFile (const juce::File& file)
{
    juce::MemoryBlock text;
    if (auto element = OutsideXml::readFile (file, text) ? OutsideXml::parse (static_cast<const char*> (text.getData()), text.getSize()) : nullptr)
        applyPresetXml (*element);
    else
        setPresetName ("Error Loading Preset");
}

void Halvane2AudioProcessor::setPresetName (const juce::String& newName)
{
    const auto name = readableName (newName);
    const juce::ScopedLock lock (stateLock);
    presetName = name;
}

juce::String Halvane2AudioProcessor::getPresetName() const
{
    const juce::ScopedLock lock (stateLock);
    return presetName;
}

Halvane2AudioProcessor::UiSize Halvane2AudioProcessor::getUiSize() const
{
    const juce::ScopedLock lock (stateLock);
    return { uiWidth, uiHeight };
}

void Halvane2AudioProcessor::setUiSize (int width, int height)
{
    const juce::ScopedLock lock (stateLock);
    uiWidth = width;
    uiHeight = height;
}

void Halvane2AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    std::unique_ptr<juce::XmlElement> state;
    {
        const juce::ScopedLock lock (stateLock);
        state = createPresetElementLocked();
        auto* reload = state->createNewChildElement ("Reload");
        reload->setAttribute ("uiWidth", uiWidth);
        reload->setAttribute ("uiHeight", uiHeight);
    }

    copyXmlToBinary (*state, destData);
}

void Halvane2AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A bypass the restored state switches (JUCE's VST3 client restores it just before this call)
    // holds from the next block on, without a ramp from the side the state left.
    bypassCrossfade.jumpAtNextBlock();

    if (auto state = parseStateBlock (data, sizeInBytes))
    {
        StateReadCount::noteRead();
        std::vector<PresetValue> values;
        {
            const juce::ScopedLock lock (stateLock);
            values = applyPresetXmlLocked (*state);

            // Found whatever the root is, so a foreign document can still carry the editor size.
            if (auto* reload = state->getChildByName ("Reload"))
            {
                uiWidth = readSize (reload->getStringAttribute ("uiWidth"));
                uiHeight = readSize (reload->getStringAttribute ("uiHeight"));
            }
        }
        announcePresetValues (values, ValueSource::host);
    }

    updateHostDisplay();
}
