// Asks a hosted VST3 plug-in itself which speaker arrangements it accepts. JUCE's own VST3
// hosting only switches buses on and off when it checks a layout, so it cannot tell mono from
// stereo.
#include "PluginHost.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

namespace halvane2host
{
namespace
{
Steinberg::Vst::SpeakerArrangement toArrangement (const juce::AudioChannelSet& set)
{
    using namespace Steinberg::Vst;

    if (set == juce::AudioChannelSet::mono())      return SpeakerArr::kMono;
    if (set == juce::AudioChannelSet::stereo())    return SpeakerArr::kStereo;
    if (set == juce::AudioChannelSet::createLCR()) return kSpeakerL | kSpeakerR | kSpeakerC;
    if (set == juce::AudioChannelSet::create5point1()) return SpeakerArr::k51;
    return SpeakerArr::kEmpty;
}
} // namespace

bool vst3AcceptsLayout (juce::AudioPluginInstance& plugin, const ChannelLayout& layout, bool& accepted)
{
    if (plugin.getPluginDescription().pluginFormatName != "VST3")
        return false;

    auto* component = static_cast<Steinberg::Vst::IComponent*> (plugin.getPlatformSpecificData());
    Steinberg::Vst::IAudioProcessor* processor = nullptr;

    if (component == nullptr
        || component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) != Steinberg::kResultOk
        || processor == nullptr)
        return false;

    auto in = toArrangement (layout.input), out = toArrangement (layout.output);
    accepted = processor->setBusArrangements (&in, 1, &out, 1) == Steinberg::kResultTrue;

    auto stereoIn = Steinberg::Vst::SpeakerArr::kStereo, stereoOut = Steinberg::Vst::SpeakerArr::kStereo;
    processor->setBusArrangements (&stereoIn, 1, &stereoOut, 1);
    processor->release();
    return true;
}

} // namespace halvane2host
