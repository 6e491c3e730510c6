/*
 * Turns the embedded factory preset resources, chosen by index into kFactoryPresetResources, into
 * parsed XML documents and uses them in two ways: the name is the first child element's PresetName
 * attribute, and loading hands the whole document to applyPresetXml with its default source, so a
 * factory preset arrives as the user's own edit.
 */
#include "FactoryPresets.h"

#include "Halvane2AudioProcessor.h"

#include <BinaryData.h>

const char* const kFactoryPresetResources[kNumFactoryPresets] = {
    "_01__Good_Start_zelpreset",
    "_02__Small_Drum_Plate_zelpreset",
    "_03__Large_Drum_Plate_zelpreset",
    "_04__Big_80s_zelpreset",
    "_05__Mr__Smooth_zelpreset",
    "_06__Dark_And_Long_3_zelpreset",
    "_07__Guitar_Plate_zelpreset",
    "_08__Rich_Plate_zelpreset",
    "_09__ElectroSnare_zelpreset",
    "_10__Ambient_Guitar_zelpreset",
};

namespace
{
std::unique_ptr<juce::XmlElement> parseFactoryPreset (int index)
{
    // An index outside 0 to 9, like a missing resource below, yields an empty pointer: the name is
    // then empty and loading does nothing.
    if (index < 0 || index >= kNumFactoryPresets)
        return {};

    int size = 0;
    // The resource is followed by a zero byte, so it reads as zero-terminated text.
    const char* text = BinaryData::getNamedResource (kFactoryPresetResources[index], size);

    if (text == nullptr)
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text));
}
} // namespace

juce::String Halvane2AudioProcessor::getFactoryPresetName (int index)
{
    if (auto document = parseFactoryPreset (index))
        if (auto* first = document->getFirstChildElement())
            return first->getStringAttribute ("PresetName");

    return {};
}

void Halvane2AudioProcessor::loadFactoryPreset (int index)
{
    if (auto document = parseFactoryPreset (index))
        applyPresetXml (*document);
}
