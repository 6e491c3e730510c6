// The VST 2.4 interface as JUCE's VST2 client and hosting expect it, taken from Debian's FST
// headers (fst-dev). JUCE includes this file inside its namespace Vst2, so it may not include
// system headers.
#pragma once

// FST declares the speaker array open-ended, so sizeof (VstSpeakerArrangement) covers no
// speaker at all. JUCE's VstSpeakerConfigurationHolder allocates sizeof (VstSpeakerArrangement)
// plus room for the speakers beyond the eighth only, then fills speakers[0..n): built on FST as
// it stands, every arrangement it copies writes past its allocation. The fixed array of eight
// gives the size JUCE counts on; FST's own declaration is moved out of the way by the rename.
#define VstSpeakerArrangement Halvane2FstOpenSpeakerArrangement
// FST marks the names whose values it has not established as deprecated; JUCE names many of
// them, and the warnings say nothing about this code.
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/aeffect.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};
