// Asks a hosted VST2 plug-in itself which speaker arrangements it accepts. JUCE's VST2 hosting
// only compares channel counts with the effect's pins and ignores the plug-in's answer when it
// sets an arrangement.
#include "PluginHost.h"
#include "Vst2Interface.h"

namespace halvane2host
{
namespace
{
// Builds the VST2 description of one JUCE channel set: numChannels is the set's size, the type is
// picked from the five sets it knows, and any other set is user-defined with its speakers labelled
// one by one.
Vst2::VstSpeakerArrangement toArrangement (const juce::AudioChannelSet& set)
{
    using Set = juce::AudioChannelSet;
    Vst2::VstSpeakerArrangement arrangement {};
    arrangement.numChannels = set.size();

    if (set == Set::disabled())              arrangement.type = Vst2::kSpeakerArrEmpty;
    else if (set == Set::mono())             arrangement.type = Vst2::kSpeakerArrMono;
    else if (set == Set::stereo())           arrangement.type = Vst2::kSpeakerArrStereo;
    else if (set == Set::createLCR())        arrangement.type = Vst2::kSpeakerArr30Cine;
    else if (set == Set::create5point1())    arrangement.type = Vst2::kSpeakerArr51;
    else                                     arrangement.type = Vst2::kSpeakerArrUserDefined;

    // Fills at most eight speaker entries; any channel past the eighth keeps the zeroed entry from
    // the value-initialisation above.
    for (int i = 0; i < juce::jmin (set.size(), 8); ++i)
    {
        switch (set.getTypeOfChannel (i))
        {
            case Set::left:          arrangement.speakers[i].type = Vst2::kSpeakerL; break;
            case Set::right:         arrangement.speakers[i].type = Vst2::kSpeakerR; break;
            // A lone centre channel is the mono speaker M, and a centre inside a larger set is C,
            // so mono gives one M while LCR gives L, R, C.
            case Set::centre:        arrangement.speakers[i].type = set.size() == 1 ? Vst2::kSpeakerM : Vst2::kSpeakerC; break;
            case Set::LFE:           arrangement.speakers[i].type = Vst2::kSpeakerLfe; break;
            case Set::leftSurround:  arrangement.speakers[i].type = Vst2::kSpeakerLs; break;
            case Set::rightSurround: arrangement.speakers[i].type = Vst2::kSpeakerRs; break;
            default:                 arrangement.speakers[i].type = Vst2::kSpeakerUndefined; break;
        }
    }

    return arrangement;
}

bool setArrangement (Vst2::AEffect& effect, const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    auto in = toArrangement (input), out = toArrangement (output);
    // Passes the input arrangement in the value argument and the output in ptr. A nonzero reply is
    // taken as acceptance. Both arrangements are locals that live only for this call.
    return effect.dispatcher (&effect, Vst2::effSetSpeakerArrangement, 0, (Vst2::VstIntPtr) &in, &out, 0.0f) != 0;
}
} // namespace

// Returns whether the plug-in answered at all; accepted is written only when this returns true.
bool vst2AcceptsLayout (juce::AudioPluginInstance& plugin, const ChannelLayout& layout, bool& accepted)
{
    if (plugin.getPluginDescription().pluginFormatName != "VST")
        return false;

    auto* effect = static_cast<Vst2::AEffect*> (plugin.getPlatformSpecificData());

    if (effect == nullptr)
        return false;

    // Bus 0's current layouts are read first so that the probe can put them back afterwards.
    const auto currentIn = plugin.getChannelLayoutOfBus (true, 0), currentOut = plugin.getChannelLayoutOfBus (false, 0);

    // A plug-in that refuses even its current arrangement does not answer this question.
    if (! setArrangement (*effect, currentIn, currentOut))
        return false;

    accepted = setArrangement (*effect, layout.input, layout.output);
    // Puts the original arrangement back after the probe, so probing leaves the effect as it was;
    // the reply to this call is not checked.
    setArrangement (*effect, currentIn, currentOut);
    return true;
}

} // namespace halvane2host
